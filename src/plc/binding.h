// Binding the pointer variables of a PLC program to the database. For a program's `init`: it all takes the database
// lock. The links and subscriptions last until the process stops.
#pragma once

#include "base/types.h"

struct plc_sThread;

/// What the program does with a pointer.
enum plc_eUse : orv_tUInt32 {
  plc_eUse_Object = 0,   ///< Uses an object or attribute in place.
  plc_eUse_Read = 1,     ///< Reads a signal. A local one is read from the thread's copy, and so is steady for a scan.
  plc_eUse_Write = 2,    ///< Writes a signal, straight into its cell in the shared area.
  plc_eUse_ReadRaw = 3,  ///< Reads the raw value of a counter.
};

/// One pointer variable. A table of them ends with `{}`.
struct plc_t_rtdbref {
  void** Pointer;
  orv_sAttrRef AttrRef;  ///< The object or signal; of a block signal, its `ActualValue`.
  orv_tClassId ObjType;  ///< The class of that object or signal.
  orv_tUInt32 Size;      ///< The least number of bytes to bind.
  orv_tUInt32 UseCode;   ///< A `plc_eUse`.
  orv_tUInt32 Offset;    ///< Of the bytes to read, within the value of a block signal.
};

namespace orv::plc {

/// True if the volume is one of this node's own: an object missing from it is missing, not another node's to fetch.
bool is_own_volume(orv_tVid vid);

}  // namespace orv::plc

/// Binds every row for the thread `tp`. A row that fails is logged, unless its attribute is disabled, and leaves its
/// pointer null. So does one whose object is missing from this node's own volumes, and one of a signal class whose
/// signal is neither of that class nor of a subclass (a Po counts as a Do). Always `PLC__SUCCESS`.
orv_tStatus plc_rtdbref(const plc_t_rtdbref* LinkArray, plc_sThread* tp);

/// Binds the pointer of `la` to the attribute `aname` of `ar`, an instance of `cid`, or to `ar` itself for an empty
/// name: by a direct link if it is local, else by a subscription. `aname` has no leading dot.
orv_tStatus plc_RefObjidAttr(orv_tBoolean local_object, orv_tCid cid, orv_sAttrRef ar, const plc_t_rtdbref* la,
                             const char* aname);

/// Copies `size` bytes of the attribute `aname`, with its leading dot, of the local `attrref`. A `cid` of 0 means the
/// class of the object.
orv_tStatus plc_GetObjectAttrValue(orv_tCid cid, orv_sAttrRef attrref, const char* aname, void* buffer, int size);

/// Links the object `Name`, after creating it as `*Objid` if there is none. Failures are logged. A `Size` of 0 does
/// nothing.
void plc_GetPointerToObject(void** Pointer, const char* Name, orv_tSubid* Subid, orv_tObjid* Objid, orv_tCid Type,
                            orv_tUInt32 Size);
