/*
 * Lets a successful status pass, and turns a failed one into an exception with its message text.
 */
#include "standin/check.h"

#include <stdexcept>
#include <string>

#include "base/msg.h"
#include "base/status.h"

namespace standin {

void check(orv_tStatus sts, std::string_view step) {
  if (orv::ok(sts)) return;

  char message[256];
  throw std::runtime_error(std::string(step) + ": " + msg_GetMsg(sts, message, sizeof message));
}

}  // namespace standin
