// The fixture of the Softing master's tests.
#pragma once

#include "drivers/profibus/softing_agent.h"
#include "tests/drivers/profibus/fake_softing_board.h"
#include "tests/drivers/profibus/profibus_test.h"
#include "tests/support/fake_clock.h"
#include "tests/support/wait.h"

namespace test {

/// The master "Node-Bus" on a fake board. The waits of Init take no time; the event thread keeps its real pace.
class SoftingTest : public ProfibusTest {
 protected:
  using Answer = FakeSoftingBoard::Answer;
  using Request = FakeSoftingBoard::Request;

  SoftingTest() {
    give_bus_parameters(*master);
    master->SlaveAddress = 1;
  }

  /// Waits until the event thread has dealt with all that is pending, and with what that led to. It is idle then, so
  /// the test may look at the objects.
  void settle() {
    ASSERT_TRUE(eventually([&] {
      const auto no_events = orv::profibus::hold_events(agent_record(master.oid()));
      return !board.has_events();
    }));
  }

  void deliver(FakeSoftingBoard::Event event) {
    board.inject(std::move(event));
    settle();
  }

  /// Init and the first scan, after which the master is running.
  void start_bus() {
    ASSERT_EQ(init_io(), IO__SUCCESS);
    scan();
    settle();
    ASSERT_EQ(master->Status, PB__NORMAL);
  }

  void forget_history() {
    board.take_requests();
    log.clear();
  }

  FakeClock clock;
  FakeSoftingBoard board;
  const standin::Object<orv_sClass_Pb_Profiboard> master = add_unit<orv_sClass_Pb_Profiboard>("Node-Bus");
};

}  // namespace test
