// What the files of this folder share and nobody else needs.
#pragma once

#include <span>

#include "base/bugcheck.h"
#include "base/status.h"
#include "base/text.h"
#include "db/gdb.h"
#include "db/mvol.h"

namespace orv::db {

// Lists in the record pool.

template <class... Links>
void init_links(Links&... links) {
  (pool_Qinit(nullptr, gdbroot->pool, &links), ...);
}

inline void push_back(pool_sQlink& head, pool_sQlink& link) { pool_QinsertPred(nullptr, gdbroot->pool, &link, &head); }
inline void push_front(pool_sQlink& head, pool_sQlink& link) { pool_QinsertSucc(nullptr, gdbroot->pool, &link, &head); }
inline void unlink(pool_sQlink& link) { pool_Qremove(nullptr, gdbroot->pool, &link); }

/// True for a link that is in no list, and for the head of an empty one.
constexpr bool is_alone(const pool_sQlink& link) { return link.flink == link.self && link.blink == link.self; }

// The native list of children.

void join_child_list(gdb_sObject& child, gdb_sObject& parent);
void leave_child_list(gdb_sObject& child);

/// After a child has left: clears `hasChild` if it was the last, and then frees a parent that was only waiting for
/// that.
void settle_parent(gdb_sObject& parent);

// Names.

inline std::string_view own_name(const gdb_sObject& object) { return text_of(object.g.f.name.orig); }

/// Appends "[index]" to a name. False if it was cut.
bool append_index(std::span<char> text, orv_tUInt32 index);

// Classes.

/// Classes nested deeper than this contain themselves. Definitions also come from other nodes, so a walk must end.
inline constexpr int kMaxNesting = 100;

/// The class in whose list the object belongs.
orv_tCid listed_class(const gdb_sObject& object);

/// False for a class's Template and for another node's object.
inline bool is_listed(const gdb_sObject& object) { return is_native(object) && (object.u.n.flags & gdb_mNo_inCidList); }

/// The attribute index, which is the end of its definition object's index.
constexpr orv_tAix aix_of(const gdb_sObject& definition) { return definition.g.oid.oix & 0xfff; }

/// The `TypeRef` of an attribute's definition object, whose body may end before that field.
orv_tTid type_ref_of(const gdb_sObject& definition);

/// Null if the object's body is too short to be an attribute's definition.
orv_sParam* definition_in(const gdb_sObject& definition);

}  // namespace orv::db
