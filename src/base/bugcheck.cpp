#include "base/bugcheck.h"

#include <cstdio>
#include <cstdlib>

#include "base/errh.h"

namespace orv {

void Module::bugcheck(orv_tStatus sts, const char* text, int line) const {
  errh_Fatal("orv bugcheck: <%s>, in file %s, at line %d\n%m", text, name, line, sts);
  std::exit(sts);
}

void Module::assertion_failed(const char* text, int line) const {
  std::printf("orv assertion (%s) failed,\n    in file %s, at line %d\n", text, name, line);
  std::fflush(stdout);  // An exit handler may never return from the state that the assertion found.
  std::exit(EXIT_FAILURE);
}

}  // namespace orv
