/*
 * Codes scalars, text fields and records to or from an XDR memory stream, in the direction that
 * the stream's `x_op` gives. Everything goes through `take`, which moves the stream's cursor;
 * `code_word` and `code_text` then convert or copy the bytes, and the record routines chain these
 * field by field. The order of the calls is therefore the message format, and both ends must agree
 * on it. A failure passes up through `&&`, so the fields after it are not touched.
 */
#include "base/xdr.h"

#include <cstring>

#include "base/bytes.h"
#include "base/platform.h"

namespace {

/// Takes the next `count` bytes of a memory stream. If it has fewer, gives null and takes them all.
char* take(XDR* xdrs, u_int count) {
  // Emptying the stream makes a failure stick: a later, smaller item cannot slip into the bytes
  // left over. With 6 bytes left, a word leaves 2, the next word fails, and from then on even a
  // 2-byte request would fail.
  if (xdrs->x_handy < count) {
    xdrs->x_handy = 0;
    return nullptr;
  }

  // `x_private` is the stream's cursor and `x_handy` the bytes left after it; the two must move
  // together. The direction does not matter here.
  char* const bytes = static_cast<char*>(xdrs->x_private);
  xdrs->x_private = bytes + count;
  xdrs->x_handy -= count;
  return bytes;
}

// Carries a scalar of up to four bytes in one 4-byte unit. The source is read in full before the
// target is written, so `value` and the wire may be the same address.
template <orv::Scalar T>
bool code_word(XDR* xdrs, T* value) {
  static_assert(sizeof(T) <= BYTES_PER_XDR_UNIT);
  char* const wire = take(xdrs, BYTES_PER_XDR_UNIT);
  if (wire == nullptr) return false;

  // Values are loaded and stored bytewise because records in a message buffer need not be aligned.
  if (xdrs->x_op == XDR_DECODE) {
    // The cast keeps the low bytes, which undoes the widening: FF FF FF FE read as an `orv_tInt16`
    // is -2 again.
    orv::store<T>(value, static_cast<T>(orv::load<orv_tUInt32>(wire, std::endian::big)));
  } else {
    // Converting to unsigned 32 bits extends the sign of signed types. An `orv_tInt16` of -2 goes
    // out as FF FF FF FE, an `orv_tUInt8` of 200 as 00 00 00 C8.
    orv::store<orv_tUInt32>(wire, static_cast<orv_tUInt32>(orv::load<T>(value)), std::endian::big);
  }
  return true;
}

// The fold runs from left to right and stops at the first failure, so the argument order is the
// wire order. When decoding stops midway, the values already decoded stay written.
template <class... T>
bool code_words(XDR* xdrs, T*... values) {
  return (code_word(xdrs, values) && ...);
}

/// Codes the two halves of a 64-bit value in the order in which they are stored.
bool code_halves(XDR* xdrs, void* value) {
  // On a little-endian host 0x0000000100000002 is stored with its low half first, so it travels as
  // 00 00 00 02 00 00 00 01. Each half is big-endian, though the pair is not.
  auto* const halves = static_cast<orv_tUInt32*>(value);
  return code_words(xdrs, &halves[0], &halves[1]);
}

// `Field` must be named by the caller: an array parameter decays to a pointer, so neither
// deduction nor `sizeof(text)` would give the field's size.
template <class Field>
bool code_text(XDR* xdrs, char* text) {
  // XDR pads opaque data to whole units. A size that is already a multiple of four needs no
  // padding, and a new text type must keep to this.
  static_assert(sizeof(Field) % BYTES_PER_XDR_UNIT == 0);
  // The whole field is taken at once, so a short stream leaves the text unchanged instead of
  // partly filled.
  char* const wire = take(xdrs, sizeof(Field));
  if (wire == nullptr) return false;

  if (xdrs->x_op == XDR_DECODE) {
    // The buffer may be the record itself, and `memcpy` does not allow source and target to
    // overlap.
    std::memmove(text, wire, sizeof(Field));
  } else {
    std::memmove(wire, text, sizeof(Field));
  }
  return true;
}

}  // namespace

// Differences in operating system or hardware alone do not call for coding.
orv_tBoolean co_IsXdrNeeded(const co_sPlatform* plat1, const co_sPlatform* plat2) {
  return plat1->bo != plat2->bo || plat1->ft != plat2->ft;
}

// Whether plain `char` is signed depends on the platform, so the byte E9 may go out as FF FF FF E9
// or 00 00 00 E9. Decoding keeps only the low byte, so both give E9.
bool_t xdr_orv_tChar(XDR* xdrs, orv_tChar* objp) { return code_word(xdrs, objp); }
bool_t xdr_orv_tInt8(XDR* xdrs, orv_tInt8* objp) { return code_word(xdrs, objp); }
bool_t xdr_orv_tInt16(XDR* xdrs, orv_tInt16* objp) { return code_word(xdrs, objp); }
bool_t xdr_orv_tInt32(XDR* xdrs, orv_tInt32* objp) { return code_word(xdrs, objp); }
bool_t xdr_orv_tUInt8(XDR* xdrs, orv_tUInt8* objp) { return code_word(xdrs, objp); }
bool_t xdr_orv_tUInt16(XDR* xdrs, orv_tUInt16* objp) { return code_word(xdrs, objp); }
bool_t xdr_orv_tUInt32(XDR* xdrs, orv_tUInt32* objp) { return code_word(xdrs, objp); }
bool_t xdr_orv_tBit(XDR* xdrs, orv_tBit* objp) { return code_word(xdrs, objp); }
bool_t xdr_orv_tBitMask(XDR* xdrs, orv_tBitMask* objp) { return code_word(xdrs, objp); }
bool_t xdr_orv_tBoolean(XDR* xdrs, orv_tBoolean* objp) { return code_word(xdrs, objp); }
bool_t xdr_orv_tStatus(XDR* xdrs, orv_tStatus* objp) { return code_word(xdrs, objp); }
bool_t xdr_orv_eType(XDR* xdrs, orv_eType* objp) { return code_word(xdrs, objp); }
bool_t xdr_orv_mAdef(XDR* xdrs, orv_mAdef* objp) { return code_word(xdrs, objp); }
bool_t xdr_orv_mAttrRef(XDR* xdrs, orv_mAttrRef* objp) { return code_word(xdrs, objp); }
bool_t xdr_orv_tAix(XDR* xdrs, orv_tAix* objp) { return code_word(xdrs, objp); }
bool_t xdr_orv_tVolumeId(XDR* xdrs, orv_tVolumeId* objp) { return code_word(xdrs, objp); }
bool_t xdr_orv_tObjectIx(XDR* xdrs, orv_tObjectIx* objp) { return code_word(xdrs, objp); }
bool_t xdr_orv_tClassId(XDR* xdrs, orv_tClassId* objp) { return code_word(xdrs, objp); }
bool_t xdr_orv_tTypeId(XDR* xdrs, orv_tTypeId* objp) { return code_word(xdrs, objp); }
bool_t xdr_orv_tNodeId(XDR* xdrs, orv_tNodeId* objp) { return code_word(xdrs, objp); }
bool_t xdr_orv_tNodeIndex(XDR* xdrs, orv_tNodeIndex* objp) { return code_word(xdrs, objp); }
bool_t xdr_orv_tGeneration(XDR* xdrs, orv_tGeneration* objp) { return code_word(xdrs, objp); }
bool_t xdr_orv_tVersion(XDR* xdrs, orv_tVersion* objp) { return code_word(xdrs, objp); }
bool_t xdr_orv_tOrvVersion(XDR* xdrs, orv_tOrvVersion* objp) { return code_word(xdrs, objp); }
bool_t xdr_orv_tProjVersion(XDR* xdrs, orv_tProjVersion* objp) { return code_word(xdrs, objp); }
bool_t xdr_orv_tUserId(XDR* xdrs, orv_tUserId* objp) { return code_word(xdrs, objp); }
bool_t xdr_orv_tDbId(XDR* xdrs, orv_tDbId* objp) { return code_word(xdrs, objp); }

// Signed and unsigned values can share `code_halves` because it moves bit patterns and extends no
// sign.
bool_t xdr_orv_tInt64(XDR* xdrs, orv_tInt64* objp) { return code_halves(xdrs, objp); }
bool_t xdr_orv_tUInt64(XDR* xdrs, orv_tUInt64* objp) { return code_halves(xdrs, objp); }

// These parameters are really `char*`, so the compiler does not check that the caller's array is
// as long as the type says. An `orv_tObjName` always moves 32 bytes, an `orv_tAName` 400.
bool_t xdr_orv_tObjName(XDR* xdrs, orv_tObjName objp) { return code_text<orv_tObjName>(xdrs, objp); }
bool_t xdr_orv_tPgmName(XDR* xdrs, orv_tPgmName objp) { return code_text<orv_tPgmName>(xdrs, objp); }
bool_t xdr_orv_tXRef(XDR* xdrs, orv_tXRef objp) { return code_text<orv_tXRef>(xdrs, objp); }
bool_t xdr_orv_tStructName(XDR* xdrs, orv_tStructName objp) { return code_text<orv_tStructName>(xdrs, objp); }
bool_t xdr_orv_tAttrName(XDR* xdrs, orv_tAttrName objp) { return code_text<orv_tAttrName>(xdrs, objp); }
bool_t xdr_orv_tGraphName(XDR* xdrs, orv_tGraphName objp) { return code_text<orv_tGraphName>(xdrs, objp); }
bool_t xdr_orv_tPathName(XDR* xdrs, orv_tPathName objp) { return code_text<orv_tPathName>(xdrs, objp); }
bool_t xdr_orv_tAName(XDR* xdrs, orv_tAName objp) { return code_text<orv_tAName>(xdrs, objp); }
bool_t xdr_orv_tFullName(XDR* xdrs, orv_tFullName objp) { return code_text<orv_tFullName>(xdrs, objp); }
bool_t xdr_orv_tString8(XDR* xdrs, orv_tString8 objp) { return code_text<orv_tString8>(xdrs, objp); }
bool_t xdr_orv_tString16(XDR* xdrs, orv_tString16 objp) { return code_text<orv_tString16>(xdrs, objp); }
bool_t xdr_orv_tString32(XDR* xdrs, orv_tString32 objp) { return code_text<orv_tString32>(xdrs, objp); }
bool_t xdr_orv_tString40(XDR* xdrs, orv_tString40 objp) { return code_text<orv_tString40>(xdrs, objp); }
bool_t xdr_orv_tString80(XDR* xdrs, orv_tString80 objp) { return code_text<orv_tString80>(xdrs, objp); }
bool_t xdr_orv_tString132(XDR* xdrs, orv_tString132 objp) { return code_text<orv_tString132>(xdrs, objp); }
bool_t xdr_orv_tString256(XDR* xdrs, orv_tString256 objp) { return code_text<orv_tString256>(xdrs, objp); }

// Takes 16 bytes: four words, the seconds before the nanoseconds.
bool_t xdr_orv_tTime(XDR* xdrs, orv_tTime* objp) {
  return xdr_orv_tInt64(xdrs, &objp->tv_sec) && xdr_orv_tInt64(xdrs, &objp->tv_nsec);
}

// Both fields travel with their own sign, so a negative duration needs no special treatment.
bool_t xdr_orv_tDeltaTime(XDR* xdrs, orv_tDeltaTime* objp) {
  return xdr_orv_tInt64(xdrs, &objp->tv_sec) && xdr_orv_tInt64(xdrs, &objp->tv_nsec);
}

// The two words lie on the wire as they do in the struct, 8 bytes without gaps, so an identity can
// be coded in place.
bool_t xdr_orv_tObjid(XDR* xdrs, orv_tObjid* objp) { return code_words(xdrs, &objp->oix, &objp->vid); }
bool_t xdr_orv_tRefId(XDR* xdrs, orv_tRefId* objp) { return code_words(xdrs, &objp->rix, &objp->nid); }
bool_t xdr_orv_tDlid(XDR* xdrs, orv_tDlid* objp) { return xdr_orv_tRefId(xdrs, objp); }
bool_t xdr_orv_tSubid(XDR* xdrs, orv_tSubid* objp) { return xdr_orv_tRefId(xdrs, objp); }

// Takes 8 + 4 * 4 = 24 bytes, which is also the size of the struct, with the fields in the same
// order.
bool_t xdr_orv_sAttrRef(XDR* xdrs, orv_sAttrRef* objp) {
  return xdr_orv_tObjid(xdrs, &objp->Objid) && code_words(xdrs, &objp->Body, &objp->Offset, &objp->Size, &objp->Flags);
}

bool_t xdr_co_sPlatform(XDR* xdrs, co_sPlatform* objp) {
  return code_words(xdrs, &objp->os, &objp->hw, &objp->bo, &objp->ft);
}

// Of `pack` only `key` travels, as one word, which makes 32 + 32 + 4 = 68 bytes.
bool_t xdr_cdh_sObjName(XDR* xdrs, cdh_sObjName* objp) {
  return xdr_orv_tObjName(xdrs, objp->orig) && xdr_orv_tObjName(xdrs, objp->norm) && code_word(xdrs, &objp->pack.key);
}

// The name's 68 bytes and the 8 of `poid` make 76.
bool_t xdr_cdh_sFamily(XDR* xdrs, cdh_sFamily* objp) {
  return xdr_cdh_sObjName(xdrs, &objp->name) && xdr_orv_tObjid(xdrs, &objp->poid);
}

bool_t xdr_orv_sClassDef(XDR* xdrs, orv_sClassDef* objp) {
  return code_words(xdrs, &objp->Editor, &objp->Method, &objp->Flags, &objp->NumOfObjBodies, &objp->PopEditor);
}

// The 32 bytes of the name and four words make 48.
bool_t xdr_orv_sObjBodyDef(XDR* xdrs, orv_sObjBodyDef* objp) {
  return xdr_orv_tStructName(xdrs, objp->StructName) &&
         code_words(xdrs, &objp->NumOfParams, &objp->Size, &objp->NextAix, &objp->Flags);
}

// The 32 bytes of the name and six words make 56. `xdr_orv_sParam` begins with this record, so a
// field added here also shifts its `TypeRef`.
bool_t xdr_orv_sParInfo(XDR* xdrs, orv_sParInfo* objp) {
  return xdr_orv_tPgmName(xdrs, objp->PgmName) &&
         code_words(xdrs, &objp->Type, &objp->Offset, &objp->Size, &objp->Flags, &objp->Elements, &objp->ParamIndex);
}

bool_t xdr_orv_sParam(XDR* xdrs, orv_sParam* objp) {
  return xdr_orv_sParInfo(xdrs, &objp->Info) && xdr_orv_tTypeId(xdrs, &objp->TypeRef);
}
