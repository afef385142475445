// The command interpreter: from a line to the function of its verb, with its qualifiers.
#include <algorithm>
#include <string>
#include <vector>

#include "base/codes.h"
#include "base/dcli.h"
#include "base/out_of_memory.h"
#include "base/status.h"
#include "base/str.h"
#include "base/text.h"

using namespace orv;

namespace {

constexpr int kMaxTokens = 20;
constexpr std::size_t kMaxQualifiers = 9;

// What a quoted "/" and a quoted "=" are while the line is being split.
constexpr char kQuotedSlash = 3;
constexpr char kQuotedEquals = 4;

struct Qualifier {
  std::string name;
  std::string value;
};

std::vector<Qualifier> current_qualifiers;

bool abbreviates(const std::string& part, const char* whole) {
  return str_NoCaseStrncmp(part.c_str(), whole, part.size()) == 0;
}

bool is_argument_name(const char* name) { return abbreviates("dcli_ar", name); }

/// Turns the blanks around the "=" at `position` into more of them, so that `/name = x` stays one token.
void join_around(std::string& line, std::size_t position) {
  for (std::size_t i = position; i > 0 && line[i - 1] == ' '; --i) line[i - 1] = '=';
  for (std::size_t i = position + 1; line[i] == ' '; ++i) line[i] = '=';
}

std::string prepared_for_split(std::string line) {
  bool is_quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"' && (i == 0 || line[i - 1] != '\\')) is_quoted = !is_quoted;
    if (is_quoted && line[i] == '/') line[i] = kQuotedSlash;
    if (is_quoted && line[i] == '=') line[i] = kQuotedEquals;
    if (line[i] == '=') join_around(line, i);
  }
  return line;
}

std::string restored(std::string text) {
  std::ranges::replace(text, kQuotedSlash, '/');
  std::ranges::replace(text, kQuotedEquals, '=');
  return text;
}

/// Splits at the first "=". A run of them counts once.
Qualifier split_token(std::string token) {
  const auto repeats = std::ranges::unique(token, [](char a, char b) { return a == '=' && b == '='; });
  token.erase(repeats.begin(), repeats.end());

  const std::size_t equals = token.find('=');
  if (equals == std::string::npos) return {token, ""};
  return {token.substr(0, equals), token.substr(equals + 1)};
}

const dcli_tCmdTable* find_command(orv_tStatus* sts, const dcli_tCmdTable* table, const std::string& verb) {
  const dcli_tCmdTable* found = nullptr;
  int hits = 0;
  for (const dcli_tCmdTable* entry = table; entry->command[0] != '\0'; ++entry) {
    if (str_NoCaseStrcmp(verb.c_str(), entry->command) == 0) return entry;
    if (!abbreviates(verb, entry->command)) continue;

    found = entry;
    ++hits;
  }
  return hits == 1 ? found : report(sts, hits == 0 ? DCLI__COM_NODEF : DCLI__COM_AMBIG, nullptr);
}

std::vector<const char*> matching_qualifiers(const dcli_tCmdTable& command, const std::string& name) {
  std::vector<const char*> matches;
  if (name.empty()) return matches;

  for (const char* qualifier : command.qualifier) {
    if (*qualifier == '\0') break;

    // The argument "d" is a value, not short for "dcli_arg1".
    const bool must_be_whole = is_argument_name(qualifier);
    if (must_be_whole ? str_NoCaseStrcmp(name.c_str(), qualifier) == 0 : abbreviates(name, qualifier)) {
      matches.push_back(qualifier);
    }
  }
  return matches;
}

orv_tStatus store_qualifiers(const dcli_tCmdTable& command, std::span<const orv_tCmd> tokens) {
  int arguments = 0;
  for (const char* token : tokens) {
    if (current_qualifiers.size() == kMaxQualifiers) return DCLI__TOOLONG;

    const auto [name, value] = split_token(token);
    const std::vector<const char*> matches = matching_qualifiers(command, name);
    if (matches.size() > 1) return DCLI__QUAL_AMBIG;

    if (matches.size() == 1) {
      current_qualifiers.push_back({matches.front(), restored(value)});
    } else if (is_argument_name(command.qualifier[arguments])) {
      current_qualifiers.push_back({"dcli_arg" + std::to_string(++arguments), restored(name)});
    } else {
      return DCLI__QUAL_NODEF;
    }
  }
  return DCLI__SUCCESS;
}

/// Finds the command of `string` and stores its qualifiers; null, with `*sts`, if that fails.
const dcli_tCmdTable* take_command(orv_tStatus* sts, const dcli_tCmdTable* command_table, const char* string) {
  current_qualifiers.clear();

  orv_tCmd tokens[kMaxTokens];
  const int count = dcli_parse(prepared_for_split(string).c_str(), " ", "/", reinterpret_cast<char*>(tokens),
                               kMaxTokens, sizeof(orv_tCmd), false);
  if (count == 0) return report(sts, DCLI__NOCOMMAND, nullptr);

  const dcli_tCmdTable* const command = find_command(sts, command_table, tokens[0]);
  if (command == nullptr) return nullptr;

  *sts = store_qualifiers(*command, std::span(tokens).subspan(1, count - 1));
  return ok(*sts) ? command : nullptr;
}

}  // namespace

orv_tStatus dcli_cli(const dcli_tCmdTable* command_table, const char* string, void* userdata1, void* userdata2) {
  orv_tStatus sts = DCLI__SUCCESS;
  const dcli_tCmdTable* const command = unless_out_of_memory([&] { return take_command(&sts, command_table, string); },
                                                             [&] { return report(&sts, DCLI__NOMEMORY, nullptr); });
  return command != nullptr ? command->func(userdata1, userdata2) : sts;
}

orv_tStatus dcli_get_qualifier(const char* qualifier, char* value, std::size_t size) {
  const auto found = std::find_if(current_qualifiers.rbegin(), current_qualifiers.rend(), [=](const Qualifier& given) {
    return str_NoCaseStrcmp(given.name.c_str(), qualifier) == 0;
  });
  const bool is_given = found != current_qualifiers.rend();

  if (value != nullptr) {
    if (is_given && found->value.size() >= size) return DCLI__TOOLONG;
    copy_text({value, size}, is_given ? std::string_view(found->value) : std::string_view());
  }
  return is_given ? DCLI__SUCCESS : DCLI__QUAL_NOFOUND;
}
