/*
 * Resolves the driver functions of an I/O class in two steps: the database gives a method name for
 * an action, and the tables linked into the executable give the function for that name. The name
 * is split at its first dash, the left part choosing a table row and the right part an entry in
 * it. The class checks and listings share the same mapping from kind to definition flag. Nothing
 * is kept between calls, so each lookup walks the database and the tables again.
 */
#include "io/methods.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "base/cdh.h"
#include "base/text.h"
#include "io/lookup.h"
#include "io/out_of_memory.h"

using namespace orv;

namespace {

constexpr int kMaxListedClasses = 200;

struct Kind {
  orv_mClassDef flag;
  const char* method_prefix;  ///< Between the name of a class and an action, it names a method object.
};

std::optional<Kind> kind_of(io_eType type) {
  switch (type) {
    case io_eType_Agent: return Kind{orv_mClassDef_IOAgent, "-IoMethods-IoAgent"};
    case io_eType_Rack: return Kind{orv_mClassDef_IORack, "-IoMethods-IoRack"};
    case io_eType_Card: return Kind{orv_mClassDef_IOCard, "-IoMethods-IoCard"};
    default: return std::nullopt;
  }
}

orv_tStatus read_definition(orv_tOid class_object, orv_sClassDef* definition) {
  const orv_sAttrRef aref = cdh_ObjidToAref(class_object);
  return gdh_GetObjectInfoAttrref(&aref, definition, sizeof *definition);
}

/// The `MethodName` that the class, or else its nearest superclass, has for an action; none if no class has.
orv_tStatus find_method_name(orv_tCid cid, io_eType type, const char* action, std::optional<std::string>* method_name) {
  do {
    std::string class_name;
    if (const orv_tStatus sts = io::full_name(cdh_ObjidToAref(cdh_ClassIdToObjid(cid)), &class_name); failed(sts)) {
      return sts;
    }
    const std::optional<Kind> kind = kind_of(type);
    if (!kind) return IO__NOMETHOD;

    orv_sMethod method{};
    // The name tried is the class name, the prefix and the action in one string, ending for a
    // card's Read in "-IoMethods-IoCardRead". A read that fails counts as "not defined here", and
    // the walk goes on with the superclass.
    if (ok(gdh_GetObjectInfo((class_name + kind->method_prefix + action).c_str(), &method, sizeof method))) {
      *method_name = text_of(method.MethodName);
      break;
    }
  } while (ok(gdh_GetSuperClass(cid, &cid, orv_cNOid)));
  // Running out of superclasses is a success with `method_name` still empty, which lets the caller
  // tell a missing action from a failed lookup.
  return IO__SUCCESS;
}

const orv_sClassBinding* find_row(std::string_view class_name) {
  // The user table is searched first; that order is what lets a project row hide the base row of
  // the same name.
  for (const orv_sClassBinding* table : {orv_gUser_IoUserClassMethods, orv_gBase_IoClassMethods}) {
    for (const orv_sClassBinding* row = table; row->ClassName[0] != '\0'; ++row) {
      if (text_of(row->ClassName) == class_name) return row;
    }
  }
  return nullptr;
}

/// Of several entries with that name, the last counts.
io_tMethod find_entry(const orv_sClassBinding& row, std::string_view name) {
  // Starts as "none", so a name that the row does not list gives an empty method rather than an
  // error.
  io_tMethod method;
  for (const orv_sMethodBinding* entry = row.Methods; entry->MethodName[0] != '\0'; ++entry) {
    if (text_of(entry->MethodName) == name) method = entry->Method;
  }
  return method;
}

void print_table(const orv_sClassBinding* table) {
  for (int index = 0; table[index].ClassName[0] != '\0'; ++index) {
    std::printf("  %3d %-20s ", index, table[index].ClassName);
    for (const orv_sMethodBinding* entry = table[index].Methods; entry->MethodName[0] != '\0'; ++entry) {
      std::printf("%s ", entry->MethodName);
    }
    std::printf("\n");
  }
}

orv_tStatus find_methods(orv_tCid cid, io_eType type, io_tMethod* Init, io_tMethod* Close, io_tMethod* Read,
                         io_tMethod* Write, io_tMethod* Swap) {
  const std::pair<const char*, io_tMethod*> actions[] = {
      {"Init", Init}, {"Close", Close}, {"Read", Read}, {"Write", Write}, {"Swap", Swap}};
  // Clears the outputs before the first lookup, so that an early return leaves null in those not
  // yet found and not what the caller had there.
  for (const auto& [action, method] : actions) {
    if (method != nullptr) *method = nullptr;
  }

  const orv_sClassBinding* last_row = nullptr;
  for (const auto& [action, method] : actions) {
    std::optional<std::string> name;
    if (const orv_tStatus sts = find_method_name(cid, type, action, &name); failed(sts)) return sts;
    if (!name) continue;

    // "Abc-IoCardRead" has its dash at 3: the row is "Abc" and the entry "IoCardRead". Without a
    // dash the whole text is taken as the row name; the row then counts for the result, but no
    // function is set.
    const std::size_t dash = name->find('-');
    last_row = find_row(name->substr(0, dash));
    if (last_row != nullptr && dash != std::string::npos && method != nullptr) {
      *method = find_entry(*last_row, name->substr(dash + 1));
    }
  }
  // Each action with a method name overwrites `last_row`. If Init names a known row and Swap an
  // unknown one, `*Init` is filled in and the result is still `IO__NOMETHOD`.
  return last_row != nullptr ? IO__SUCCESS : IO__NOMETHOD;
}

}  // namespace

orv_tStatus io_FindMethods(orv_tCid cid, io_eType type, io_tMethod* Init, io_tMethod* Close, io_tMethod* Read,
                           io_tMethod* Write, io_tMethod* Swap) {
  return io::unless_out_of_memory([&] { return find_methods(cid, type, Init, Close, Read, Write, Swap); }, IO__ALLOC);
}

bool io_CheckClassIoType(io_eType type, orv_tCid cid) {
  const std::optional<Kind> kind = kind_of(type);
  orv_sClassDef definition{};
  // The order of the tests matters: `kind->flag` may be read only once `kind` is known to hold a
  // value.
  return kind && ok(read_definition(cdh_ClassIdToObjid(cid), &definition)) && (definition.Flags & kind->flag) != 0;
}

orv_tStatus io_GetIoTypeClasses(io_eType type, orv_tCid** classes, int* size) {
  *size = 0;
  *classes = static_cast<orv_tCid*>(std::calloc(kMaxListedClasses, sizeof(orv_tCid)));
  if (*classes == nullptr) return GDH__INSVIRMEM;

  const std::optional<Kind> kind = kind_of(type);
  // The array exists by now, so a type without a kind returns an empty list that the caller still
  // has to free.
  if (!kind) return IO__NOMETHOD;

  orv_tOid oid;
  for (orv_tStatus next = gdh_GetClassList(orv_eClass_ClassDef, &oid); ok(next); next = gdh_GetNextObject(oid, &oid)) {
    orv_sClassDef definition{};
    if (const orv_tStatus sts = read_definition(oid, &definition); failed(sts)) return sts;
    if ((definition.Flags & kind->flag) == 0) continue;

    // Tested before storing, so exactly 200 matches succeed. A 201st ends the listing with the
    // first 200 in place and `*size` at 200.
    if (*size == kMaxListedClasses) return IO__CLASSEXCEED;
    (*classes)[(*size)++] = cdh_ClassObjidToId(oid);
  }
  return IO__SUCCESS;
}

void io_methods_print() {
  std::printf("Base Methods\n");
  print_table(orv_gBase_IoClassMethods);

  std::printf("\nUser Methods\n");
  print_table(orv_gUser_IoUserClassMethods);
}
