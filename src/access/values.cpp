#include "access/values.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "access/location.h"
#include "access/lookup.h"
#include "base/status.h"
#include "base/time.h"
#include "shm/lck.h"

using namespace orv;
using namespace orv::access;

namespace {

std::atomic<gdh_tLogFunction> gdh_log_cb{nullptr};

orv_tStatus read(const Wanted& wanted, void* buffer, orv_tUInt32 size) {
  const db::ScopeLock lock;
  Location location;
  const orv_tStatus sts = location.find(wanted, Intent::kRead);
  return ok(sts) ? location.read(buffer, size) : sts;
}

orv_tStatus write(const Wanted& wanted, const void* buffer, orv_tUInt32 size) {
  const db::ScopeLock lock;
  Location location;
  const orv_tStatus sts = location.find(wanted, Intent::kWrite);
  return ok(sts) ? location.write(buffer, size) : sts;
}

orv_tStatus write_by_name(const char* name, const void* buffer, orv_tUInt32 size) {
  if (name == nullptr || buffer == nullptr) return GDH__BADARG;

  orv_tStatus sts = GDH__SUCCESS;
  cdh_sParseName parsed;
  if (!cdh_ParseName(&sts, &parsed, orv_cNOid, name, 0)) return sts;
  return write({.name = &parsed}, buffer, size);
}

/// With no lock held, since the callback may use the API.
void log_write(const char* name, const void* buffer, orv_tUInt32 size) {
  if (const gdh_tLogFunction log = gdh_log_cb.load()) log(name, buffer, size);
}

orv_tStatus read_locked(lck_eLock named_lock, const char* name, void* buffer, orv_tUInt32 size) {
  const shm::NamedLock lock(named_lock);
  return gdh_GetObjectInfo(name, buffer, size);
}

orv_tStatus write_locked(lck_eLock named_lock, const char* name, const void* buffer, orv_tUInt32 size) {
  orv_tStatus sts = GDH__SUCCESS;
  {
    const shm::NamedLock lock(named_lock);
    sts = write_by_name(name, buffer, size);
  }
  if (ok(sts)) log_write(name, buffer, size);
  return sts;
}

template <class Time>
void copy_time(Time* to, const Time* from) {
  const shm::NamedLock lock(lck_eLock_Time);
  *to = *from;
}

void copy_string(char* to, const char* from, int size) {
  const shm::NamedLock lock(lck_eLock_Str);
  std::strncpy(to, from, std::max(size, 0));
}

orv_tStatus require_disable_word(const orv_sAttrRef& aref) {
  const db::ScopeLock lock;
  mvol_sAttribute attribute;
  const bool has_word = ok(find_attribute(attribute, aref)) && attribute.adef != nullptr &&
                        (attribute.adef->Info.Flags & orv_mAdef_disableattr);
  return has_word ? GDH__SUCCESS : GDH__NOATTR;
}

}  // namespace

orv_tStatus gdh_GetObjectInfo(const char* name, void* bufp, orv_tUInt32 bufsize) {
  if (name == nullptr) return GDH__BADARG;

  orv_tStatus sts = GDH__SUCCESS;
  cdh_sParseName parsed;
  if (!cdh_ParseName(&sts, &parsed, orv_cNOid, name, 0)) return sts;
  return read({.name = &parsed}, bufp, bufsize);
}

orv_tStatus gdh_GetObjectInfoAttrref(const orv_sAttrRef* arp, void* bufp, orv_tUInt32 bufsize) {
  return read({.aref = arp}, bufp, bufsize);
}

orv_tStatus gdh_SetObjectInfo(const char* name, const void* bufp, orv_tUInt32 bufsize) {
  const orv_tStatus sts = write_by_name(name, bufp, bufsize);
  if (ok(sts)) log_write(name, bufp, bufsize);
  return sts;
}

orv_tStatus gdh_SetObjectInfoAttrref(const orv_sAttrRef* arp, const void* bufp, orv_tUInt32 bufsize) {
  if (arp == nullptr || bufp == nullptr) return GDH__BADARG;

  return write({.aref = arp}, bufp, bufsize);
}

orv_tStatus gdh_ArefDisabled(const orv_sAttrRef* arp, orv_tDisableAttr* disabled) {
  if (const orv_tStatus sts = require_disable_word(*arp); failed(sts)) return sts;

  const orv_sAttrRef word = cdh_ArefToDisableAref(arp);
  return gdh_GetObjectInfoAttrref(&word, disabled, sizeof *disabled);
}

void gdh_RegisterLogFunction(gdh_tLogFunction func) { gdh_log_cb = func; }

orv_tStatus gdh_GetObjectInfoTime(const char* name, orv_tTime* time) {
  return read_locked(lck_eLock_Time, name, time, sizeof *time);
}

orv_tStatus gdh_SetObjectInfoTime(const char* name, const orv_tTime* time) {
  return write_locked(lck_eLock_Time, name, time, sizeof *time);
}

orv_tStatus gdh_GetObjectInfoDeltaTime(const char* name, orv_tDeltaTime* time) {
  return read_locked(lck_eLock_Time, name, time, sizeof *time);
}

orv_tStatus gdh_SetObjectInfoDeltaTime(const char* name, const orv_tDeltaTime* time) {
  return write_locked(lck_eLock_Time, name, time, sizeof *time);
}

orv_tStatus gdh_GetObjectInfoStr(const char* name, char* str, int size) {
  return size < 0 ? GDH__BADARG : read_locked(lck_eLock_Str, name, str, size);
}

orv_tStatus gdh_SetObjectInfoStr(const char* name, const char* str, int size) {
  return size < 0 ? GDH__BADARG : write_locked(lck_eLock_Str, name, str, size);
}

void gdh_GetTimeDL(const orv_tTime* atp, orv_tTime* time) { copy_time(time, atp); }

void gdh_SetTimeDL(orv_tTime* atp, const orv_tTime* time) {
  if (time != nullptr) return copy_time(atp, time);

  const shm::NamedLock lock(lck_eLock_Time);
  time_GetTime(atp);
}

void gdh_GetDeltaTimeDL(const orv_tDeltaTime* dtp, orv_tDeltaTime* time) { copy_time(time, dtp); }

void gdh_SetDeltaTimeDL(orv_tDeltaTime* dtp, const orv_tDeltaTime* time) { copy_time(dtp, time); }

void gdh_GetStrDL(const char* sp, char* str, int size) { copy_string(str, sp, size); }

void gdh_SetStrDL(char* sp, const char* str, int size) { copy_string(sp, str, size); }
