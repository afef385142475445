// From file specifications to paths, and from paths to their parts.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/codes.h"
#include "base/files.h"
#include "base/levelled_log.h"
#include "base/out_of_memory.h"
#include "base/status.h"
#include "base/str.h"
#include "base/text.h"

using namespace orv;

namespace {

constexpr orv_tStatus kDone = 1;
constexpr std::size_t kNone = std::string_view::npos;

// Empty until it is set, which with_directory takes to mean the working directory.
std::string default_directory;

orv_tStatus deliver(orv_tFileName& out, std::string_view path) {
  // Less than, not equal: one place is needed for the terminator. A path that is too long clears
  // the output, so no caller works on a shortened one.
  const bool fits = path.size() < sizeof out;
  copy_text(out, fits ? path : "");
  return fits ? kDone : DCLI__STRLONG;
}

/// Removes and returns what precedes the first of `ends` in `text`, or all of it.
std::string_view take_until(std::string_view& text, std::string_view ends) {
  // Without a match find_first_of gives npos, and substr takes everything. The end character
  // itself stays in the text, so that the caller can test for it with skip.
  const std::string_view taken = text.substr(0, text.find_first_of(ends));
  text.remove_prefix(taken.size());
  return taken;
}

// Removes at most one leading character and tells whether it did, so callers use it as test and
// step in one. The check for empty text must come first, as front() needs a character.
bool skip(std::string_view& text, std::string_view one_of) {
  if (text.empty() || one_of.find(text.front()) == kNone) return false;
  text.remove_prefix(1);
  return true;
}

std::string variable_value(std::string_view name, bool warns) {
  std::string key(name);
  if (key != "HOME") str_ToLower(key.data(), nullptr);
  if (const char* const value = std::getenv(key.c_str())) return value;

  if (warns) {
    log_print(log_eLevel_Debug, __FILE__, __LINE__, "Warning! Could not resolve environment variable $%s\n",
              key.c_str());
  }
  // Puts the "$" back and keeps the original case, although the lookup was in lower case. A lone
  // "$" has an empty name and comes back as "$".
  return '$' + std::string(name);
}

// Alternates between plain text and variables. With data set to /d and process id 42,
// "$data/a$$.log" gives "/d", "/a", "42" and ".log", so /d/a42.log. Inserted values are not
// scanned again, so a "$" within one stays.
std::string expanded(std::string_view text) {
  // Decided once by how the whole text begins, and then applied to every variable in it.
  const bool warns = text.starts_with("$orv");
  std::string result(take_until(text, "$"));
  while (skip(text, "$")) {
    result += skip(text, "$") ? std::to_string(getpid()) : variable_value(take_until(text, "/."), warns);
    result += take_until(text, "$");
  }
  return result;
}

/// Removes `name:` from the front of `text` and returns `$name/`.
std::string take_logical_name(std::string_view& text) {
  skip(text, "$");  // A second one would stand for the process id.
  const std::string name(take_until(text, ":"));
  skip(text, ":");
  return '$' + name + '/';
}

/// Removes `a.b]` from the front of `text` and returns `a/b/`.
std::string take_directories(std::string_view& text) {
  std::string path(take_until(text, "]>"));
  std::ranges::replace(path, '.', '/');
  // A missing end bracket adds no slash; the whole rest has then been taken as directories.
  if (skip(text, "]>")) path += '/';
  return path;
}

/// A specification as a path that may still hold variables.
std::string rewritten(std::string_view text) {
  std::string path;
  // A colon decides before any bracket does. "name:[a.b]f" gives "$name/", then "a/b/", and the
  // remaining "f" is appended at the end.
  if (text.find(':') != kNone) {
    path = take_logical_name(text);
    if (skip(text, "[<")) path += take_directories(text);
  } else if (skip(text, "[<")) {
    // A leading dot makes the directory relative: "[.a]f" becomes a/f, while "[a]f" becomes /a/f.
    if (!skip(text, ".")) path += '/';
    path += take_directories(text);
  } else if (text.find_first_of("[<") == kNone && skip(text, "~")) {
    path = "$HOME";
  }
  return path.append(text);
}

std::string with_directory(std::string_view name) {
  // The slash is tested first, so in "a/b:c" the colon does not mark a logical name.
  if (name.find('/') != kNone) return std::string(name);
  if (name.find(':') != kNone) {
    std::string directory = take_logical_name(name);
    return directory.append(name);
  }

  std::error_code error;
  std::filesystem::path directory = default_directory;
  // If the working directory cannot be found the path stays empty, and the result is the bare
  // name.
  if (directory.empty()) directory = std::filesystem::current_path(error);
  return directory / name;
}

bool has_type(std::string_view name) {
  // The last separator decides: "a.b/c" ends its search at the slash and has no type, while
  // "a/c.txt" has one.
  const std::size_t last = name.find_last_of(".:>]/");
  return last != kNone && name[last] == '.';
}

orv_tStatus parse_filename(const char* filename, orv_tFileName& dev, orv_tFileName& dir, orv_tFileName& file,
                           orv_tFileName& type, int* version) {
  constexpr std::string_view kDeviceEnd = "::";
  const std::string whole = filename;  // It may be one of the outputs.

  std::string_view rest = whole;
  if (const std::size_t end = rest.find(kDeviceEnd); end != kNone) rest.remove_prefix(end + kDeviceEnd.size());

  const std::size_t slash = rest.rfind('/');
  // Keeps the slash with the directory, so that directory, file and type joined again give the
  // path without its node.
  const std::string_view directory = rest.substr(0, slash == kNone ? 0 : slash + 1);
  rest.remove_prefix(directory.size());
  // Stops at the first dot, so "f.tar.gz" splits into "f" and ".tar.gz".
  const std::string_view stem = take_until(rest, ".");

  dev[0] = '\0';
  *version = 0;
  // All three are delivered before any is checked, so one that is too long does not leave the
  // others unset.
  const orv_tStatus results[] = {deliver(dir, directory), deliver(file, stem), deliver(type, rest)};
  return std::ranges::all_of(results, ok) ? kDone : DCLI__STRLONG;
}

}  // namespace

orv_tStatus dcli_replace_env(const char* str, orv_tFileName& newstr) {
  // The result is complete in a string of its own before the output is written, which is what
  // allows both to be the same buffer.
  return unless_out_of_memory([&] { return deliver(newstr, expanded(str)); }, DCLI__NOMEMORY);
}

orv_tStatus dcli_translate_filename(orv_tFileName& out, const char* in) {
  return unless_out_of_memory([&] { return deliver(out, expanded(rewritten(in))); }, DCLI__NOMEMORY);
}

char* dcli_fgetname(std::FILE* /*fp*/, orv_tFileName& name, const char* def_name) {
  // The status is dropped, so a name that does not fit shows only as an empty text.
  dcli_translate_filename(name, def_name);
  return name;
}

orv_tStatus dcli_parse_filename(const char* filename, orv_tFileName& dev, orv_tFileName& dir, orv_tFileName& file,
                                orv_tFileName& type, int* version) {
  return unless_out_of_memory([&] { return parse_filename(filename, dev, dir, file, type, version); }, DCLI__NOMEMORY);
}

orv_tStatus dcli_get_defaultfilename(const char* inname, orv_tFileName& outname, const char* ext) {
  return unless_out_of_memory(
      [&] {
        std::string path = expanded(with_directory(inname));
        // Looks at the name as given, not at the expanded path, so a dot in the default directory
        // or in a variable's value does not count as a type.
        if (ext != nullptr && !has_type(inname)) path += ext;
        return ok(deliver(outname, path)) ? DCLI__SUCCESS : DCLI__STRLONG;
      },
      DCLI__NOMEMORY);
}

void dcli_set_default_directory(const char* dir) {
  // Stored as given; variables in it are expanded at each use by dcli_get_defaultfilename. The
  // argument must not be null.
  unless_out_of_memory([&] { default_directory = dir; });
}
