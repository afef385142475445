// Writing the names of objects and attributes.
#include "base/text.h"
#include "db/internal.h"
#include "db/vol.h"

using namespace orv;
using namespace orv::db;

namespace {

constexpr Module kModule{"rt_vol"};

/// Builds a text from its end, since a name is found by walking up from the object.
class BackwardText {
 public:
  explicit BackwardText(std::span<char> buffer) : buffer_(buffer), start_(buffer.size()) {}

  void prepend(std::string_view part) {
    fits_ = fits_ && part.size() < start_;
    if (!fits_) return;

    start_ -= part.size();
    part.copy(&buffer_[start_], part.size());
  }

  /// Moves the text to the front of the buffer. False if it did not fit.
  bool finish() { return fits_ && copy_text(buffer_, {buffer_.data() + start_, buffer_.size() - start_}); }

 private:
  std::span<char> buffer_;
  std::size_t start_;
  bool fits_ = true;
};

orv_tStatus write_object_name(std::span<char> buffer, const gdb_sObject& object, cdh_mName parts) {
  BackwardText text(buffer);

  const gdb_sObject* level = &object;
  while (!is_volume_object(*level)) {
    if (level == &object) {
      if (parts & cdh_mName_object) text.prepend(own_name(*level));
    } else if (parts & cdh_mName_path) {
      text.prepend("-");
      text.prepend(own_name(*level));
    }

    level = parent_of(*level);
    if (level == nullptr) return GDH__NOSUCHOBJ;
  }

  if (parts & cdh_mName_volume) {
    text.prepend(":");
    text.prepend(own_name(*level));
  }
  return text.finish() ? GDH__SUCCESS : GDH__NAMEBUF;
}

bool append_attribute_name(std::span<char> buffer, const mvol_sAttribute& attribute, cdh_mName parts) {
  const bool dotted = buffer.front() != '\0' || (parts & cdh_mName_separator);
  if (dotted && !append_text(buffer, ".")) return false;
  if (attribute.name_is_cut || !append_text(buffer, text_of(attribute.name))) return false;

  const bool indexed = attribute.idx != mvol_cNoIndex && (parts & cdh_mName_index);
  return !indexed || append_index(buffer, attribute.idx);
}

char* refuse(orv_tStatus* sts, orv_tStatus reason, std::span<char> buffer) {
  copy_text(buffer, "");
  return report(sts, reason, nullptr);
}

}  // namespace

bool orv::db::append_index(std::span<char> text, orv_tUInt32 index) {
  return format_text(text.subspan(text_of(text).size()), "[%d]", static_cast<int>(index));
}

char* vol_ObjectToName(orv_tStatus* sts, const gdb_sObject* op, cdh_mName nametype, char* buff, std::size_t size) {
  require_lock(kModule);

  const orv_tStatus result = write_object_name({buff, size}, *op, nametype);
  return ok(result) ? buff : refuse(sts, result, {buff, size});
}

char* vol_AttributeToName(orv_tStatus* sts, const mvol_sAttribute* ap, cdh_mName nametype, char* s, std::size_t size) {
  if (vol_ObjectToName(sts, ap->op, nametype, s, size) == nullptr) return nullptr;
  if (ap->aop == nullptr || !(nametype & cdh_mName_attribute)) return s;

  return append_attribute_name({s, size}, *ap, nametype) ? s : refuse(sts, GDH__NAMEBUF, {s, size});
}
