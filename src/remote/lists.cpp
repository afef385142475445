// Asking another node for the names of its files and for the objects of its classes.
#include <algorithm>
#include <cstdlib>
#include <span>

#include "base/bugcheck.h"
#include "base/status.h"
#include "base/text.h"
#include "remote/cvolc.h"
#include "remote/request.h"

using namespace orv;
using namespace orv::remote;

namespace {

constexpr Module kModule{"rt_cvolc"};

/// A copy for the caller to `free`; null if there is no memory for it.
template <class Entry>
Entry* copy_of_list(const void* entries, orv_tUInt32 count) {
  // At least one entry is allocated, because `calloc` may return null for zero bytes and the
  // callers take null for lack of memory. With a count of 0 the caller gets one zeroed entry,
  // nothing is copied into it, and it still has to be freed.
  void* list = std::calloc(std::max(count, 1U), sizeof(Entry));
  if (list != nullptr) std::memcpy(list, entries, count * sizeof(Entry));
  return static_cast<Entry*>(list);
}

/// Unlike `copy_text`, this spends no byte of a full field on a terminator.
void fill_field(std::span<char> field, std::string_view text) { text.copy(field.data(), field.size()); }

// Copies the handler's queue out while the lock is held, so that the caller needs no node record
// once the lock is gone.
orv_tStatus find_handler_of_mounted(orv_tNid nid, qcom_sQid& handler) {
  const db::Locked lock;
  const gdb_sNode* node = db::node_by_id(nullptr, nid);
  if (node == nullptr) return GDH__NOSUCHNODE;

  // The same number serves as node and as volume identity here: the volume looked up is the one
  // numbered like the node.
  const gdb_sVolume* volume = db::volume_by_id(nullptr, nid);
  if (volume == nullptr) return GDH__NOSUCHVOL;
  if (!(volume->l.flags & gdb_mLv_isMounted) || !(volume->l.flags & gdb_mLo_allKinds)) return GDH__NOTMOUNTED;

  handler = node->handler;
  return GDH__SUCCESS;
}

}  // namespace

void cvolc_FileList(orv_tStatus* sts, gdb_sObject* p_op, const char* dir, const char* pattern,
                    orv_tString40* filelist[], int* filecnt) {
  db::require_lock(kModule);
  const gdb_sVolume* volume = (p_op->l.flags & gdb_mLo_isCached) ? db::volume_of(*p_op) : nullptr;
  if (volume == nullptr) return report(sts, GDH__NOSUCHOBJ);

  orv_tStatus status;
  const gdb_sNode* node = db::node_by_id(&status, volume->g.nid);
  if (node == nullptr) return report(sts, status);
  // Taken by value before the lock is released, since the node record must not be relied on during
  // the exchange.
  const qcom_sQid handler = node->handler;

  const db::Unlocked unlocked;
  Request<net_sFileList> request(status, net_eMsg_fileList);
  if (!request) return report(sts, status);
  fill_field(request->dir, dir);
  fill_field(request->pattern, pattern);

  const auto reply = request.send<net_sFileListR>(status, handler, net_eMsg_fileListR);
  if (failed(status)) return report(sts, status);

  auto* names = copy_of_list<orv_tString40>(reply->files, reply->filecnt);
  if (names == nullptr) return report(sts, GDH__INSVIRMEM);
  // A name that fills its field may arrive without a terminator. Copying each one onto itself ends
  // it within the field, so callers can read it as a C string.
  for (orv_tString40& name : std::span(names, reply->filecnt)) copy_text(name, text_of(name));

  *filelist = names;
  *filecnt = static_cast<int>(reply->filecnt);
  report(sts, status);
}

void cvolc_ClassList(orv_tStatus* sts, orv_tNid nid, int cidcnt, const orv_tCid* cid, int attrobjects,
                     orv_sAttrRef* classlist[], int* listcnt) {
  qcom_sQid handler;
  orv_tStatus status = find_handler_of_mounted(nid, handler);
  if (failed(status)) return report(sts, status);

  // A negative count is taken as an empty list.
  const std::span<const orv_tCid> classes(cid, std::max(cidcnt, 0));
  // The message ends in an array of varying length, so its size is counted from where `cid`
  // begins: three classes need that offset plus three times the size of an `orv_tCid`.
  Request<net_sClassList> request(status, net_eMsg_classList, offsetof(net_sClassList, cid) + classes.size_bytes());
  if (!request) return report(sts, status);
  request->cidcnt = classes.size();
  request->attrobjects = attrobjects;
  std::ranges::copy(classes, request->cid);

  const auto reply = request.send<net_sClassListR>(status, handler, net_eMsg_classListR);
  if (failed(status)) return report(sts, status);

  auto* objects = copy_of_list<orv_sAttrRef>(reply->classlist, reply->listcnt);
  if (objects == nullptr) return report(sts, GDH__INSVIRMEM);

  *classlist = objects;
  *listcnt = static_cast<int>(reply->listcnt);
  report(sts, status);
}
