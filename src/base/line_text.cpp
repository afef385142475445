// Reading, splitting and matching lines of text.
#include <string>

#include "base/codes.h"
#include "base/dcli.h"
#include "base/out_of_memory.h"
#include "base/str.h"
#include "base/text.h"

using namespace orv;

namespace {

/// The caller's rows, filled one character at a time.
class TokenRows {
 public:
  TokenRows(char* rows, int max_rows, int max_cols) : row_(rows), max_rows_(max_rows), max_cols_(max_cols) {
    *row_ = '\0';
  }

  void append(char character) {
    has_characters_ = true;
    is_open_ = true;
    if (length_ == max_cols_ - 1) return;

    row_[length_++] = character;
    row_[length_] = '\0';
  }

  /// Begins the next token. False if there is no row for it.
  bool next_row() {
    if (used_ == max_rows_) return false;

    ++used_;
    row_ += max_cols_;
    *row_ = '\0';
    length_ = 0;
    is_open_ = false;
    return true;
  }

  /// Whether the current token has a character.
  bool is_open() const { return is_open_; }

  int count() const { return has_characters_ ? used_ : 0; }

 private:
  char* row_;
  int max_rows_;
  int max_cols_;
  int used_ = 1;
  int length_ = 0;
  bool is_open_ = false;
  bool has_characters_ = false;
};

bool is_among(char character, const char* characters) { return std::strchr(characters, character) != nullptr; }

/// Of the accented letters, only the Swedish ones are raised in a command.
char command_capital(char character) {
  const bool is_ascii = static_cast<unsigned char>(character) < 0x80;
  return is_ascii || is_among(character, "\xE4\xE5\xF6") ? to_upper(character) : character;
}

std::string in_upper_case(std::string text) {
  str_ToUpper(text.data(), nullptr);
  return text;
}

bool matches(std::string_view pattern, std::string_view name) {
  std::size_t star = pattern.find('*');
  if (star == std::string_view::npos) return name == pattern;
  if (!name.starts_with(pattern.substr(0, star))) return false;
  name.remove_prefix(star);

  while (true) {
    pattern.remove_prefix(star + 1);
    star = pattern.find('*');
    if (star == std::string_view::npos) return name.ends_with(pattern);

    const std::size_t found = name.find(pattern.substr(0, star));
    if (found == std::string_view::npos) return false;
    name.remove_prefix(found + star);
  }
}

}  // namespace

int dcli_parse(const char* string, const char* parse_char, const char* inc_parse_char, char* outstr, int max_rows,
               int max_cols, int keep_quota) {
  if (max_rows < 1 || max_cols < 1) return 0;

  TokenRows tokens(outstr, max_rows, max_cols);
  bool is_quoted = false;
  bool had_quotes = false;  // They make a token even if there is nothing between them.

  for (const char* next = string; *next != '\0'; ++next) {
    if (next[0] == '\\' && next[1] == '"') {
      tokens.append(*++next);
    } else if (*next == '"') {
      is_quoted = !is_quoted;
      had_quotes = true;
      if (keep_quota != 0) tokens.append('"');
    } else if (!is_quoted && is_among(*next, parse_char)) {
      if ((tokens.is_open() || had_quotes || *next == ',') && !tokens.next_row()) return max_rows;
      had_quotes = false;
    } else {
      const bool starts_token = !is_quoted && is_among(*next, inc_parse_char);
      if (starts_token && tokens.is_open() && !tokens.next_row()) return max_rows;
      tokens.append(*next);
    }
  }
  return tokens.count();
}

orv_tStatus dcli_toupper(char* out, const char* str) {
  bool is_quoted = false;
  for (char previous = '\0'; *str != '\0'; ++str, ++out) {
    if (*str == '"' && previous != '\\') is_quoted = !is_quoted;
    previous = *str;
    *out = is_quoted ? *str : command_capital(*str);
  }
  *out = '\0';
  return DCLI__SUCCESS;
}

int dcli_wildcard(const char* wildname, const char* name) {
  return unless_out_of_memory([&] { return matches(in_upper_case(wildname), in_upper_case(name)) ? 0 : 1; }, 1);
}

int dcli_read_line(char* line, int maxsize, std::FILE* file) {
  if (std::fgets(line, maxsize, file) == nullptr) return 0;

  line[std::strcspn(line, "\n")] = '\0';
  return 1;
}

void dcli_message(char s, const char* text) { std::printf("%%DCLI-%c-MSG, %s\n", s, text); }
