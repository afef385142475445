// File specifications, and finding, dating, making and removing files by them.
#pragma once

#include <cstdio>

#include "base/types.h"

// A path is never cut: one that does not fit in its `orv_tFileName` gives an empty text and DCLI__STRLONG. An output
// may be the input itself.

/// Expands each `$name`, which ends at a "/", a "." or the end, from the environment, and `$$` to the process id. Names
/// other than HOME are looked up in lower case. One that is not set stays as it is. Returns 1.
orv_tStatus dcli_replace_env(const char* str, orv_tFileName& newstr);

/// The plain path of a specification. Returns 1. Besides the variables of `dcli_replace_env` it knows:
///
///     ~/f  ->  $HOME/f       name:f  ->  $name/f       name:[a.b]f  ->  $name/a/b/f
///     [a.b]f  ->  /a/b/f     [.a]f  ->  a/f            and <> for []
orv_tStatus dcli_translate_filename(orv_tFileName& out, const char* in);

/// Translates `def_name` into `name` and returns that. `fp` is not used.
char* dcli_fgetname(std::FILE* fp, orv_tFileName& name, const char* def_name);

/// Splits node::/a/b/f.tar.gz into the directory /a/b/, the file f and the type .tar.gz. `dev` is always empty and
/// `*version` 0. Returns 1.
orv_tStatus dcli_parse_filename(const char* filename, orv_tFileName& dev, orv_tFileName& dir, orv_tFileName& file,
                                orv_tFileName& type, int* version);

/// The full name for `inname`: one with neither a directory nor a logical name goes under the default directory, or
/// without that under the working directory. `ext`, which may be null, is appended if the name has no type.
orv_tStatus dcli_get_defaultfilename(const char* inname, orv_tFileName& outname, const char* ext);

/// For the whole process, and without a lock.
void dcli_set_default_directory(const char* dir);

/// The steps of a search.
enum dcli_eSearch : int {
  dcli_eSearch_Next = 0,
  dcli_eSearch_Start = 1,  ///< Ends the search that is open, and gives the first match of a new one.
  dcli_eSearch_End = 2,
};

/// Finds the entries of a directory that match the last part of `name`: by `dcli_wildcard` if that holds a "*", else
/// exactly. `step` is a `dcli_eSearch`. Gives a full path, or DCLI__NOFILE when there is no more. The process has one
/// such search, without a lock.
orv_tStatus dcli_search_file(const char* name, orv_tFileName& found_file, int step);

/// The same for subdirectories only. This search is independent of the one for files.
orv_tStatus dcli_search_directory(const char* name, orv_tFileName& found_file, int step);

/// Lists the names in `dir` that match `pattern`, cut to 39 characters. The caller frees `*filelist` with `free`. With
/// no match the status and `*filecnt` are 0, and there is no list. Any thread may call it.
orv_tStatus dcli_get_files(const char* dir, const char* pattern, orv_tString40** filelist, int* filecnt);

// When a file's contents, or its status, last changed, in whole seconds. DCLI__NOFILE if it cannot be examined.
orv_tStatus dcli_file_time(const char* filename, orv_tTime* time);
orv_tStatus dcli_file_ctime(const char* filename, orv_tTime* time);

/// Makes the directory of a specification. 1 if it did, else 0.
int dcli_create_directory(const char* path);

/// Removes the directory of a specification. 1 if it did, else 0. With `force` it goes with all that it holds, symbolic
/// links not being followed, and the result is 1 unless it is still there.
int dcli_delete_directory(const char* path, int force);

/// Renames `fname` to fname.1, after that to fname.2, and so on up to fname.10.
void dcli_save_file_versions(const char* fname);
