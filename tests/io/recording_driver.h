// A project's own agent, rack and card classes, whose methods note each call and can be told to fail.
#pragma once

#include <functional>
#include <string>

#include "tests/support/io_test.h"

namespace test {

struct Recorded {
  io_mProcess Process;
  orv_tOid ThreadObject;
  orv_tFloat32 ScanTime;
};

struct RecordedAgent : Recorded {};
struct RecordedRack : Recorded {};
struct RecordedCard : Recorded {};

/// The calls since the last `take`, as "Init:Rack Init:Card".
class Trace {
 public:
  /// Returns the status for the method to return.
  orv_tStatus note(const char* action, const orv::io::Unit& unit);
  std::string take() { return std::exchange(calls_, {}); }

  std::string failing_call;                   ///< Gives `IO__ERRDEVICE`.
  std::function<void(io_sCard&)> card_reads;  ///< What a card's Read does besides.

 private:
  std::string calls_;
};

extern Trace trace;

class RecordingTest : public IoTest {
 protected:
  RecordingTest();

  /// Defines a class, with an identity of its own.
  template <class Body>
  standin::ClassDefinition& define(std::string name) {
    return plant.classes.define<Body>(std::move(name), last_class_ += 8);
  }

  /// The same with the attributes of `Recorded`.
  template <class Derived>
  standin::ClassDefinition& define_recorded(std::string name) {
    using Body = Recorded;
    return define<Derived>(std::move(name)).with({ORV_MASK(Process), ORV_MEMBER(ThreadObject), ORV_MEMBER(ScanTime)});
  }

  /// Binds actions, such as "IoCardRead", to the recording methods.
  static orv_tCid record(standin::ClassDefinition& definition, std::initializer_list<const char*> actions);

  static orv_tUInt32 links_to(orv_tOid oid);

 private:
  orv_tCid last_class_ = 0xfaf00000;
};

}  // namespace test
