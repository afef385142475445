// What a person is told when a PLC process cannot start, or its node waits for it in vain.
#include <functional>
#include <thread>

#include <gmock/gmock.h>

#include "drivers/modbus/classes.h"
#include "io/io.h"
#include "standin/classes/modbus.h"
#include "tests/support/child_process.h"
#include "tests/system/system_test.h"

namespace test {
namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;

class StartFailure : public SystemTest {
 protected:
  static std::string counting_plc() { return standin::executable_beside_own("counting_plc"); }
};

// No test step loads a node here, so the program has to find out by itself what is missing and say
// it on its own output.
TEST_F(StartFailure, APlcWithoutItsNodeSaysWhatIsMissing) {
  const struct {
    std::vector<std::string> command;
    std::string missing;
  } cases[] = {
      {{counting_plc()}, "orv_plc: there is no node database on bus " + bus_id() + " in " + directory().string() + "/"},
      {{"env", "-u", "ORV_BUS_ID", counting_plc()}, "orv_plc: ORV_BUS_ID is not set, so there is no node to run on"},
  };
  // The message is matched up to its line end, so nothing may follow it on its line.
  for (const auto& c : cases) {
    const Outcome outcome = run_program(c.command);
    EXPECT_NE(outcome.exit_code, 0) << outcome.output;
    EXPECT_THAT(outcome.output, HasSubstr("F orv_plc")) << outcome.output;
    EXPECT_THAT(outcome.output, HasSubstr(c.missing + "\n")) << outcome.output;
  }
}

// The first case gives a name that no object has, the second a program name without the bus and
// object parts. Each must be told apart in the message.
TEST_F(StartFailure, APlcThatFindsNoObjectSaysSoThoughNobodyPrintsItsLog) {
  const struct {
    std::string object;
    std::string missing;
  } cases[] = {
      {"Elsewhere", "the node on bus " + bus_id() + " has no PlcProcess object named \"Elsewhere\""},
      {"",
       "the name \"counting_plc\" holds no PlcProcess object: it must hold _" + bus_id() + "_ and the object's name"},
  };
  describe_counting();
  for (const auto& c : cases) {
    // The child's output also holds what the PLC process prints, which is where the message is
    // looked for.
    const Outcome outcome = run_in_child([&] {
      load();
      // The exception may come from either statement, and both are accepted.
      EXPECT_THROW(launch("counting_plc", c.object); handshake().initialise(), std::runtime_error);
      node.reset();
    });
    EXPECT_THAT(outcome.output, HasSubstr(" Plc process terminated\n")) << c.object;
    EXPECT_THAT(outcome.output, HasSubstr("orv_plc: " + c.missing + "\n")) << c.object;
  }
}

TEST_F(StartFailure, AHandshakeThatGivesUpNamesTheThreadsThatHaveNotAnswered) {
  describe_counting();
  load();
  // A handshake of its own with a patience of 200 ms, so that the test need not sit through the
  // usual wait.
  standin::Handshake impatient(node->node(), 200ms);
  const pid_t plc = impatient.launch(standin::executable_beside_own("counting_plc"), "Plc").pid();
  // A suspended process neither answers nor exits, so the wait can end only by running out of
  // patience.
  kill(plc, SIGSTOP);

  try {
    impatient.initialise();
    ADD_FAILURE() << "a stopped process answered";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(),
                 "no answer to the order to initialise within 0.2 s; not answered: Node-Plc-A, Node-Plc-B");
  }
}

// A failed order must leave the handshake in the running state. Otherwise the next order would be
// refused as out of turn, and the process could not be ended in good order.
TEST_F(StartFailure, AStopOrATerminateThatFailsCanBeGivenAgain) {
  describe_counting();
  load();
  standin::Handshake impatient(node->node(), 3s);
  const pid_t plc = impatient.launch(counting_plc(), "Plc").pid();
  impatient.initialise();
  impatient.start();
  kill(plc, SIGSTOP);

  EXPECT_THROW(impatient.stop(), std::runtime_error);
  EXPECT_TRUE(impatient.is_running());
  EXPECT_THROW(impatient.terminate(), std::runtime_error);
  EXPECT_TRUE(impatient.is_running());

  // Once resumed, the process can take the order that it slept through.
  kill(plc, SIGCONT);
  EXPECT_NO_THROW(impatient.terminate());
  EXPECT_FALSE(impatient.is_running());
}

// The threads of one process initialise their servers one after the other, while processes do so
// side by side. The patience must therefore follow the process with the largest sum.
TEST_F(StartFailure, AStartOutwaitsTheInitsOfTheModbusServersThatTheThreadsOfOneProcessStartInTurn) {
  standin::define_modbus_classes(plant.classes);
  plant.add<orv_sClass_PlcProcess>("Node-P1");
  plant.add<orv_sClass_PlcProcess>("Node-P2");
  const orv_tOid threads[] = {plant.add<orv_sClass_PlcThread>("Node-P1-A").oid(),
                              plant.add<orv_sClass_PlcThread>("Node-P1-B").oid(),
                              plant.add<orv_sClass_PlcThread>("Node-P2-A").oid()};
  const struct {
    const char* server;
    orv_tOid thread;
  } servers[] = {{"Node-S1", threads[0]}, {"Node-S2", threads[1]}, {"Node-S3", threads[2]}, {"Node-S4", orv_cNOid}};
  // Node-P1 has two servers, so 2 x 100 s + 20 s = 220 s. Node-P2 has one and would need 120 s,
  // and Node-S4 has no thread and adds nothing.
  for (const auto& s : servers) plant.add<orv_sClass_Modbus_TCP_Server>(s.server)->ThreadObject = s.thread;
  load();

  EXPECT_EQ(standin::Handshake(node->node()).patience_of_start(), 220s) << "two 100 s Inits of Node-P1, and 20 s";
  // A patience given by the caller is taken as it is and not lengthened.
  EXPECT_EQ(standin::Handshake(node->node(), 3s).patience_of_start(), 3s);
}

TEST_F(StartFailure, AStartWhoseIoFailsThrowsWithThePlcsLinesAndLeavesItRunningForAStop) {
  describe_counting();
  standin::define_modbus_classes(plant.classes);
  const auto server = plant.add<orv_sClass_Modbus_TCP_Server>("Node-Server");
  server->Process = io_mProcess_Plc;
  server->ThreadObject = threads[1].oid();
  // Port numbers end at 65535, so the server cannot be opened.
  server->Port = 70000;
  load();
  const std::string plc = launch("counting_plc", "Plc").name();
  handshake().initialise();

  try {
    handshake().start();
    ADD_FAILURE() << "a start without I/O succeeded";
  } catch (const standin::IoNotStarted& error) {
    // The message joins the process's name with its log lines, so that a person sees the cause
    // without opening the log.
    EXPECT_EQ(error.what(), plc +
                                " started without its I/O: Port error for IO modbus tcp server Plant:Node-Server "
                                "70000; Failed to inititalize io, %IO-E-ERRINIDEVICE, initialization device  '%s'");
  }
  // The failed I/O belongs to B's server. A scans on, and the handshake still counts the process
  // as started, so it accepts the stop.
  EXPECT_TRUE(keeps_counting("A"));
  EXPECT_NO_THROW(handshake().stop());
}

TEST_F(StartFailure, AnOrderOutOfTurnIsRefusedAtOnce) {
  describe_counting();
  load();
  standin::Handshake handshake(node->node());
  handshake.launch(counting_plc(), "Plc");
  // Checks that an order throws a logic_error whose text ends with the order that is due. The
  // start of the text differs from order to order and is left open.
  const auto refuses = [](const std::function<void()>& order, const std::string& awaited) {
    EXPECT_THAT(order, testing::ThrowsMessage<std::logic_error>(
                           testing::EndsWith(" now: the PLC processes wait for " + awaited)));
  };

  refuses([&] { handshake.start(); }, "the order to initialise");
  refuses([&] { handshake.stop(); }, "the order to initialise");
  handshake.initialise();
  refuses([&] { handshake.initialise(); }, "the order to start");
  refuses([&] { handshake.stop(); }, "the order to start");
  refuses([&] { handshake.terminate(); }, "the order to start");
  // A process that joined now would have missed the order to initialise.
  EXPECT_THAT([&] { handshake.launch(counting_plc(), "Plc"); },
              testing::ThrowsMessage<std::logic_error>(
                  testing::StrEq("no process can join now: the PLC processes wait for the order to start")));
  handshake.start();
  refuses([&] { handshake.start(); }, "an order to stop or to terminate");
  EXPECT_NO_THROW(handshake.terminate());
}

// The second launch writes the name in small letters, and must be seen to mean the same object.
TEST_F(StartFailure, ASecondProcessForOneObjectIsRefusedAtOnce) {
  describe_counting();
  load();
  standin::Handshake handshake(node->node());
  const std::string first = handshake.launch(counting_plc(), "Plc").name();

  EXPECT_THAT([&] { handshake.launch(counting_plc(), "plc"); },
              testing::ThrowsMessage<std::logic_error>(
                  testing::StrEq("PlcProcess object Plc has a process already, " + first)));
  handshake.initialise();
  handshake.start();
  EXPECT_TRUE(keeps_counting("A"));
  handshake.terminate();
  // The terminate has freed the object, so no reset() is needed before the next launch.
  EXPECT_NO_THROW(handshake.launch(counting_plc(), "Plc")) << "after the first has gone";
}

TEST_F(StartFailure, AStopAskedForDuringAStartEndsItsWait) {
  describe_counting();
  const Outcome outcome = run_in_child([&] {
    // Built inside the child, since the SIGINT is meant for the process that holds the node and
    // must not hit the test itself.
    standin::PlcNode stoppable(plant, [](const standin::LogMessage&) {}, {.own_directory = false});
    const pid_t plc = stoppable.handshake().launch(counting_plc(), "Plc").pid();
    // Keeps the answer from coming, so that the wait is still on when the signal arrives.
    kill(plc, SIGSTOP);
    // Raises the signal from a second thread, because the first one is blocked in initialise() by
    // then.
    std::thread asker([] {
      std::this_thread::sleep_for(200ms);
      kill(getpid(), SIGINT);
    });

    const auto start = std::chrono::steady_clock::now();
    EXPECT_THAT([&] { stoppable.handshake().initialise(); },
                testing::ThrowsMessage<std::runtime_error>(testing::StrEq(
                    "no answer to the order to initialise before a stop was asked for; not answered: Node-Plc-A, "
                    "Node-Plc-B")));
    // Shows that the signal cut the wait short. The limit leaves ample room over the 200 ms for a
    // slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    // A thread that is still joinable when it is destroyed ends the program.
    asker.join();
  });
  EXPECT_EQ(outcome.exit_code, 0) << outcome.output;
}

}  // namespace
}  // namespace test
