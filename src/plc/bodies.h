// The bodies of the objects that the runtime is configured by. These take the database lock.
#pragma once

#include "access/gdh.h"

namespace orv::plc {

template <class Body>
orv_tStatus get_body(orv_tOid oid, Body** body) {
  void* address = nullptr;
  const orv_tStatus sts = gdh_ObjidToPointer(oid, &address);
  if (ok(sts)) *body = static_cast<Body*>(address);
  return sts;
}

/// Of the first object of a class.
template <class Body>
orv_tStatus get_first_body(orv_tCid cid, Body** body) {
  orv_tOid oid;
  const orv_tStatus sts = gdh_GetClassList(cid, &oid);
  return ok(sts) ? get_body(oid, body) : sts;
}

inline orv_tStatus get_node_body(orv_sNode** body) {
  orv_tOid oid;
  const orv_tStatus sts = gdh_GetNodeObject(orv_cNNid, &oid);
  return ok(sts) ? get_body(oid, body) : sts;
}

/// Makes a direct link, whose address goes into `*body`.
template <class Body>
orv_tStatus link_body(const orv_sAttrRef& aref, Body** body, orv_tDlid* dlid) {
  void* address = nullptr;
  const orv_tStatus sts = gdh_DLRefObjectInfoAttrref(&aref, &address, dlid);
  if (ok(sts)) *body = static_cast<Body*>(address);
  return sts;
}

}  // namespace orv::plc
