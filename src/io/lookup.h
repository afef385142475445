// The framework's own ways into the database, for start-up. Not for drivers.
#pragma once

#include <string>
#include <utility>

#include "access/gdh.h"
#include "base/cdh.h"

namespace orv::io {

/// The name of an object or attribute, with its volume.
orv_tStatus full_name(const orv_sAttrRef& aref, std::string* name);

/// The same for a log line: the identity as text if there is no name.
std::string name_for_log(const orv_sAttrRef& aref);

/// Logs that a failed database call has left part of the I/O tree out.
void log_left_out(const orv_sAttrRef& aref, orv_tStatus sts);

/// Reads an attribute, which may be narrower than `Value`.
template <class Value>
bool read_attribute(const std::string& object, const char* attribute, Value* value) {
  Value read{};
  if (failed(gdh_GetObjectInfo((object + '.' + attribute).c_str(), &read, sizeof read))) return false;
  *value = read;
  return true;
}

template <class Body>
orv_tStatus body_address(const orv_sAttrRef& aref, Body** body) {
  void* address = nullptr;
  const orv_tStatus sts = gdh_AttrRefToPointer(&aref, &address);
  if (ok(sts)) *body = static_cast<Body*>(address);
  return sts;
}

/// Calls `visit` with each child in turn, and returns the first failing status that it gives. A failure to find the
/// next child is logged, and ends the walk as the last child does.
template <class Visit>
orv_tStatus for_each_child(orv_tOid parent, Visit visit) {
  orv_tOid child;
  orv_tStatus sts = gdh_GetChild(parent, &child);
  for (; ok(sts); sts = gdh_GetNextSibling(child, &child)) {
    if (const orv_tStatus result = visit(child); failed(result)) return result;
  }

  if (sts != GDH__NO_CHILD && sts != GDH__NO_SIBLING) log_left_out(cdh_ObjidToAref(parent), sts);
  return IO__SUCCESS;
}

/// Drops a direct link. The null identity is no link.
void drop_link(orv_tDlid dlid);

/// A direct link that is dropped, unless a record takes it over.
class DirectLink {
 public:
  explicit DirectLink(const orv_sAttrRef& aref) : status_(gdh_DLRefObjectInfoAttrref(&aref, &address_, &dlid_)) {}
  DirectLink(const DirectLink&) = delete;
  DirectLink& operator=(const DirectLink&) = delete;
  ~DirectLink() { drop_link(dlid_); }

  orv_tStatus status() const { return status_; }
  void* address() const { return address_; }
  orv_tDlid release() { return std::exchange(dlid_, orv_cNRefId); }

 private:
  void* address_ = nullptr;
  orv_tDlid dlid_{};
  orv_tStatus status_;
};

}  // namespace orv::io
