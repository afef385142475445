// Objects as text files.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "access/gdh.h"
#include "access/lookup.h"
#include "base/dcli.h"
#include "base/files.h"
#include "base/str.h"

using namespace orv;

namespace {

constexpr std::size_t kTextSize = 512;    ///< Holds the text of any value but a longer string.
constexpr std::size_t kWidestValue = 32;  ///< Of the types with a fixed size.
constexpr char kBlanks[] = " \t";

constexpr bool is_quoted(orv_eType type) {
  return type == orv_eType_Objid || type == orv_eType_String || type == orv_eType_Text || type == orv_eType_AttrRef ||
         type == orv_eType_ClassId || type == orv_eType_TypeId || type == orv_eType_CastId;
}

orv_tStatus get_object_class(const orv_sAttrRef* aref, orv_tCid* cid) {
  const orv_tStatus sts = gdh_GetAttrRefTid(aref, cid);
  return ok(sts) && is_type(*cid) ? GDH__NOOBJECT : sts;
}

// Writing.

/// One element of an attribute.
struct Element {
  const orv_sParam& definition;
  std::string name;  ///< Within the dumped object, with a leading dot.
  orv_sAttrRef aref;
  const char* data;  ///< In the copy of the body; null if the copy ends before the element does.
  std::size_t size;
};

constexpr bool is_dumped(orv_mAdef flags) {
  constexpr orv_mAdef kProcessAddress = orv_mAdef_pointer | orv_mAdef_privatepointer;
  return !(flags & orv_mAdef_rtvirtual) && (flags & kProcessAddress) != kProcessAddress;
}

/// Copies an element's value to `value`. For a pointer attribute the body holds only a reference to it.
bool get_value(const Element& element, char* value) {
  if (element.definition.Info.Flags & orv_mAdef_pointer)
    return ok(gdh_GetObjectInfoAttrref(&element.aref, value, element.size));
  if (element.data == nullptr) return false;

  std::copy_n(element.data, element.size, value);
  return true;
}

void write_line(std::FILE* file, const Element& element) {
  const orv_eType type = element.definition.Info.Type;
  const char* name = element.name.c_str() + (element.name.starts_with('.') ? 1 : 0);

  // The zeroes behind the value end a string that fills its element.
  std::vector<char> value(element.size + kWidestValue);
  std::vector<char> text(std::max(kTextSize, element.size + 1));
  int length = 0;
  if (get_value(element, value.data()) && ok(gdh_AttrValueToString(type, element.definition.TypeRef, value.data(),
                                                                   text.data(), text.size(), &length, nullptr))) {
    std::fprintf(file, is_quoted(type) ? "%s \"%s\"\n" : "%s %s\n", name, text.data());
  } else {
    std::fprintf(file, "# %s Value could not be converted\n", name);
  }
}

/// Writes the attributes of one body, and remembers the first of its attribute objects that came out incomplete.
class BodyWriter {
 public:
  BodyWriter(std::FILE* file, const void* body, const char* prefix, const orv_sAttrRef& aref)
      : file_(file), body_(static_cast<const char*>(body)), prefix_(prefix), aref_(aref) {}

  orv_tStatus write(std::span<const gdh_sAttrDef> attributes) {
    for (const gdh_sAttrDef& attribute : attributes) {
      if (!is_dumped(attribute.attr->Param.Info.Flags)) continue;
      if (const orv_tStatus sts = write_attribute(attribute); failed(sts)) return sts;
    }
    return nested_sts_;
  }

 private:
  orv_tStatus write_attribute(const gdh_sAttrDef& attribute) {
    const orv_sParam& definition = attribute.attr->Param;
    const bool is_array = (definition.Info.Flags & orv_mAdef_array) != 0;
    const std::size_t count = is_array ? definition.Info.Elements : 1;

    for (std::size_t index = 0; index < count; ++index) {
      std::string name = attribute.attrName;
      if (is_array) name.append("[").append(std::to_string(index)).append("]");

      orv_sAttrRef aref;
      if (const orv_tStatus sts = gdh_ArefANameToAref(&aref_, name.c_str(), &aref); failed(sts)) return sts;

      const std::size_t size = definition.Info.Size / count;
      write_element(
          {definition, prefix_ + "." + name, aref, data_at(definition.Info.Offset + index * size, size), size});
    }
    return GDH__SUCCESS;
  }

  void write_element(const Element& element) {
    const orv_sParInfo& info = element.definition.Info;
    if (!db::is_of_class_type(info.Flags, info.Type) || element.data == nullptr) return write_line(file_, element);

    const orv_tStatus sts = gdh_FWriteObjectR(file_, element.data, element.name.c_str(), &element.aref, info.Type);
    if (ok(nested_sts_)) nested_sts_ = sts;
  }

  /// A reference may cover less than its class, and the copy of the body is no longer than the reference.
  const char* data_at(std::size_t offset, std::size_t size) const {
    return aref_.Size == 0 || offset + size <= aref_.Size ? body_ + offset : nullptr;
  }

  std::FILE* file_;
  const char* body_;
  std::string prefix_;
  orv_sAttrRef aref_;
  orv_tStatus nested_sts_ = GDH__SUCCESS;
};

orv_tStatus complete_size(orv_sAttrRef* aref) {
  if (aref->Size != 0) return GDH__SUCCESS;
  if (!(aref->Flags & orv_mAttrRef_Object)) return GDH__BADARG;

  // The body that is dumped for an alias or a mount object is that of the object it stands for.
  const db::ScopeLock lock;
  orv_tStatus sts = GDH__SUCCESS;
  const gdb_sObject* object = access::find_object(&sts, aref->Objid, vol_mTrans_all);
  if (object == nullptr) return sts;

  aref->Size = object->g.size;
  return aref->Size != 0 ? sts : GDH__BADOBJTYPE;
}

orv_tStatus write_file(const char* filename, const void* body, const orv_sAttrRef* aref, orv_tCid cid) {
  orv_tFileName path;
  dcli_translate_filename(path, filename);
  std::FILE* file = std::fopen(path, "we");
  if (file == nullptr) return GDH__FILE;

  const orv_tStatus sts = gdh_FWriteObjectR(file, body, "", aref, cid);
  const bool written = std::ferror(file) == 0;
  const bool closed = std::fclose(file) == 0;
  return failed(sts) || (written && closed) ? sts : GDH__FILE;
}

// Reading.

/// A line that has a name and a value.
struct Assignment {
  std::string name;
  std::string word;  ///< The one token after the name, with its quotes.
  std::string rest;  ///< All that follows the name.
};

std::optional<Assignment> parse_line(std::string line) {
  str_trim(line.data(), line.c_str());
  line.resize(std::strlen(line.c_str()));
  const std::size_t value_start = line.find_first_not_of(kBlanks, line.find_first_of(kBlanks));
  if (line.starts_with('#') || value_start == std::string::npos) return std::nullopt;

  const std::size_t columns = line.size() + 2;
  std::vector<char> tokens(2 * columns);
  if (dcli_parse(line.c_str(), kBlanks, "", tokens.data(), 2, columns, true) != 2) return std::nullopt;
  return Assignment{&tokens[0], &tokens[columns], line.substr(value_start)};
}

std::string value_text(const Assignment& assignment, orv_eType type) {
  // These two hold a blank, yet are written without quotes.
  if (type == orv_eType_Time || type == orv_eType_DeltaTime) return assignment.rest;

  const std::string& word = assignment.word;
  const bool in_quotes = word.size() >= 2 && word.front() == '"' && word.back() == '"';
  return is_quoted(type) && in_quotes ? word.substr(1, word.size() - 2) : word;
}

orv_tStatus assign(const orv_sAttrRef* object, const Assignment& assignment) {
  orv_sAttrRef aref;
  orv_tStatus sts = gdh_ArefANameToAref(object, assignment.name.c_str(), &aref);
  if (failed(sts)) return sts;

  orv_tTid tid = orv_cNTid;
  orv_tUInt32 size = 0;
  orv_tUInt32 elements = 0;
  sts = gdh_GetAttributeCharAttrref(&aref, &tid, &size, nullptr, &elements);
  if (failed(sts)) return sts;

  // An array named without index means its first element.
  std::vector<char> value(size / std::max(elements, 1U));
  const auto type = static_cast<orv_eType>(tid);
  sts = gdh_AttrStringToValue(type, value_text(assignment, type).c_str(), value.data(), value.size(), value.size());
  return ok(sts) ? gdh_SetObjectInfoAttrref(&aref, value.data(), value.size()) : sts;
}

}  // namespace

orv_tStatus gdh_FWriteObjectR(std::FILE* fp, const void* ap, const char* aname, const orv_sAttrRef* arp,
                              orv_tCid cid) try {
  gdh_sAttrDef* attributes = nullptr;
  int count = 0;
  if (const orv_tStatus sts = gdh_GetObjectBodyDef(cid, &attributes, &count, arp->Objid); failed(sts)) return sts;

  const std::unique_ptr<void, void (*)(void*)> owner(attributes, std::free);
  return BodyWriter(fp, ap, aname, *arp).write({attributes, attributes + count});
} catch (const std::bad_alloc&) {
  return GDH__INSVIRMEM;
}

orv_tStatus gdh_FWriteObject(const char* filename, orv_sAttrRef* arp) try {
  if (filename == nullptr) return GDH__BADARG;

  orv_tCid cid = orv_cNCid;
  orv_tStatus sts = get_object_class(arp, &cid);
  if (ok(sts)) sts = complete_size(arp);
  if (failed(sts)) return sts;

  std::vector<char> body(arp->Size);
  sts = gdh_GetObjectInfoAttrref(arp, body.data(), arp->Size);
  return ok(sts) ? write_file(filename, body.data(), arp, cid) : sts;
} catch (const std::bad_alloc&) {
  return GDH__INSVIRMEM;
}

orv_tStatus gdh_FReadObject(const char* filename, const orv_sAttrRef* arp) try {
  if (filename == nullptr) return GDH__BADARG;

  // Only an object that is local and writable has an address.
  orv_tCid cid = orv_cNCid;
  void* address = nullptr;
  orv_tStatus sts = get_object_class(arp, &cid);
  if (ok(sts)) sts = gdh_AttrRefToPointer(arp, &address);
  if (failed(sts)) return sts;

  orv_tFileName path;
  dcli_translate_filename(path, filename);
  std::ifstream file(path);
  if (!file) return GDH__FILE;

  for (std::string line; std::getline(file, line);)
    if (const std::optional<Assignment> assignment = parse_line(line)) sts = assign(arp, *assignment);
  return file.bad() ? GDH__FILE : sts;
} catch (const std::bad_alloc&) {
  return GDH__INSVIRMEM;
}
