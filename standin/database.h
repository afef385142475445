// A node's database, as its init process creates, loads and removes it.
#pragma once

#include <sys/types.h>

#include "standin/description.h"

namespace standin {

/// Creates the database and the named locks under the current `TMPDIR` and `ORV_BUS_ID`, and loads `description`, whose
/// objects lead into the database from then on, and back to their bodies in the description once it has gone. The
/// access API works in this process without `gdh_Init`. It all goes with the object, in the process that made it.
class Database {
 public:
  explicit Database(Description& description);
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  ~Database();

 private:
  void forget_bodies();

  Description& description_;
  pid_t creator_;
};

}  // namespace standin
