// Giving up root's privileges once the devices are open and the priority is set.
#pragma once

#include <sys/types.h>

#include <optional>

#include "base/replaceable.h"

namespace orv::plc {

class Users {
 public:
  virtual uid_t real_user() = 0;
  virtual std::optional<uid_t> find(const char* name) = 0;

  /// Makes `user` the real and the effective user of all threads. Returns 0 or an error number.
  virtual int become(uid_t user) = 0;

 protected:
  ~Users() = default;
};

extern Replaceable<Users> users;

/// Makes the whole process its real user, or "orvp" if that is root and there is such an account. A failure is logged.
void leave_root();

}  // namespace orv::plc
