#include "standin/environment.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

namespace standin {

PrivateDirectory::PrivateDirectory() : creator_(getpid()) {
  std::string name = "/tmp/orvanta.XXXXXX";
  if (mkdtemp(name.data()) == nullptr) throw std::system_error(errno, std::generic_category(), name);
  path_ = name;
  setenv("TMPDIR", (name + "/").c_str(), 1);
}

PrivateDirectory::~PrivateDirectory() {
  std::error_code ignored;
  if (getpid() == creator_) std::filesystem::remove_all(path_, ignored);
}

}  // namespace standin
