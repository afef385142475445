// An application that takes the node's database lock, says so, and keeps it until it is killed.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "access/gdh.h"
#include "base/status.h"
#include "db/lock.h"

int main() {
  if (orv::failed(gdh_Init("lock_holder"))) return EXIT_FAILURE;

  const orv::db::ScopeLock lock;
  std::fputs("holding\n", stderr);
  pause();
}
