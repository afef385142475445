#include "tests/plc/plc_test.h"

#include "io/methods.h"
#include "plc/bodies.h"
#include "plc/cycle_supervision.h"
#include "plc/process.h"
#include "plc/redu.h"
#include "plc/scan.h"
#include "plc/scan_thread.h"

namespace test {
namespace {

// A status of 0, which a fresh rack holds, counts as success, so a test sets only the status that
// is to fail. The member pointer picks which of the three applies.
orv_tStatus record(const char* call, const io_sRack& rack, orv_tStatus Recorder::*result) {
  PlcTest::trace.emplace_back(call);
  const orv_tStatus sts = static_cast<Recorder*>(rack.op)->*result;
  return sts != 0 ? sts : IO__SUCCESS;
}

orv_tStatus IoRackInit(io_tCtx, io_sAgent*, io_sRack* rp) { return record("io init", *rp, &Recorder::InitStatus); }

orv_tStatus IoRackRead(io_tCtx ctx, io_sAgent*, io_sRack* rp) {
  return record(ctx->read_reset ? "read and reset" : "read", *rp, &Recorder::ReadStatus);
}

orv_tStatus IoRackWrite(io_tCtx, io_sAgent*, io_sRack* rp) { return record("write", *rp, &Recorder::WriteStatus); }

orv_tStatus IoRackSwap(io_tCtx, io_sAgent*, io_sRack*, io_eEvent) {
  PlcTest::trace.emplace_back("swap");
  return IO__SUCCESS;
}

constexpr orv_sMethodBinding kRecorderMethods[] = {
    {"IoRackInit", IoRackInit},
    {"IoRackRead", IoRackRead},
    {"IoRackWrite", IoRackWrite},
    {"IoRackSwap", IoRackSwap},
    {},
};

void* init(int type, plc_sThread*) {
  PlcTest::trace.push_back("init " + std::to_string(type));
  return nullptr;
}

void* exec(int, plc_sThread* tp) {
  PlcTest::trace.emplace_back("code");
  if (const auto& code = static_cast<TestThread*>(tp)->code) code();
  return nullptr;
}

}  // namespace

std::optional<uid_t> FakeUsers::find(const char* name) { return name == std::string("orvp") ? orvp : std::nullopt; }

int FakeUsers::become(uid_t user) {
  PlcTest::trace.push_back("become " + std::to_string(user));
  return error;
}

PlcTest::PlcTest() : process_object(plant.add<orv_sClass_PlcProcess>("Node-Plc")) {
  using Body = Recorder;
  plant.classes.define<Body>("Recorder", 0x00100800)
      .with({ORV_MASK(Process), ORV_MEMBER(ThreadObject)})
      .driven_by(kRecorderMethods);
}

PlcTest::~PlcTest() {
  for (TestThread& thread : threads) {
    // A test may have closed the context itself and left null here.
    if (thread.plc_io_ctx != nullptr) io_close(thread.plc_io_ctx);
    csup_Exit(nullptr, thread.csup_lh);
    redu_free(thread.redu);
  }
}

// The reference stays good when further threads are added, because a deque does not move its
// elements at emplace_back.
TestThread& PlcTest::add_thread(const std::string& name, float scan_time) {
  TestThread& thread = threads.emplace_back();
  thread.object = plant.add<orv_sClass_PlcThread>("Node-Plc-" + name);
  thread.object->ScanTime = scan_time;
  thread.rack = plant.add<Recorder>("Node-Rack" + name);
  *thread.rack = {io_mProcess_Plc, thread.object.oid()};
  return thread;
}

void PlcTest::prepare() {
  start();
  errh_SetAnix(errh_eAnix_plc1);
  process.oid = process_object.oid();
  process.PlcProcess = &*process_object;
  orv::plc::get_first_body(orv_eClass_SimulateConfig, &process.SimConfig);
  thread_MutexInit(&process.io_copy_mutex);
  standin::check(orv::plc::init_plc(&process), "init_plc");

  for (TestThread& thread : threads) {
    plc_proctbl entry{thread.object.oid(), init, exec};
    standin::check(orv::plc::prepare_thread(&thread, &entry, &process), "prepare_thread");
  }
  log.clear();
}

void PlcTest::start_scanning() {
  if (!node) prepare();
  for (TestThread& thread : threads) orv::plc::start_io(thread);
  // Two loops, so that the I/O of every thread is up before the period of the first one begins.
  for (TestThread& thread : threads) orv::plc::start_periods(thread);
  trace.clear();
  log.clear();
}

std::vector<std::string> PlcTest::scan(TestThread& thread, int count) {
  // Cleared first, so that the result covers just these scans and not what earlier ones left.
  trace.clear();
  for (int i = 0; i < count; ++i) orv::plc::scan(&thread);
  return trace;
}

}  // namespace test

const orv_sClassBinding orv_gUser_IoUserClassMethods[] = {{"Recorder", test::kRecorderMethods}, {}};
