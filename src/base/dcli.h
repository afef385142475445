// Lines of text: the tokenizer, the command interpreter and its symbols. File specifications are in base/files.h.
#pragma once

#include <cstddef>
#include <cstdio>

#include "base/types.h"

// Text. These keep no state, and any thread may call them.

/// Splits `string` into the `max_rows` rows of `max_cols` characters at `outstr`, and returns the number of tokens.
/// What does not fit is dropped.
///
/// A character of `parse_char` ends a token; a run of them counts once, except for commas. A character of
/// `inc_parse_char` is the first of a new token. Neither counts between double quotes, which are kept in the token only
/// with `keep_quota`; a backslash makes a double quote an ordinary character. A trailing separator is followed by an
/// empty token, but a line that has nothing to store has no token at all.
int dcli_parse(const char* string, const char* parse_char, const char* inc_parse_char, char* outstr, int max_rows,
               int max_cols, int keep_quota);

/// Copies `str` to `out`, which may be `str`, in upper case except between double quotes.
orv_tStatus dcli_toupper(char* out, const char* str);

/// 0 if `name` matches, else 1. Case is ignored, and "*" stands for any run of characters.
int dcli_wildcard(const char* wildname, const char* name);

/// Reads a line, or its next `maxsize` - 1 characters, without the newline. 0 at the end of the file, else 1.
int dcli_read_line(char* line, int maxsize, std::FILE* file);

/// Prints `text` on standard output as a message of the severity whose letter is `s`.
void dcli_message(char s, const char* text);

// Commands. The qualifiers of the current command belong to the process and have no lock: one thread only.

/// One command of a table. An empty `command` ends the table.
struct dcli_tCmdTable {
  char command[20];
  orv_tStatus (*func)(void* userdata1, void* userdata2);

  /// First "dcli_arg1", "dcli_arg2" ... for the positional arguments, then the qualifiers, each with its leading "/".
  /// An empty one ends the list.
  char qualifier[60][40];
};

/// Runs a line such as `show object /name=Motor1 /full`, in which the verb and the qualifiers may be abbreviated, and
/// returns the status of the command's function. Otherwise DCLI__NOCOMMAND, DCLI__COM_NODEF, DCLI__COM_AMBIG,
/// DCLI__QUAL_NODEF, DCLI__QUAL_AMBIG, or DCLI__TOOLONG for more than 9 arguments and qualifiers. Each is cut to 799
/// characters.
orv_tStatus dcli_cli(const dcli_tCmdTable* command_table, const char* string, void* userdata1, void* userdata2);

/// The value of an argument or a qualifier of the current command, by its name in the table. A null `value` only asks
/// whether it was given. DCLI__QUAL_NOFOUND with an empty value, or DCLI__TOOLONG.
orv_tStatus dcli_get_qualifier(const char* qualifier, char* value, std::size_t size);

// Symbols: up to 500 named texts. The table belongs to the process and has no lock: one thread only. Case is ignored in
// keys. Every `key` and `value` that receives a text has room for `orv::kSymbolSize` bytes.

namespace orv {
inline constexpr std::size_t kSymbolSize = 400;
}

/// Sets a symbol to `first`, or with an `op` (one of + - * /) to `first op second`. If `first` is "++" or "--", steps
/// its value by one. DCLI__SYMDEFINED (odd) for a new key. The errors change nothing: DCLI__SYMTBLFULL,
/// DCLI__SYMNAMETOLONG, DCLI__SYMNOTFOUND, DCLI__SYMTYPE for an operand that is no number, DCLI__SYNTAX for what cannot
/// be computed.
orv_tStatus dcli_define_symbol(const char* key, const char* first, const char* op, const char* second);

// These give DCLI__NOSYMBOL if there is none.
orv_tStatus dcli_get_symbol(const char* key, char* value);
orv_tStatus dcli_get_symbol_cmd(const char* key, char* value);  ///< `key` may be abbreviated: DCLI__SYMBOL_AMBIG.
orv_tStatus dcli_get_symbol_by_index(int index, char* key, char* value);

/// Copies `command` with the value of each 'symbol' in its place; #' stands for a plain quote. DCLI__STRLONG if the
/// result does not fit in `newsize` bytes.
orv_tStatus dcli_replace_symbol(const char* command, char* newcommand, int newsize);

/// Writes a `define` command for each symbol to a file. DCLI__NOFILE if it cannot be written.
orv_tStatus dcli_store_symbols(const char* filename);

// Whether `value` begins with such a number. It is no integer if it holds a ".", an "E" or an "e" anywhere.
orv_tBoolean dcli_symbol_to_int(int* int_value, const char* value);
orv_tBoolean dcli_symbol_to_float(float* float_value, const char* value);

// The program and its environment.

/// The value of the environment variable `dir` and a "/", or an empty text. Lasts until the thread's next call.
const char* dcli_orv_dir(const char* dir);

/// A number from 0 to 999998, drawn from the clock. Reseeds the C library's generator.
orv_tUInt32 dcli_random();

/// Replaces the process by the program `argv[0]` with "_" and `flavour` appended, taken from $orv_exe unless it has a
/// directory. Returns only if that cannot be started.
void dcli_execute_flavour_if_exists(char* const argv[], const char* flavour);

/// Tries the flavours "qt" and "gtk", in this order.
void dcli_execute_flavour(char* const argv[]);
