/*
 * Stands in for a driver whose methods do no I/O but write their names into one shared `trace`.
 * The tables at the end bind method names to these functions; the constructor of `RecordingTest`
 * empties the trace and defines three classes whose actions name the "Recording" rows. When such a
 * method is called, `Trace::note` appends the call and chooses the status, so a test can read the
 * order of calls and also make one of them fail.
 */
#include "tests/io/recording_driver.h"

#include "io/methods.h"

namespace test {

Trace trace;

// Keeps the last part of the unit's name: "Init" on "Node-R-C" gives "Init:C". Without a
// separator, `npos + 1` wraps to 0 and the whole name stays. A failing call is recorded too.
orv_tStatus Trace::note(const char* action, const orv::io::Unit& unit) {
  const std::string name = unit.Name;
  const std::string call = action + (':' + name.substr(name.find_last_of(":-") + 1));
  calls_ += calls_.empty() ? call : ' ' + call;
  return call == failing_call ? IO__ERRDEVICE : IO__SUCCESS;
}

namespace {

constexpr char kInit[] = "Init";
constexpr char kClose[] = "Close";
constexpr char kRead[] = "Read";
constexpr char kWrite[] = "Write";

template <const char* kAction>
orv_tStatus on_agent(io_tCtx, io_sAgent* ap) {
  return trace.note(kAction, *ap);
}

template <const char* kAction>
orv_tStatus on_rack(io_tCtx, io_sAgent*, io_sRack* rp) {
  return trace.note(kAction, *rp);
}

template <const char* kAction>
orv_tStatus on_card(io_tCtx, io_sAgent*, io_sRack*, io_sCard* cp) {
  // Compares addresses, not text; the plus turns the array into a pointer.
  if (kAction == +kRead && trace.card_reads) trace.card_reads(*cp);
  return trace.note(kAction, *cp);
}

// Indexed by `io_eEvent`, so the order must follow the values of that enum.
constexpr const char* kSwaps[] = {"Break", "CommBreak", "SwapInit", "Swap"};

orv_tStatus swap_agent(io_tCtx, io_sAgent* ap, io_eEvent event) { return trace.note(kSwaps[event], *ap); }
orv_tStatus swap_rack(io_tCtx, io_sAgent*, io_sRack* rp, io_eEvent event) { return trace.note(kSwaps[event], *rp); }
orv_tStatus swap_card(io_tCtx, io_sAgent*, io_sRack*, io_sCard* cp, io_eEvent event) {
  return trace.note(kSwaps[event], *cp);
}

constexpr orv_sMethodBinding kRecordingMethods[] = {
    {"IoAgentInit", on_agent<kInit>}, {"IoAgentClose", on_agent<kClose>},
    {"IoAgentRead", on_agent<kRead>}, {"IoAgentWrite", on_agent<kWrite>},
    {"IoAgentSwap", swap_agent},      {"IoRackInit", on_rack<kInit>},
    {"IoRackClose", on_rack<kClose>}, {"IoRackRead", on_rack<kRead>},
    {"IoRackWrite", on_rack<kWrite>}, {"IoRackSwap", swap_rack},
    {"IoCardInit", on_card<kInit>},   {"IoCardClose", on_card<kClose>},
    {"IoCardRead", on_card<kRead>},   {"IoCardWrite", on_card<kWrite>},
    {"IoCardSwap", swap_card},        {},
};

constexpr orv_sMethodBinding kGpioMethods[] = {{"IoRackClose", on_rack<kClose>}, {}};

}  // namespace

RecordingTest::RecordingTest() {
  // The trace is global and would otherwise carry calls, a failing call or a `card_reads` hook
  // over from the test before.
  trace = {};
  record(define_recorded<RecordedAgent>("RecordedAgent"),
         {"IoAgentInit", "IoAgentClose", "IoAgentRead", "IoAgentWrite", "IoAgentSwap"});
  record(define_recorded<RecordedRack>("RecordedRack"),
         {"IoRackInit", "IoRackClose", "IoRackRead", "IoRackWrite", "IoRackSwap"});
  record(define_recorded<RecordedCard>("RecordedCard"),
         {"IoCardInit", "IoCardClose", "IoCardRead", "IoCardWrite", "IoCardSwap"});
}

orv_tCid RecordingTest::record(standin::ClassDefinition& definition, std::initializer_list<const char*> actions) {
  for (const char* action : actions) definition.method(action, "Recording");
  return definition.cid;
}

orv_tUInt32 RecordingTest::links_to(orv_tOid oid) {
  orv_tUInt32 count = 0;
  standin::check(gdh_GetObjectDLCount(oid, &count), "links");
  return count;
}

}  // namespace test

// "GPIO" is a row of the base table, too.
constinit const orv_sClassBinding orv_gUser_IoUserClassMethods[] = {
    {"Recording", test::kRecordingMethods},
    {"GPIO", test::kGpioMethods},
    {},
};
