// An event-driven reader for the XML of device files. It takes double-quoted values only, and knows no entities, CDATA
// sections or document type declarations.
#pragma once

#include <cstddef>
#include <fstream>
#include <string_view>

#include "base/types.h"

class co_xml_parser;

/// Receives what the reader finds, and offers two stacks on which to build a tree from it.
class co_xml_interpreter {
 public:
  virtual ~co_xml_interpreter() = default;

  // An odd result lets the reader go on; an even one ends the read with that status. So does every callback that is not
  // overridden. The texts last for the call.
  virtual int tag(const char* name);
  virtual int metatag(const char* name);      ///< A processing instruction.
  virtual int tag_end(const char* name);      ///< An end tag, or the end of an empty-element tag.
  virtual int metatag_end(const char* name);  ///< Not called for an instruction that closes right after its name.
  virtual int tag_value(const char* text);    ///< With its white space. Only for an element that has no attributes.
  virtual int tag_attribute(const char* name, const char* value);

  // These give 1, or print the reader's error line and give 0: the stack is full, or its top is not `id`.
  int tag_stack_push(unsigned id);
  int tag_stack_pull(unsigned id);
  int object_stack_push(void* o, unsigned id);
  int object_stack_pull(unsigned id);

  /// The identity `p` places below the top, or 0.
  unsigned get_tag_stack(int p = 0) const;

  /// The object on top, or `p` places below it, if it was pushed with `id`; else null.
  void* get_object_stack(unsigned id) const { return get_object_stack(0, id); }
  void* get_object_stack(int p, unsigned id) const;

  co_xml_parser* parser = nullptr;  ///< Set by the reader's constructor.

  // The last entry of each stack is never used.
  unsigned tag_stack[100]{};
  unsigned tag_stack_cnt = 0;
  void* object_stack[2048]{};
  unsigned object_stack_id[2048]{};
  unsigned object_stack_cnt = 0;

 private:
  int refuse(const char* message) const;
};

/// Where in the markup the reader is: the bits of its state.
enum xml_eState : unsigned {
  xml_eState_Init = 1U << 0,  ///< Always set.
  xml_eState_Tag = 1U << 1,
  xml_eState_MetaTag = 1U << 2,
  xml_eState_TagNameFound = 1U << 3,  ///< The tag's name has begun,
  xml_eState_TagName = 1U << 4,       ///< and has not ended.
  xml_eState_Attribute = 1U << 5,
  xml_eState_AttributeName = 1U << 6,
  xml_eState_AttributeNameFound = 1U << 7,
  xml_eState_AttributeValue = 1U << 8,
  xml_eState_AttributeValueFound = 1U << 9,
  xml_eState_TagValue = 1U << 10,       ///< In the text after a start tag without attributes,
  xml_eState_TagValueFound = 1U << 11,  ///< which holds more than white space.
  xml_eState_EndTag = 1U << 12,
};

/// Reads one file, once.
class co_xml_parser {
 public:
  /// `receiver` must outlive the reader.
  explicit co_xml_parser(co_xml_interpreter* receiver);
  co_xml_parser(const co_xml_parser&) = delete;
  co_xml_parser& operator=(const co_xml_parser&) = delete;

  /// DCLI__SUCCESS, DCLI__NOFILE, DCLI__SYNTAX for a file that ends inside a tag, or the even status of a callback.
  /// Names and texts beyond 255 characters and values beyond 4095 are cut, with an error line, and the read goes on.
  int read(const char* filename);

  /// Moves on by one character. False at the end of the file.
  bool next_token();

  // These print on standard output, the first with the line and column. `format` takes `value` as its one "%s".
  void error_message_line(const char* msg) const;
  static void error_message(const char* format, const char* value);

  static bool is_space(char character);

  /// Writes bytes as 0x01,0xab, which takes five characters for each. 1, or 0 if only some fit in `strsize`.
  static int data_to_ostring(const unsigned char* data, int size, char* str, int strsize);

  /// Reads up to `size` such values, hexadecimal or decimal, into `size` zeroed bytes at `*data`, which the caller
  /// frees with `free`. Their number goes to `*rsize` unless that is null. 1, or 0 with no bytes if they cannot be
  /// allocated.
  static int ostring_to_data(unsigned char** data, const char* str, int size, int* rsize);

 private:
  /// A name or a text as it is collected.
  template <std::size_t Size>
  class Text {
   public:
    /// False if it is full.
    bool append(char character) {
      if (length_ == Size - 1) return false;
      characters_[length_++] = character;
      return true;
    }
    void clear() { length_ = 0; }
    const char* c_str() {
      characters_[length_] = '\0';
      return characters_;
    }

   private:
    char characters_[Size]{};
    std::size_t length_ = 0;
  };

  using NameCallback = int (co_xml_interpreter::*)(const char*);

  // Each of these treats the current character, and gives the status of the callbacks it makes.
  int read_character();
  int read_outside_markup();
  int read_instruction();
  int read_start_tag();
  int read_end_tag();
  int read_text();
  int read_name(NameCallback on_complete);
  int read_attribute();
  int read_attribute_value();

  bool in(unsigned bits) const { return (state & bits) != 0; }
  bool accept(std::string_view markup);
  void begin_tag(xml_eState kind);
  void finish_tag();
  void append_to_name();
  void append_to_attribute_name();
  void append_to_attribute_value();

  co_xml_interpreter* interpreter;
  std::ifstream fp;
  bool first_token = true;
  unsigned state = xml_eState_Init;
  int line_cnt = 1;
  int char_cnt = 0;
  bool in_comment = false;

  // The current character and the two that follow, and whether each exists.
  char c = 0, c_f = 0, c_ff = 0;
  bool c_sts = false, c_f_sts = false, c_ff_sts = true;

  Text<256> current_tag;
  Text<256> current_attribute_name;
  Text<4096> current_attribute_value;
  Text<256> current_tag_value;
  bool suppress_msg = false;  ///< That the current value is cut has been said.
};
