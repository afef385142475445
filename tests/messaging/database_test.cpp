/*
 * Creates, maps, damages and removes the shared database and checks the status that each step
 * gives. The tests call `qdb_CreateDb` themselves, and `drop_handle` then makes the process forget
 * its mapping while the database stays. One process can so play the creator first and a later
 * arrival afterwards. Calls that end their process run in a child, which is judged by its output
 * and exit code.
 */
#include <arpa/inet.h>
#include <sys/shm.h>

#include "tests/messaging/messaging_test.h"

namespace test {
namespace {

using orv::messaging::drop_handle;
using testing::HasSubstr;

class MessageDatabase : public IsolatedTest {
 protected:
  // A handle that outlived its test would let the next one start with a database already mapped.
  void TearDown() override { drop_handle(); }

  LogCapture log;
};

TEST_F(MessageDatabase, IsCreatedWithItsMinimaFromNothing) {
  orv_tStatus sts = 0;
  ASSERT_NE(qdb_CreateDb(&sts, nullptr), nullptr);
  EXPECT_EQ(sts, QCOM__SUCCESS);

  EXPECT_THAT(qdb->g->eval_init, testing::FieldsAre(0, 0, 10, 50, 20, 200, 500, 10, 500, 1000, 30000, 600000, 300000));
  EXPECT_EQ(qcom_MyBus(nullptr), 1);
  // Without a node id in the parameters, the own node and the unknown node are one and the same
  // record.
  EXPECT_EQ(qdb->no_node, qdb->my_node);

  EXPECT_EQ(qdb_CreateDb(&sts, nullptr), qdb);
  EXPECT_EQ(sts, QDB__ALRCRE);
  EXPECT_TRUE(qcom_Init(nullptr, nullptr, "first")) << "there is no queue for its connect event yet";
  EXPECT_TRUE(qcom_Exit(nullptr));
}

TEST_F(MessageDatabase, IsSizedAndAddressedFromItsParameters) {
  const qdb_sInit init{.nid = kOwnNode, .bus = 7, .nodes = 100, .queues = 2000, .appls = 100, .pool_isize = 5};
  ASSERT_NE(qdb_CreateDb(nullptr, &init), nullptr);

  EXPECT_TRUE(log.contains("Qcom pool isize : 1044800, esize: 522400"));
  // The own node 0x00010102 appears here with 0x82 as its top byte, whereas the export queue keeps
  // the plain node id.
  EXPECT_EQ(qdb->g->qid, (qcom_sQid{1, 0x82010102}));
  EXPECT_EQ(qdb->g->qid_export, (qcom_sQid{qdb_cQexport.qix, kOwnNode}));
  EXPECT_EQ(ntohs(qdb->my_node->sa.sin_port), 55007);
  EXPECT_STREQ(qdb->no_node->nidstr, "*** 0.0.0.0 ***");

  // Dropping the handle does not give the application index back, so each new mapping draws the
  // next one: 2, 3, then 4.
  for (const qcom_tAix aix : {2, 3, 4}) {
    drop_handle();
    ASSERT_NE(qdb_MapDb(nullptr), nullptr);
    EXPECT_EQ(qdb->my_aid, (qcom_sAid{aix, kOwnNode}));
    EXPECT_EQ(qdb->my_node->nid, kOwnNode);
  }
}

TEST_F(MessageDatabase, RefusesToMapWhatIsNotAFinishedDatabase) {
  const struct {
    const char* name;
    void (*damage)();
  } cases[] = {
      {"another version", [] { qdb->g->version = 2; }},
      {"zero-filled directory", [] { *qdb->g = {}; }},
      {"no directory", [] { qdb->pool.gphp->seg[1].name[0] = '\0'; }},
      {"unfinished pool", [] { qdb->pool.gphp->created = 0; }},
      {"no pool", [] { orv::shm::remove_pool(qdb->pool_path); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(qdb_CreateDb(nullptr, nullptr), nullptr);
    // The damage is done through `qdb`, so it has to come before the handle is dropped. Only then
    // does `qdb_MapDb` look at the database afresh.
    c.damage();
    drop_handle();

    // A second attempt would find a half-built handle, or hang on a lock that was kept.
    EXPECT_REFUSED(qdb_MapDb(&sts), QCOM__REVLEVEL);
    EXPECT_REFUSED(qcom_Init(&sts, nullptr, "late"), QCOM__REVLEVEL);

    // Unlinking has to cope with the damaged state too, because the next case creates its database
    // in the same directory.
    qdb_UnlinkDb();
    EXPECT_TRUE(std::filesystem::is_empty(directory()));
  }
}

TEST_F(MessageDatabase, RefusesADirectoryWhosePathsDoNotFit) {
  const standin::ScopedVariable tmpdir("TMPDIR", std::string(450, 'x').c_str());
  EXPECT_REFUSED(qdb_CreateDb(&sts, nullptr), QCOM__BADARG);
  EXPECT_REFUSED(qdb_MapDb(&sts), QCOM__BADARG);
}

TEST_F(MessageDatabase, EndsAProcessThatFindsNoneToMapOrOneTooMany) {
  EXPECT_THAT(run_in_child([] { qdb_MapDb(nullptr); }).output, HasSubstr("<mapping db lock>, in file rt_qdb"));

  qdb_CreateDb(nullptr, nullptr);
  drop_handle();
  // The parent has dropped its handle, so the child meets the existing database itself and not a
  // mapping it inherited.
  const Outcome second = run_in_child([] { qdb_CreateDb(nullptr, nullptr); });
  EXPECT_THAT(second.output, HasSubstr("<db lock was allready created>"));
  // An exit code carries only the low eight bits of the status.
  EXPECT_EQ(second.exit_code, QCOM__WEIRD & 0xFF);
}

TEST_F(MessageDatabase, GoesWithAllItsSegments) {
  {
    const standin::MessageSystem system;
    // The buffer is never freed, so the database has to go while an allocation is still held.
    EXPECT_NE(qcom_Alloc(nullptr, 2'000'000), nullptr);
  }
  EXPECT_TRUE(std::filesystem::is_empty(directory()));

  shm_info left{};
  // `SHM_INFO` fills a `shm_info` although the parameter is declared as `shmid_ds*`, hence the
  // cast. It counts the segments of the whole IPC namespace, so the number tells something only if
  // the test has a namespace of its own.
  shmctl(0, SHM_INFO, reinterpret_cast<shmid_ds*>(&left));
  EXPECT_TRUE(!has_ipc_namespace() || left.used_ids == 0);
}

TEST_F(MessageDatabase, IsMissedByEveryCallThatNeedsIt) {
  const qcom_sQid* qid = &qcom_cQini;
  qcom_sNode node{};
  int event = 0;

  EXPECT_REFUSED(qcom_Bind(&sts, qid, qid), QCOM__NOTINITED);
  EXPECT_REFUSED(qcom_SignalOr(&sts, qid, 1), QCOM__NOTINITED);
  EXPECT_REFUSED(qcom_WaitOr(&sts, qid, qid, 1, 0, &event), QCOM__NOTINITED);
  EXPECT_REFUSED(qcom_EventMask(&sts, qid), QCOM__NOTINITED);
  EXPECT_REFUSED(qcom_MyNode(&sts, &node), QCOM__NOTINITED);
  EXPECT_REFUSED(qcom_MyBus(&sts), QCOM__NOTINITED);
  EXPECT_STREQ(qcom_NodeName(kOwnNode), "");
  EXPECT_TRUE(qcom_Exit(nullptr));
  // These two return nothing, so all that can be checked is that they come back.
  qcom_SetRedundancyState(orv_eRedundancyState_Active);
  qcom_LinkConnect(kOtherNode);
}

}  // namespace
}  // namespace test
