// The XML reader's walk through a file, and the octet strings that such files hold.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/codes.h"
#include "base/status.h"
#include "base/str.h"
#include "base/text.h"
#include "base/xml.h"

namespace {

constexpr int kGoOn = 1;

constexpr unsigned kMarkupBits = xml_eState_Tag | xml_eState_MetaTag | xml_eState_EndTag;
constexpr unsigned kNameBits = xml_eState_TagName | xml_eState_TagNameFound;
constexpr unsigned kAttributeNameBits = xml_eState_Attribute | xml_eState_AttributeName | xml_eState_AttributeNameFound;
constexpr unsigned kAttributeValueBits = xml_eState_AttributeValue | xml_eState_AttributeValueFound;

constexpr char kSyntaxError[] = "Syntax error";
constexpr char kBufferTooSmall[] = "Buffer to small";

/// The low byte of an item of an octet string. False, and 0, if it is no number.
bool scan_octet(std::string item, unsigned char& octet) {
  constexpr std::string_view kHexPrefix = "0x";
  str_trim(item.data(), item.c_str());
  const bool is_hex = item.starts_with(kHexPrefix);
  const char* const digits = item.c_str() + (is_hex ? kHexPrefix.size() : 0);

  char* end = nullptr;
  octet = static_cast<unsigned char>(std::strtoul(digits, &end, is_hex ? 16 : 10));
  return end != digits;
}

const char* next_item(const char* item) {
  const char* const comma = std::strchr(item, ',');
  return comma != nullptr ? comma + 1 : nullptr;
}

}  // namespace

co_xml_parser::co_xml_parser(co_xml_interpreter* receiver) : interpreter(receiver) { interpreter->parser = this; }

int co_xml_parser::read(const char* filename) {
  fp.open(filename);
  if (!fp.is_open()) return DCLI__NOFILE;

  int sts = kGoOn;
  while (orv::ok(sts) && next_token()) sts = read_character();

  const bool is_unreadable = fp.bad();
  fp.close();
  if (orv::failed(sts)) return sts;
  if (is_unreadable) return DCLI__NOFILE;
  if (!in(kMarkupBits)) return DCLI__SUCCESS;

  error_message_line(kSyntaxError);
  return DCLI__SYNTAX;
}

bool co_xml_parser::next_token() {
  const auto shift = [this] {
    c = c_f;
    c_sts = c_f_sts;
    c_f = c_ff;
    c_f_sts = c_ff_sts;
    c_ff_sts = c_ff_sts && fp.get(c_ff);
  };

  if (first_token) {
    first_token = false;
    shift();
    shift();
  }
  shift();
  if (!c_sts) return false;

  if (c == '\n') {
    ++line_cnt;
    char_cnt = 0;
  }
  ++char_cnt;
  return true;
}

/// If the two or three characters of `markup` begin at the current one, moves on to their last.
bool co_xml_parser::accept(std::string_view markup) {
  const char window[] = {c, c_f, c_ff};
  const std::size_t available = c_ff_sts ? 3 : c_f_sts ? 2 : 1;
  if (!std::string_view(window, available).starts_with(markup)) return false;

  for (std::size_t i = 1; i < markup.size(); ++i) next_token();
  return true;
}

int co_xml_parser::read_character() {
  if (in_comment) {
    in_comment = !accept("-->");
  } else if (!in(kMarkupBits)) {
    in_comment = accept("<!-");
    if (!in_comment) return in(xml_eState_TagValue) ? read_text() : read_outside_markup();
  } else if (in(xml_eState_TagNameFound)) {
    if (in(xml_eState_MetaTag)) return read_instruction();
    return in(xml_eState_Tag) ? read_start_tag() : read_end_tag();
  } else if (!is_space(c)) {
    state |= kNameBits;
    append_to_name();
  }
  return kGoOn;
}

int co_xml_parser::read_outside_markup() {
  if (accept("<?")) {
    begin_tag(xml_eState_MetaTag);
  } else if (accept("</")) {
    begin_tag(xml_eState_EndTag);
  } else if (c == '<') {
    begin_tag(xml_eState_Tag);
  }
  return kGoOn;
}

int co_xml_parser::read_text() {
  const bool has_text = in(xml_eState_TagValueFound);
  if (accept("</")) {
    begin_tag(xml_eState_EndTag);
    return has_text ? interpreter->tag_value(current_tag_value.c_str()) : kGoOn;
  }
  if (c == '<' && !has_text) {
    begin_tag(xml_eState_Tag);
    return kGoOn;
  }

  if (!is_space(c)) state |= xml_eState_TagValueFound;
  if (!current_tag_value.append(c)) error_message_line(kBufferTooSmall);
  return kGoOn;
}

int co_xml_parser::read_instruction() {
  const bool is_in_name = in(xml_eState_TagName);
  if (accept("?>")) {
    finish_tag();
    return is_in_name ? interpreter->metatag(current_tag.c_str()) : interpreter->metatag_end(current_tag.c_str());
  }
  return is_in_name ? read_name(&co_xml_interpreter::metatag) : read_attribute();
}

int co_xml_parser::read_start_tag() {
  if (in(xml_eState_AttributeValue)) return read_attribute_value();

  const bool is_in_name = in(xml_eState_TagName);
  const bool is_empty_element = accept("/>");
  if (c != '>') return is_in_name ? read_name(&co_xml_interpreter::tag) : read_attribute();

  finish_tag();
  if (is_in_name && !is_empty_element) {
    state |= xml_eState_TagValue;
    current_tag_value.clear();
  }

  const int sts = is_in_name ? interpreter->tag(current_tag.c_str()) : kGoOn;
  return orv::ok(sts) && is_empty_element ? interpreter->tag_end(current_tag.c_str()) : sts;
}

int co_xml_parser::read_end_tag() {
  const bool is_in_name = in(xml_eState_TagName);
  if (c != '>') return is_in_name ? read_name(&co_xml_interpreter::tag_end) : kGoOn;

  finish_tag();
  return is_in_name ? interpreter->tag_end(current_tag.c_str()) : kGoOn;
}

int co_xml_parser::read_name(NameCallback on_complete) {
  if (!is_space(c)) {
    append_to_name();
    return kGoOn;
  }

  state &= ~xml_eState_TagName;
  return (interpreter->*on_complete)(current_tag.c_str());
}

int co_xml_parser::read_attribute() {
  if (in(xml_eState_AttributeValue)) return read_attribute_value();
  if (is_space(c)) return kGoOn;

  if (!in(xml_eState_Attribute)) {
    state |= kAttributeNameBits;
    current_attribute_name.clear();
    append_to_attribute_name();
  } else if (in(xml_eState_AttributeName) && c == '=') {
    state &= ~xml_eState_AttributeName;
  } else if (in(xml_eState_AttributeName)) {
    append_to_attribute_name();
  } else if (c == '"') {
    state |= kAttributeValueBits;
    current_attribute_value.clear();
    suppress_msg = false;
  }
  return kGoOn;
}

int co_xml_parser::read_attribute_value() {
  if (accept("\\\"") || c != '"') {
    append_to_attribute_value();
    return kGoOn;
  }

  state &= ~(kAttributeNameBits | kAttributeValueBits);
  return interpreter->tag_attribute(current_attribute_name.c_str(), current_attribute_value.c_str());
}

void co_xml_parser::begin_tag(xml_eState kind) {
  state = xml_eState_Init | kind;
  current_tag.clear();
}

void co_xml_parser::finish_tag() {
  if (in(xml_eState_AttributeName | xml_eState_AttributeValue)) error_message_line(kSyntaxError);
  state = xml_eState_Init;
}

void co_xml_parser::append_to_name() {
  if (!current_tag.append(c)) error_message_line(kBufferTooSmall);
}

void co_xml_parser::append_to_attribute_name() {
  if (current_attribute_name.append(c)) return;
  error_message_line(in(xml_eState_MetaTag) ? kBufferTooSmall : "Buffer size to small");
}

void co_xml_parser::append_to_attribute_value() {
  if (current_attribute_value.append(c) || suppress_msg) return;

  suppress_msg = in(xml_eState_Tag);
  error_message_line(in(xml_eState_MetaTag) ? kBufferTooSmall : "Buffer size to small, value cut off");
}

void co_xml_parser::error_message_line(const char* msg) const {
  std::printf("** XML-parser error, %s, line %d, %d\n", msg, line_cnt, char_cnt);
}

void co_xml_parser::error_message(const char* format, const char* value) {
  std::printf("** XML-parser error, ");
  std::printf(format, value);
  std::printf("\n");
}

bool co_xml_parser::is_space(char character) {
  return character == ' ' || character == '\t' || character == '\r' || character == '\n';
}

int co_xml_parser::data_to_ostring(const unsigned char* data, int size, char* str, int strsize) {
  std::span<char> rest(str, std::max(strsize, 0));
  orv::copy_text(rest, "");

  for (int i = 0; i < size; ++i) {
    orv_tString8 item;
    orv::format_text(item, i < size - 1 ? "0x%02hhx," : "0x%02hhx", data[i]);
    const std::size_t length = std::strlen(item);
    if (length >= rest.size()) return 0;

    orv::copy_text(rest, item);
    rest = rest.subspan(length);
  }
  return 1;
}

int co_xml_parser::ostring_to_data(unsigned char** data, const char* str, int size, int* rsize) {
  if (rsize != nullptr) *rsize = 0;
  *data = size < 0 ? nullptr : static_cast<unsigned char*>(std::calloc(std::max(size, 1), 1));
  if (*data == nullptr) return 0;

  int count = 0;
  for (const char* item = str; *str != '\0' && item != nullptr; item = next_item(item)) {
    if (count == size) {
      std::printf("** Size error");
      break;
    }
    if (!scan_octet({item, std::strcspn(item, ",")}, (*data)[count++]))
      error_message("Syntax error in octet string, %s", str);
  }

  if (rsize != nullptr) *rsize = count;
  return 1;
}
