/*
 * Implements the fixture: it adds two volumes to the described node, loads it, and gives the tests
 * short ways to look up, create and check objects in the loaded database. Names are parsed first
 * and then handed to the lookup in question. The tests describe their objects before `open`, which
 * loads them and takes the lock; afterwards they work on the live records. Other helpers run code
 * in child processes, either to watch it die or to change the database as soon as the lock is
 * free.
 */
#include "tests/db/database_test.h"

#include <sys/sem.h>
#include <unistd.h>

#include "messaging/qdb.h"
#include "tests/support/wait.h"

namespace orv::db {

DatabaseTest::DatabaseTest() {
  plant.add_volume("Dyn", kDynamic, orv_eClass_DynamicVolume);
  plant.add_volume("Sub", kSub, orv_eClass_SubVolume);
}

void DatabaseTest::open() {
  load();
  // The lock comes last because it is part of the database that has just been loaded.
  lock.emplace();
}

void DatabaseTest::add_all(const Names& names) {
  for (const std::string& name : names) plant.add<orv_sPlantHier>(name);
}

cdh_sParseName DatabaseTest::parsed(const std::string& name) {
  cdh_sParseName parts;
  // A status of its own, so that parsing leaves `sts` alone.
  orv_tStatus result = 0;
  if (cdh_ParseName(&result, &parts, orv_cNOid, name.c_str(), 0) == nullptr) standin::check(result, name);
  return parts;
}

gdb_sObject* DatabaseTest::find(const std::string& name, vol_mTrans trans, gdb_mLo kinds) {
  cdh_sParseName parts = parsed(name);
  return vol_NameToObject(&sts, &parts, kinds, trans);
}

std::optional<mvol_sAttribute> DatabaseTest::resolve(const std::string& name) {
  cdh_sParseName parts = parsed(name);
  mvol_sAttribute attribute{};
  if (vol_NameToAttribute(&sts, &attribute, &parts, gdb_mLo_allKinds, vol_mTrans_all) == nullptr) return std::nullopt;
  return attribute;
}

gdb_sObject* DatabaseTest::create(const std::string& name, orv_tOid oid, orv_tCid cid) {
  cdh_sParseName parts = parsed(name);
  // Size 0 leaves the size to the class, and a zero identity lets the database pick a free one.
  return dvol_CreateObject(&sts, &parts, cid, 0, oid);
}

gdb_sObject& DatabaseTest::object(const std::string& name) {
  cdh_sParseName parts = parsed(name);
  // No status is passed, so a test can look up an object and still check the `sts` of its last
  // call.
  gdb_sObject* found = vol_NameToObject(nullptr, &parts, gdb_mLo_heldKinds, vol_mTrans_none);
  if (found == nullptr) throw std::runtime_error("no object " + name);
  return *found;
}

std::string DatabaseTest::name_of(const gdb_sObject* object) {
  if (object == nullptr) return "none";

  orv_tAName name;
  return vol_ObjectToName(nullptr, object, kFullName, name, sizeof name) != nullptr ? name : "nameless";
}

Names DatabaseTest::checked_children(const gdb_sObject& parent) {
  std::vector<const gdb_sObject*> children;
  for (const gdb_sObject* child : children_of(parent)) children.push_back(child);

  SCOPED_TRACE(name_of(&parent));
  EXPECT_EQ(parent.g.soid, children.empty() ? orv_cNOid : children.front()->g.oid);
  EXPECT_EQ(!(parent.g.flags & net_mGo_isParent), children.empty());
  EXPECT_EQ(!(parent.u.n.flags & gdb_mNo_hasChild), children.empty());

  Names names;
  for (std::size_t i = 0; i < children.size(); ++i) {
    const gdb_sObject& child = *children[i];
    // The last child wraps round to the first; an only child is its own neighbour, as (0 + 1) % 1
    // is 0.
    const gdb_sObject& next = *children[(i + 1) % children.size()];
    EXPECT_EQ(child.g.sib.flink, next.g.oid.oix);
    EXPECT_EQ(next.g.sib.blink, child.g.oid.oix);
    EXPECT_EQ(parent_of(child), &parent);
    EXPECT_EQ(vol_FamilyToObject(nullptr, child.g.f.name.orig, parent.g.oid), &child);
    names.emplace_back(child.g.f.name.orig);
  }
  return names;
}

gdb_sObject& DatabaseTest::cache(const char* name, orv_tOix oix, orv_tCid cid) {
  // The volume object must be cached before the others, which have it as parent and find their
  // volume by id.
  const orv_tOid parent = oix == 0 ? orv_cNOid : orv_tOid{0, kForeign};
  gdb_sVolume* volume =
      oix == 0 ? gdb_LoadVolume(&sts, kForeign, name, orv_eClass_RootVolume, kForeign, {}, gdb_mLoad_netCached, nullptr)
               : volume_by_id(nullptr, kForeign);
  gdb_sObject* copy = gdb_AddObject(&sts, name, {oix, kForeign}, cid, 80, parent, 0, orv_cNOid);
  return *vol_LinkObject(&sts, volume, copy, vol_mLink_firstPass);
}

orv_tUInt32 DatabaseTest::allocations() {
  orv_tUInt32 count = 0;
  for (const pool_sHead* pool : {gdbroot->pool, gdbroot->rtdb}) {
    for (const pool_sGsegment& segment : pool->gphp->seg) count += segment.alloccnt;
  }
  return count;
}

void DatabaseTest::expect_death(const std::function<void()>& body, orv_tStatus code, const std::string& text) {
  const test::Outcome outcome = test::run_in_child(body);
  // An exit code has eight bits, so a status such as 0x0123 would arrive as 0x23.
  EXPECT_EQ(outcome.exit_code, code & 0xff) << text;
  EXPECT_THAT(outcome.output, testing::HasSubstr(text));
}

test::ChildProcess DatabaseTest::on_next_release(const std::function<void()>& change) {
  test::ChildProcess rival([&] {
    // The forked child still carries the parent's pid in its root, so it enters its own before it
    // asks for the lock.
    gdbroot->my_pid = getpid();
    const LockSpan<gdb_Lock, gdb_Unlock> held;
    change();
  });
  // GETNCNT counts the processes waiting for the semaphore to rise. Returning before the child is
  // among them could let the next release pass it by.
  EXPECT_TRUE(test::eventually([] { return semctl(gdbroot->db->lock.semid, 0, GETNCNT) == 1; }));
  return rival;
}

gdb_sLocal* attach_anew(orv_tStatus* sts, qcom_sQid* qid) {
  // The inherited root stays reachable, or the leak checker would take it for lost.
  [[gnu::used]] static gdb_sLocal* inherited = gdbroot;

  messaging::drop_handle();
  return gdb_MapDb(sts, qid, "peer");
}

}  // namespace orv::db
