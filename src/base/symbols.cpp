// The command interpreter's symbols: named texts that can be computed with and put into command lines.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

#include "base/codes.h"
#include "base/dcli.h"
#include "base/out_of_memory.h"
#include "base/status.h"
#include "base/str.h"
#include "base/text.h"

using namespace orv;

namespace {

constexpr std::size_t kMaxSymbols = 500;

using SymbolText = char[kSymbolSize];

struct Symbol {
  SymbolText key;
  SymbolText value;
};

Symbol dcli_t_symboltable[kMaxSymbols];
std::size_t symbol_count = 0;

std::span<Symbol> symbols() { return {dcli_t_symboltable, symbol_count}; }

Symbol* find_symbol(const char* key) {
  for (Symbol& symbol : symbols()) {
    if (str_NoCaseStrcmp(symbol.key, key) == 0) return &symbol;
  }
  return nullptr;
}

orv_tStatus give_value(const Symbol* symbol, char* value) {
  if (symbol == nullptr) return DCLI__NOSYMBOL;

  copy_text({value, kSymbolSize}, symbol->value);
  return DCLI__SUCCESS;
}

template <class Number>
std::optional<Number> calculate(Number first, std::string_view op, Number second) {
  if (op == "+") return first + second;
  if (op == "-") return first - second;
  if (op == "*") return first * second;
  if (op == "/" && second != 0) return first / second;
  return std::nullopt;
}

orv_tStatus combine(const char* first, std::string_view op, const char* second, SymbolText& value) {
  if (int a = 0, b = 0; dcli_symbol_to_int(&a, first) && dcli_symbol_to_int(&b, second)) {
    const std::optional result = calculate<orv_tInt64>(a, op, b);
    if (!result || !std::in_range<int>(*result)) return DCLI__SYNTAX;

    format_text(value, "%d", static_cast<int>(*result));
    return DCLI__SUCCESS;
  }

  if (float a = 0, b = 0; dcli_symbol_to_float(&a, first) && dcli_symbol_to_float(&b, second)) {
    const std::optional result = calculate(a, op, b);
    if (!result || !std::isfinite(*result)) return DCLI__SYNTAX;

    format_text(value, "%f", *result);
    return DCLI__SUCCESS;
  }
  return DCLI__SYMTYPE;
}

orv_tStatus evaluate(const Symbol* existing, const char* first, const char* op, const char* second, SymbolText& value) {
  if (const std::string_view step = first; step == "++" || step == "--") {
    return existing != nullptr ? combine(existing->value, step.substr(1), "1", value) : DCLI__SYMNOTFOUND;
  }
  if (op != nullptr) return second != nullptr ? combine(first, op, second, value) : DCLI__SYNTAX;

  str_StrncpyCutOff(value, first, sizeof value, false);
  return DCLI__SUCCESS;
}

/// Replaces the end of `line`, from `start`, by the value of the symbol that it names, or puts it back in its quotes.
void substitute(std::string& line, std::size_t start) {
  const std::string key = line.substr(start);
  const Symbol* const symbol = find_symbol(key.c_str());
  line.resize(start);
  line += symbol != nullptr ? symbol->value : '\'' + key + '\'';
}

std::string with_escaped_quotes(std::string_view value) {
  std::string escaped;
  for (const char character : value) {
    if (character == '"') escaped += '\\';
    escaped += character;
  }
  return escaped;
}

}  // namespace

orv_tStatus dcli_define_symbol(const char* key, const char* first, const char* op, const char* second) {
  if (symbol_count == kMaxSymbols) return DCLI__SYMTBLFULL;
  if (std::strlen(key) >= kSymbolSize) return DCLI__SYMNAMETOLONG;

  Symbol* const existing = find_symbol(key);
  SymbolText value;
  if (const orv_tStatus sts = evaluate(existing, first, op, second, value); failed(sts)) return sts;

  if (existing != nullptr) {
    copy_text(existing->value, value);
    return DCLI__SUCCESS;
  }

  Symbol& added = dcli_t_symboltable[symbol_count++];
  copy_text(added.key, key);
  copy_text(added.value, value);
  return DCLI__SYMDEFINED;
}

orv_tStatus dcli_get_symbol(const char* key, char* value) { return give_value(find_symbol(key), value); }

orv_tStatus dcli_get_symbol_cmd(const char* key, char* value) {
  const Symbol* found = nullptr;
  for (const Symbol& symbol : symbols()) {
    if (str_NoCaseStrcmp(symbol.key, key) == 0) return give_value(&symbol, value);
    if (str_NoCaseStrncmp(symbol.key, key, std::strlen(key)) != 0) continue;

    if (found != nullptr) return DCLI__SYMBOL_AMBIG;
    found = &symbol;
  }
  return give_value(found, value);
}

orv_tStatus dcli_get_symbol_by_index(int index, char* key, char* value) {
  if (index < 0 || std::cmp_greater_equal(index, symbol_count)) return DCLI__NOSYMBOL;

  copy_text({key, kSymbolSize}, dcli_t_symboltable[index].key);
  return give_value(&dcli_t_symboltable[index], value);
}

namespace {

orv_tStatus replace_symbols(const char* command, char* newcommand, int newsize) {
  constexpr std::size_t kNoKey = std::string::npos;
  std::string line;
  std::size_t key_start = kNoKey;

  for (const char* next = command; *next != '\0'; ++next) {
    if (next[0] == '#' && next[1] == '\'') {
      line += *++next;
    } else if (*next != '\'') {
      line += *next;
    } else if (key_start == kNoKey) {
      key_start = line.size();
    } else {
      substitute(line, std::exchange(key_start, kNoKey));
    }
  }
  if (std::cmp_greater_equal(line.size(), newsize)) return DCLI__STRLONG;

  str_Strcpy(newcommand, line.c_str());
  return DCLI__SUCCESS;
}

orv_tStatus store_symbols(const char* filename) {
  std::ofstream file(filename);
  for (const Symbol& symbol : symbols()) {
    file << "define " << symbol.key << " \"" << with_escaped_quotes(symbol.value) << "\"\n";
  }
  file.close();
  if (file.fail()) return DCLI__NOFILE;

  dcli_message('I', (std::string("Symbols stored in ") + filename).c_str());
  return DCLI__SUCCESS;
}

}  // namespace

orv_tStatus dcli_replace_symbol(const char* command, char* newcommand, int newsize) {
  return unless_out_of_memory([&] { return replace_symbols(command, newcommand, newsize); }, DCLI__NOMEMORY);
}

orv_tStatus dcli_store_symbols(const char* filename) {
  return unless_out_of_memory([&] { return store_symbols(filename); }, DCLI__NOMEMORY);
}

orv_tBoolean dcli_symbol_to_int(int* int_value, const char* value) {
  if (std::strpbrk(value, ".Ee") != nullptr) return false;

  char* end = nullptr;
  const long number = std::strtol(value, &end, 10);
  if (end == value || !std::in_range<int>(number)) return false;

  *int_value = static_cast<int>(number);
  return true;
}

orv_tBoolean dcli_symbol_to_float(float* float_value, const char* value) {
  char* end = nullptr;
  const float number = std::strtof(value, &end);

  // The C library finds numbers in "information" and "nanosecond".
  if (end == value || !std::isfinite(number)) return false;

  *float_value = number;
  return true;
}
