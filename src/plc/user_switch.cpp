/*
 * Moves the process from root to an ordinary user, with the system calls behind the replaceable
 * `users`.
 */
#include "plc/user_switch.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>

#include "base/errh.h"
#include "base/msg.h"

namespace orv::plc {
namespace {

constexpr uid_t kRoot = 0;

class SystemUsers final : public Users {
 public:
  uid_t real_user() override { return getuid(); }

  std::optional<uid_t> find(const char* name) override {
    char strings[4096];
    passwd account{};
    passwd* found = nullptr;
    // `found` is null for an unknown name and also for an entry too long for the buffer; both give
    // no user.
    getpwnam_r(name, &account, strings, sizeof strings, &found);
    return found != nullptr ? std::optional(account.pw_uid) : std::nullopt;
  }

  int become(uid_t user) override { return setreuid(user, user) == 0 ? 0 : errno; }
};

constinit SystemUsers system_users;

}  // namespace

constinit Replaceable<Users> users(system_users);

void leave_root() {
  // The real user is the one who started the process, even if its effective user is root. The
  // named account is looked up only when root itself started it.
  std::optional<uid_t> user = users->real_user();
  if (user == kRoot) user = users->find("orvp");
  if (!user) return;

  if (const int error = users->become(*user); error != 0)
    errh_Error("Unable to switch to user %u, %m", *user, errno_Status(error));
}

}  // namespace orv::plc
