/*
 * Searches, lists, dates, creates, deletes and renames files through std::filesystem and POSIX
 * calls. A Search splits a specification into a directory and a name pattern and then walks that
 * directory. The stepwise searches each keep a static Search between calls, while dcli_get_files
 * uses a local one and gathers the names before it allocates the caller's list. Listing, creating
 * and deleting translate their specification first; a stepwise search expands only variables in
 * the directory part, and the other functions use the name as it stands.
 */
#include "base/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/codes.h"
#include "base/dcli.h"
#include "base/out_of_memory.h"
#include "base/status.h"
#include "base/text.h"

using namespace orv;
namespace fs = std::filesystem;

namespace {

/// A walk over the entries of one directory that match a pattern.
class Search {
 public:
  enum Kind { kAllEntries, kDirectories };

  explicit Search(Kind kind) : kind_(kind) {}

  orv_tStatus start(const char* specification) {
    // Closes the old walk first, so that a start that fails cannot leave its entries to a later
    // next().
    end();

    orv_tFileName device, directory, file, type;
    int version = 0;
    orv_tStatus sts = dcli_parse_filename(specification, device, directory, file, type, &version);
    if (ok(sts)) sts = dcli_replace_env(directory, directory);
    if (failed(sts)) return sts;

    std::error_code error;
    pattern_ = std::string(file) + type;
    // An absolute directory replaces the working directory in the join, and a relative one is put
    // below it, so matches have full paths. The iterator sets the error anew, so the verdict below
    // is its own. On failure it equals the end iterator, and next() finds nothing.
    entries_ = fs::directory_iterator(fs::current_path(error) / directory, error);
    return error ? DCLI__NOFILE : DCLI__SUCCESS;
  }

  std::optional<fs::path> next() {
    while (entries_ != fs::directory_iterator()) {
      // A copy, because advancing the iterator invalidates the entry it refers to.
      const fs::directory_entry entry = *entries_;
      std::error_code error;
      // An error ends the walk, but the entry already copied is still examined.
      if (entries_.increment(error); error) end();

      // The name is tested first, which spares a look at the file type for entries that do not
      // match. A symbolic link to a directory counts as a directory.
      if (matches(entry.path().filename()) && (kind_ == kAllEntries || entry.is_directory(error))) return entry.path();
    }
    return std::nullopt;
  }

  // A default iterator is the end iterator; assigning it also lets go of the open directory.
  void end() { entries_ = {}; }

 private:
  bool matches(const std::string& name) const {
    if (pattern_.find('*') == std::string::npos) return name == pattern_;
    return dcli_wildcard(pattern_.c_str(), name.c_str()) == 0;
  }

  Kind kind_;
  fs::directory_iterator entries_;
  std::string pattern_;
};

// A start goes straight on to the first match, and a step that is neither start nor end counts as
// next. Next without a start finds the end iterator and gives DCLI__NOFILE.
orv_tStatus take_step(Search& search, const char* name, orv_tFileName& found_file, int step) {
  if (step == dcli_eSearch_End) {
    search.end();
    return DCLI__SUCCESS;
  }
  if (step == dcli_eSearch_Start) {
    const orv_tStatus sts = search.start(name);
    // Only this failure clears the output; with any other the caller's text stays as it was.
    if (sts == DCLI__STRLONG) found_file[0] = '\0';
    if (failed(sts)) return sts;
  }

  const std::optional<fs::path> found = search.next();
  if (!found) return DCLI__NOFILE;
  if (copy_text(found_file, found->native())) return DCLI__SUCCESS;

  found_file[0] = '\0';
  return DCLI__STRLONG;
}

// The member pointer chooses which time of the stat result is used. The nanoseconds are set to 0,
// and on failure the caller's time is left alone.
orv_tStatus read_time(const char* filename, timespec stat::*which, orv_tTime* time) {
  struct stat status {};
  if (stat(filename, &status) != 0) return DCLI__NOFILE;

  *time = {(status.*which).tv_sec, 0};
  return DCLI__SUCCESS;
}

bool is_no_directory(const fs::path& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  // A path that does not exist has a known status and gives true. One that cannot be examined, for
  // lack of permission for instance, gives false, so it is not reported as gone.
  return fs::status_known(status) && !fs::is_directory(status);
}

/// The system calls a path that ends in ".." a directory that is not empty, although it would never remove it.
bool names_parent(std::string_view path) {
  while (path.ends_with('/')) path.remove_suffix(1);
  // Trailing slashes had to go first, since the filename of "a/../" is empty.
  return fs::path(path).filename() == "..";
}

orv_tStatus list_files(const char* dir, const char* pattern, orv_tString40** filelist, int* filecnt) {
  constexpr orv_tStatus kNoMatch = 0;

  orv_tFileName specification;
  const orv_tStatus sts = dcli_translate_filename(specification, (std::string(dir) + '/' + pattern).c_str());
  if (failed(sts)) return sts;

  Search search(Search::kAllEntries);
  // A directory that cannot be opened counts as having no match, not as an error.
  if (failed(search.start(specification))) return kNoMatch;

  std::vector<std::string> names;
  while (const std::optional<fs::path> found = search.next()) names.push_back(found->filename());
  if (names.empty()) return kNoMatch;

  // Allocated with calloc because the caller uses free. The outputs are set only after the list is
  // filled.
  auto* const list = static_cast<orv_tString40*>(std::calloc(names.size(), sizeof(orv_tString40)));
  if (list == nullptr) return DCLI__NOMEMORY;
  for (std::size_t i = 0; i < names.size(); ++i) copy_text(list[i], names[i]);

  *filelist = list;
  *filecnt = static_cast<int>(names.size());
  return DCLI__SUCCESS;
}

int delete_directory(const char* path, int force) {
  orv_tFileName directory;
  if (failed(dcli_translate_filename(directory, path))) return 0;
  if (rmdir(directory) == 0) return 1;
  if (force == 0) return 0;

  // errno is still that of rmdir, as nothing in between changes it. Only a directory that is not
  // empty is emptied by force; without the test for "..", remove_all would clear out the parent.
  if (errno == ENOTEMPTY && !names_parent(directory)) {
    std::error_code error;
    fs::remove_all(directory, error);
  }
  // Judges by what is left, not by the calls' results: with force, a directory that never existed
  // gives 1, and without force 0.
  return is_no_directory(directory);
}

// Counts down so that each target has been moved away before it is needed: fname.9 replaces
// fname.10, then fname.8 becomes fname.9, and last fname becomes fname.1. Counting up would
// overwrite fname.1 before it was saved.
void save_file_versions(const char* fname) {
  constexpr int kOldestVersion = 10;
  // The inner parentheses make a string first; adding '.' directly to the char pointer would move
  // the pointer instead.
  const auto version = [fname](int n) { return n == 0 ? std::string(fname) : fname + ('.' + std::to_string(n)); };

  // Renaming a version that does not exist fails, which is how it is skipped.
  for (int n = kOldestVersion; n > 0; --n) std::rename(version(n - 1).c_str(), version(n).c_str());
}

}  // namespace

orv_tStatus dcli_search_file(const char* name, orv_tFileName& found_file, int step) {
  // Keeps the position from one call to the next, and the directory open until the walk runs out
  // or is ended.
  static Search search(Search::kAllEntries);
  return unless_out_of_memory([&] { return take_step(search, name, found_file, step); }, DCLI__NOMEMORY);
}

orv_tStatus dcli_search_directory(const char* name, orv_tFileName& found_file, int step) {
  static Search search(Search::kDirectories);
  return unless_out_of_memory([&] { return take_step(search, name, found_file, step); }, DCLI__NOMEMORY);
}

orv_tStatus dcli_file_time(const char* filename, orv_tTime* time) { return read_time(filename, &stat::st_mtim, time); }

orv_tStatus dcli_file_ctime(const char* filename, orv_tTime* time) { return read_time(filename, &stat::st_ctim, time); }

// Both outputs are cleared before anything can fail, so every failure leaves a null list that may
// be passed to free.
orv_tStatus dcli_get_files(const char* dir, const char* pattern, orv_tString40** filelist, int* filecnt) {
  *filelist = nullptr;
  *filecnt = 0;
  return unless_out_of_memory([&] { return list_files(dir, pattern, filelist, filecnt); }, DCLI__NOMEMORY);
}

int dcli_create_directory(const char* path) {
  orv_tFileName directory;
  // Makes one level only: a missing parent, or a directory that exists already, gives 0. The
  // process's umask reduces the mode.
  return ok(dcli_translate_filename(directory, path)) && mkdir(directory, 0777) == 0;
}

int dcli_delete_directory(const char* path, int force) {
  return unless_out_of_memory([&] { return delete_directory(path, force); }, 0);
}

void dcli_save_file_versions(const char* fname) {
  unless_out_of_memory([&] { save_file_versions(fname); });
}
