/*
 * Covers file specifications, searches and changes to directories. The specification tests set
 * environment variables and compare the translated paths. The FileTree tests work in a private
 * directory that the library reaches as $tree, and each file made there holds its own name, so a
 * moved file can be recognised. Searches and the default directory are state kept between calls: a
 * search is begun with Start and continued with Next.
 */
#include "base/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "base/codes.h"
#include "standin/environment.h"

namespace {

namespace fs = std::filesystem;
using Names = std::set<std::string>;
using standin::ScopedVariable;

TEST(FileSpecification, IsTranslatedToAPath) {
  const ScopedVariable load("orvp_load", "/l");
  const ScopedVariable home("HOME", "/h");
  // Variable names match in any case and end at a character such as '.' or '/', while an unknown
  // one is left as written. A '~' counts just at the start, and "$$" is the process number. In
  // brackets dots separate directories, and a leading dot makes the path relative: "[.sub]f" gives
  // "sub/f". Brackets later in a path are plain text.
  const std::pair<const char*, std::string> cases[] = {
      {"$orvp_load/a.xml", "/l/a.xml"},
      {"x$ORVP_LOAD.d$orvp_load", "x/l.d/l"},
      {"~/x~", "/h/x~"},
      {"$$.tmp", std::to_string(getpid()) + ".tmp"},
      {"$NoSuch/x$", "$NoSuch/x$"},
      {"orvp_load:f.xml", "/l/f.xml"},
      {"$orvp_load:f.xml", "/l/f.xml"},
      {"orvp_load:[a.b]f.txt", "/l/a/b/f.txt"},
      {"[.sub]f", "sub/f"},
      {"<dir.sub>f.x", "/dir/sub/f.x"},
      {"/a[1.2]", "/a[1.2]"},
  };
  for (const auto& [specification, expected] : cases) {
    // The zeros supply the terminator, which copy does not write. Source and result are then the
    // same buffer.
    orv_tFileName path{};
    std::string_view(specification).copy(path, sizeof path);
    EXPECT_EQ(dcli_translate_filename(path, path), 1);
    EXPECT_EQ(path, expected);
  }
}

TEST(FileSpecification, ALongPathIsRefusedAndNeverCut) {
  // 453 characters and "/f" make 455, the longest path accepted; "/ff" makes 456. A refused path
  // leaves an empty result.
  const ScopedVariable variable("long", std::string(453, 'd').c_str());
  orv_tFileName path;
  EXPECT_EQ(dcli_translate_filename(path, "$long/f"), 1);
  EXPECT_EQ(dcli_translate_filename(path, "$long/ff"), DCLI__STRLONG);
  EXPECT_STREQ(path, "");
  EXPECT_EQ(dcli_get_defaultfilename("$long/f", path, ".x"), DCLI__STRLONG);
  EXPECT_EQ(dcli_search_file("$long/$long/*", path, dcli_eSearch_Start), DCLI__STRLONG);
}

TEST(FileSpecification, WarnsOnlyOfTheSystemsOwnMissingVariables) {
  orv_tFileName path;
  testing::internal::CaptureStderr();
  dcli_replace_env("$missing/f", path);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  testing::internal::CaptureStderr();
  // The warning names the variable in lower case, unlike the specification.
  dcli_replace_env("$orv_Missing/f", path);
  EXPECT_TRUE(testing::internal::GetCapturedStderr().ends_with(
      "Warning! Could not resolve environment variable $orv_missing\n"));
}

TEST(FileSpecification, IsSplitIntoItsParts) {
  // The first pair is spelt out to give the braced list its type. The node is dropped, and the
  // type starts at the first dot after the last slash, so "f.tar.gz" splits into "f" and
  // ".tar.gz".
  for (const auto& [path, parts] :
       {std::pair{"node::/a.x/b/f.tar.gz", "|/a.x/b/|f|.tar.gz"}, {"f", "||f|"}, {"/", "|/||"}}) {
    orv_tFileName device, directory, file, type;
    int version = 1;
    EXPECT_EQ(dcli_parse_filename(path, device, directory, file, type, &version), 1);
    EXPECT_EQ(std::string(device) + "|" + directory + "|" + file + "|" + type, parts);
    EXPECT_EQ(version, 0);
  }
}

TEST(FileSpecification, GetsADefaultDirectoryAndType) {
  const ScopedVariable load("orvp_load", "/l");
  // A type in the name beats the default type, and a directory in it, even "./", beats the default
  // directory. An empty default means the current directory.
  const struct {
    const char* directory;
    const char* name;
    std::string path;
  } cases[] = {
      {"/d", "f", "/d/f.txt"},  {"$orvp_load/", "f.log", "/l/f.log"},    {"/d", "orvp_load:f", "/l/f.txt"},
      {"/d", "./f", "./f.txt"}, {"", "f", fs::current_path() / "f.txt"},
  };
  for (const auto& c : cases) {
    orv_tFileName path;
    dcli_set_default_directory(c.directory);
    EXPECT_EQ(dcli_get_defaultfilename(c.name, path, ".txt"), DCLI__SUCCESS);
    EXPECT_EQ(path, c.path);
  }
}

/// A directory that specifications reach as $tree.
class FileTree : public testing::Test {
 protected:
  std::string path(const std::string& name) const { return directory_.path() / name; }

  /// Each file holds the name that it was made with.
  void make(const Names& files) const {
    for (const std::string& name : files) {
      fs::create_directories(fs::path(path(name)).parent_path());
      std::ofstream(path(name)) << name;
    }
  }

  std::string contents(const std::string& name) const {
    std::ifstream file(path(name));
    return {std::istreambuf_iterator(file), {}};
  }

  // Gathers results in a set because directories are read in no fixed order. The specification is
  // passed again with every Next.
  static Names found_by(decltype(dcli_search_file)* search, const char* specification) {
    Names paths;
    orv_tFileName found;
    for (int step = dcli_eSearch_Start; search(specification, found, step) == DCLI__SUCCESS; step = dcli_eSearch_Next) {
      paths.insert(found);
    }
    return paths;
  }

 private:
  standin::PrivateDirectory directory_;
  // Declared after directory_, whose path it needs; it is also destroyed first, so $tree does not
  // outlive the directory.
  ScopedVariable tree_{"tree", directory_.path().c_str()};
};

TEST_F(FileTree, SearchesMatchWildcardsInAnyCaseAndPlainNamesExactly) {
  make({"a.xml", "b.XML", "c.txt", "sub/d.xml"});

  EXPECT_EQ(found_by(dcli_search_file, "$tree/*.XML"), (Names{path("a.xml"), path("b.XML")}));
  // Without a wildcard the case must match, so "A.xml" below finds nothing.
  EXPECT_EQ(found_by(dcli_search_file, "$tree/a.xml"), Names{path("a.xml")});
  EXPECT_EQ(found_by(dcli_search_file, "$tree/A.xml"), Names{});
  EXPECT_EQ(found_by(dcli_search_file, "$tree/none/*"), Names{});
  EXPECT_EQ(found_by(dcli_search_directory, "$tree/*"), Names{path("sub")});

  const fs::path previous = fs::current_path();
  fs::current_path(path(""));
  // A relative search gives absolute paths. The expected one is canonical because the current
  // directory is reported with its links resolved.
  EXPECT_EQ(found_by(dcli_search_file, "sub/*"), Names{fs::canonical(path("sub/d.xml"))});
  // The current directory belongs to the whole process, so later tests would start in a removed
  // one.
  fs::current_path(previous);
}

TEST_F(FileTree, ASearchSurvivesOtherKindsOfSearchAndLeavesNothingOpen) {
  make({"a", "b", "sub/c"});
  // The listing's own descriptor is counted both times and cancels out.
  const auto open_descriptors = [] { return std::distance(fs::directory_iterator("/proc/self/fd"), {}); };
  const auto before = open_descriptors();

  orv_tFileName found;
  ASSERT_EQ(dcli_search_file("$tree/*", found, dcli_eSearch_Start), DCLI__SUCCESS);
  // A second Start drops the unfinished search, whose directory would otherwise stay open and show
  // in the final count.
  ASSERT_EQ(dcli_search_file("$tree/*", found, dcli_eSearch_Start), DCLI__SUCCESS);

  orv_tString40* list = nullptr;
  int count = 0;
  dcli_get_files("$tree", "none", &list, &count);
  found_by(dcli_search_directory, "$tree/*");
  // Next works with a null specification because the search remembers its own; the listing and the
  // directory search between must not disturb it.
  EXPECT_EQ(dcli_search_file(nullptr, found, dcli_eSearch_Next), DCLI__SUCCESS);

  dcli_search_file(nullptr, found, dcli_eSearch_End);
  EXPECT_EQ(dcli_search_file(nullptr, found, dcli_eSearch_Next), DCLI__NOFILE);
  EXPECT_EQ(open_descriptors(), before);
}

TEST_F(FileTree, ListsNamesCutToTheirField) {
  make({"a.xml", std::string(50, 'b') + ".xml", "c.txt"});

  orv_tString40* list = nullptr;
  int count = -1;
  ASSERT_EQ(dcli_get_files("$tree", "*.xml", &list, &count), DCLI__SUCCESS);
  // The field holds 39 characters and a terminator. The pattern is matched before the cut, as the
  // shortened name no longer ends in ".xml".
  EXPECT_EQ(Names(list, list + count), (Names{"a.xml", std::string(39, 'b')}));
  // The caller owns the list and releases it with free.
  std::free(list);

  EXPECT_EQ(dcli_get_files("$tree", "*.log", &list, &count), 0);
  EXPECT_EQ(count, 0);
}

TEST_F(FileTree, TimesAreInWholeSeconds) {
  make({"f"});
  // The first entry is the access time and the second the modification time. The system sets the
  // change time itself, so that one is merely later than 1000.
  const timespec times[] = {{500, 0}, {1000, 999}};
  ASSERT_EQ(utimensat(AT_FDCWD, path("f").c_str(), times, 0), 0);

  orv_tTime time{};
  EXPECT_EQ(dcli_file_time(path("f").c_str(), &time), DCLI__SUCCESS);
  EXPECT_EQ(time, (orv_tTime{1000, 0}));
  EXPECT_EQ(dcli_file_ctime(path("f").c_str(), &time), DCLI__SUCCESS);
  EXPECT_GT(time.tv_sec, 1000);
  EXPECT_EQ(dcli_file_time(path("none").c_str(), &time), DCLI__NOFILE);
}

TEST_F(FileTree, AnEmptyDirectoryIsMadeAndRemovedOnce) {
  EXPECT_EQ(dcli_create_directory("$tree/new"), 1);
  EXPECT_EQ(dcli_create_directory("$tree/new"), 0);
  EXPECT_EQ(dcli_delete_directory("$tree/new", false), 1);
  EXPECT_EQ(dcli_delete_directory("$tree/new", false), 0);
  // Forced removal counts a directory that is already gone as success, unlike the plain one above.
  EXPECT_EQ(dcli_delete_directory("$tree/new", true), 1);
}

TEST_F(FileTree, ForcedRemovalTakesTheNamedTreeAndNothingElse) {
  // The space and the semicolon would split this name if it ever went through a shell.
  make({"a b;c/sub/f", "a/kept"});
  fs::create_symlink(path("a"), path("a b;c/link"));

  EXPECT_EQ(dcli_delete_directory("$tree/a b;c", false), 0);
  // Following the link would empty "a", and ".." in the next call would name $tree itself, so both
  // are refused.
  EXPECT_EQ(dcli_delete_directory("$tree/a b;c/link/", true), 0);
  EXPECT_EQ(dcli_delete_directory("$tree/a b;c/..", true), 0);
  EXPECT_EQ(dcli_delete_directory("$tree/a b;c", true), 1);
  // A forced call on a plain file must leave it in place, as the last check shows.
  dcli_delete_directory("$tree/a/kept", true);

  EXPECT_FALSE(fs::exists(path("a b;c")));
  EXPECT_TRUE(fs::exists(path("a/kept")));
}

TEST_F(FileTree, VersionsMoveUpToTheTenth) {
  make({"log", "log.1", "log.9", "log.10"});
  dcli_save_file_versions(path("log").c_str());

  // Each file moves up by one and gaps are kept, so log.9 replaces the old log.10 and no log.11
  // appears.
  EXPECT_EQ(found_by(dcli_search_file, "$tree/*"), (Names{path("log.1"), path("log.2"), path("log.10")}));
  EXPECT_EQ(contents("log.1"), "log");
  EXPECT_EQ(contents("log.2"), "log.1");
  EXPECT_EQ(contents("log.10"), "log.9");
}

}  // namespace
