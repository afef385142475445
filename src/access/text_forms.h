// Attribute values as text, objects as text files, and the files of a node. See access/gdh.h for the rules.
#pragma once

#include <cstdio>

#include "base/definitions.h"
#include "base/types.h"

/// A value as text, cut to `size` - 1 characters; `len` receives its length. A name that cannot be found is empty.
/// `format` may be null, a printf format for a number, or "%1t" to "%6t" for a part of a time. GDH__CONVERT for a type
/// without text form. `tid` is not used.
orv_tStatus gdh_AttrValueToString(orv_eType type_id, orv_tTid tid, const void* value_ptr, char* str, int size, int* len,
                                  const char* format);

/// The value of a text, for an attribute of `attr_size` bytes. Integers wrap to their width, and text after a number
/// is ignored. GDH__CONVERT if the text is no value of the type, or the value does not fit.
orv_tStatus gdh_AttrStringToValue(orv_eType type_id, const char* value_str, void* buffer_ptr, int buff_size,
                                  int attr_size);

/// Writes an object or attribute object to a file, one "name value" line for each element. A whole-object reference
/// without size receives the object's. GDH__NOOBJECT for a plain attribute, GDH__FILE if the file cannot be written.
orv_tStatus gdh_FWriteObject(const char* filename, orv_sAttrRef* arp);

/// Writes the lines of `ap`, a copy of the body that `arp` denotes and of class `cid`. `aname` is "" at the top, else
/// the name of the enclosing attribute with a dot in front.
orv_tStatus gdh_FWriteObjectR(std::FILE* fp, const void* ap, const char* aname, const orv_sAttrRef* arp, orv_tCid cid);

/// Reads such a file into a local object. Lines that cannot be used are skipped; the status is that of the last one.
orv_tStatus gdh_FReadObject(const char* filename, const orv_sAttrRef* arp);

/// The files in `dir` that match `pattern`, on the node that owns `oid`; the null identity means this node. No match
/// is a failure, with `filecnt` 0 and no list.
orv_tStatus gdh_SearchFile(orv_tOid oid, const char* dir, const char* pattern, orv_tString40** filelist, int* filecnt);
