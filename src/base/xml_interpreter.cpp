// The receiver of the XML reader: its default callbacks and its two stacks.
#include <iterator>
#include <utility>

#include "base/xml.h"

namespace {

constexpr int kStop = 0;

/// Whether a stack of `count` entries has one `p` places below its top.
bool reaches(unsigned count, int p) { return p >= 0 && std::cmp_less(p, count); }

}  // namespace

int co_xml_interpreter::tag(const char* /*name*/) { return kStop; }
int co_xml_interpreter::metatag(const char* /*name*/) { return kStop; }
int co_xml_interpreter::tag_end(const char* /*name*/) { return kStop; }
int co_xml_interpreter::metatag_end(const char* /*name*/) { return kStop; }
int co_xml_interpreter::tag_value(const char* /*text*/) { return kStop; }
int co_xml_interpreter::tag_attribute(const char* /*name*/, const char* /*value*/) { return kStop; }

int co_xml_interpreter::tag_stack_push(unsigned id) {
  if (tag_stack_cnt >= std::size(tag_stack) - 1) return refuse("Tag stack overflow");

  tag_stack[tag_stack_cnt++] = id;
  return 1;
}

int co_xml_interpreter::tag_stack_pull(unsigned id) {
  if (tag_stack_cnt == 0 || tag_stack[tag_stack_cnt - 1] != id) return refuse("Tag stack mismatch");

  --tag_stack_cnt;
  return 1;
}

int co_xml_interpreter::object_stack_push(void* o, unsigned id) {
  if (object_stack_cnt >= std::size(object_stack) - 1) return refuse("Object stack overflow");

  object_stack[object_stack_cnt] = o;
  object_stack_id[object_stack_cnt++] = id;
  return 1;
}

int co_xml_interpreter::object_stack_pull(unsigned id) {
  if (object_stack_cnt == 0 || object_stack_id[object_stack_cnt - 1] != id) return refuse("Object stack pull mismatch");

  --object_stack_cnt;
  return 1;
}

unsigned co_xml_interpreter::get_tag_stack(int p) const {
  return reaches(tag_stack_cnt, p) ? tag_stack[tag_stack_cnt - 1 - p] : 0;
}

void* co_xml_interpreter::get_object_stack(int p, unsigned id) const {
  if (!reaches(object_stack_cnt, p)) return nullptr;

  const unsigned entry = object_stack_cnt - 1 - p;
  return object_stack_id[entry] == id ? object_stack[entry] : nullptr;
}

int co_xml_interpreter::refuse(const char* message) const {
  if (parser != nullptr) parser->error_message_line(message);
  return 0;
}
