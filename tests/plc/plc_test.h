// The fixture of the tests that run scan threads' records by hand, in the test's own thread and on a fake clock.
#pragma once

#include <deque>
#include <functional>

#include <gmock/gmock.h>

#include "io/io.h"
#include "plc/plc.h"
#include "plc/user_switch.h"
#include "tests/support/fake_clock.h"
#include "tests/support/node_test.h"

namespace test {

/// The body of a rack whose driver notes its calls in `PlcTest::trace`.
struct Recorder {
  io_mProcess Process;
  orv_tOid ThreadObject;
  orv_tStatus InitStatus;  ///< What the method returns, unless it is 0.
  orv_tStatus ReadStatus;
  orv_tStatus WriteStatus;
};

class FakeUsers final : public orv::plc::Users {
 public:
  uid_t real_user() override { return real; }
  std::optional<uid_t> find(const char* name) override;
  int become(uid_t user) override;

  uid_t real = 0;
  std::optional<uid_t> orvp;
  int error = 0;
};

struct TestThread : plc_sThread {
  standin::Object<orv_sClass_PlcThread> object;
  standin::Object<Recorder> rack;
  std::function<void()> code;
};

class PlcTest : public NodeTest {
 public:
  /// What the drivers, the programs and the user switch have been asked to do.
  static inline std::vector<std::string> trace;

 protected:
  PlcTest();
  ~PlcTest() override;

  /// Describes "Node-Plc-`name`" with a recording rack.
  TestThread& add_thread(const std::string& name, float scan_time = 0.25F);

  /// Loads the node and takes the process and the threads' records as far as the first phase.
  void prepare();

  /// Takes them on to their first scan, and forgets the trace and the log.
  void start_scanning();

  /// Returns the trace of these scans.
  std::vector<std::string> scan(TestThread& thread, int count = 1);

  /// Where the value of a signal lies in its shared area.
  template <class Value>
  static Value& cell(orv_tRtdbRef reference) {
    return *static_cast<Value*>(gdh_TranslateRtdbPointer(reference));
  }

  FakeClock clock;
  FakeUsers users;
  standin::Object<orv_sClass_PlcProcess> process_object;
  plc_sProcess process{};
  std::deque<TestThread> threads;

 private:
  orv::Replacement<orv::plc::Users> user_switch_{orv::plc::users, users};
};

}  // namespace test
