// The search for files, on this node or on the one that owns an object.
#include "access/lookup.h"
#include "access/text_forms.h"
#include "base/files.h"
#include "remote/cvolc.h"

using namespace orv;

// Searches this node's files when the volume in oid is null or the object is not a cached copy;
// otherwise the request goes through cvolc_FileList.
orv_tStatus gdh_SearchFile(orv_tOid oid, const char* dir, const char* pattern, orv_tString40** filelist, int* filecnt) {
  if (dir == nullptr || pattern == nullptr || filelist == nullptr || filecnt == nullptr) return GDH__BADARG;

  *filelist = nullptr;
  *filecnt = 0;
  if (oid.vid != orv_cNVid) {
    // The lock ends with this block, so a slow search of the local disk does not hold up the
    // database.
    const db::ScopeLock lock;
    orv_tStatus sts = GDH__SUCCESS;
    gdb_sObject* object = access::find_object(&sts, oid, vol_mTrans_all);
    if (object == nullptr) return sts;

    if (access::is_cached(*object)) {
      cvolc_FileList(&sts, object, dir, pattern, filelist, filecnt);
      return sts;
    }
  }
  return dcli_get_files(dir, pattern, filelist, filecnt);
}
