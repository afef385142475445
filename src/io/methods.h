// How an I/O class finds its driver: the class volume names a row and an entry for each action, and the tables that
// are linked into the executable map those names to functions.
#pragma once

#include <variant>

#include "io/io.h"

/// A driver function of any of the six signatures, or none.
class io_tMethod {
 public:
  constexpr io_tMethod(std::nullptr_t = nullptr) {}
  template <class... Arguments>
  constexpr io_tMethod(orv_tStatus (*function)(Arguments...)) : function_(function) {}

  /// The function, if it has the signature `Method`; else null.
  template <class Method>
  constexpr Method as() const {
    const Method* function = std::get_if<Method>(&function_);
    return function != nullptr ? *function : nullptr;
  }

  constexpr explicit operator bool() const { return function_.index() != 0; }
  bool operator==(const io_tMethod&) const = default;

 private:
  std::variant<std::monostate, io_tAgentMethod, io_tRackMethod, io_tCardMethod, io_tAgentSwapMethod, io_tRackSwapMethod,
               io_tCardSwapMethod>
      function_;
};

/// An entry of a method list, which ends with `{}`.
struct orv_sMethodBinding {
  orv_tObjName MethodName;  ///< "IoCardRead" and its kin.
  io_tMethod Method;
};

/// A row of a class table, which ends with `{}`.
struct orv_sClassBinding {
  orv_tObjName ClassName;
  const orv_sMethodBinding* Methods;
};

/// The drivers that every executable carries. Defined in drivers/method_table.cpp.
extern const orv_sClassBinding orv_gBase_IoClassMethods[];

/// The project's own drivers: empty, unless a source file of the PLC program defines it. A row here replaces the base
/// row of the same name as a whole.
extern const orv_sClassBinding orv_gUser_IoUserClassMethods[];

/// Finds the functions of class `cid` as an agent, rack or card. An action without a method object in the class is
/// inherited from the nearest superclass that has one. Each output may be null. Returns `IO__SUCCESS` if the tables
/// have the row named by the last action that has a method object, else `IO__NOMETHOD`; or a failed lookup's status.
orv_tStatus io_FindMethods(orv_tCid cid, io_eType type, io_tMethod* Init, io_tMethod* Close, io_tMethod* Read,
                           io_tMethod* Write, io_tMethod* Swap);

/// Whether the definition of class `cid` can be read and marks it as an agent, rack or card, as `type` asks.
bool io_CheckClassIoType(io_eType type, orv_tCid cid);

/// Lists the classes of kind `type`, at most 200 (`IO__CLASSEXCEED`). The caller frees `*classes` with `free`, whatever
/// the status.
orv_tStatus io_GetIoTypeClasses(io_eType type, orv_tCid** classes, int* size);

/// Prints both tables on standard output.
void io_methods_print();
