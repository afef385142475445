// What a program takes from its surroundings: directories, a random number, and its graphical variants.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/dcli.h"
#include "base/files.h"
#include "base/out_of_memory.h"
#include "base/status.h"
#include "base/time.h"

const char* dcli_orv_dir(const char* dir) {
  const char* const value = std::getenv(dir);
  if (value == nullptr) return "";

  thread_local std::string path;
  return orv::unless_out_of_memory(
      [&] {
        path = std::string(value) + '/';
        return path.c_str();
      },
      "");
}

orv_tUInt32 dcli_random() {
  constexpr double kOutcomes = 999999;

  orv_tTime now;
  time_GetTime(&now);
  std::srand(static_cast<unsigned>(now.tv_nsec + now.tv_sec % 10000));
  return static_cast<orv_tUInt32>(std::rand() / (RAND_MAX + 1.0) * kOutcomes);
}

namespace {

void execute_flavour(char* const argv[], const char* flavour) {
  const std::string directory = std::strchr(argv[0], '/') != nullptr ? "" : "$orv_exe/";
  const std::string specification = directory + argv[0] + '_' + flavour;

  orv_tFileName program;
  if (orv::ok(dcli_translate_filename(program, specification.c_str()))) execv(program, argv);
}

}  // namespace

void dcli_execute_flavour_if_exists(char* const argv[], const char* flavour) {
  orv::unless_out_of_memory([&] { execute_flavour(argv, flavour); });
}

void dcli_execute_flavour(char* const argv[]) {
  dcli_execute_flavour_if_exists(argv, "qt");
  dcli_execute_flavour_if_exists(argv, "gtk");
}
