/*
 * Checks the line that is written when a signal or an uncaught exception ends the process, and the
 * signal by which it ends. Each case runs in a child process, which installs the handlers and then
 * springs its trap; the child's whole output and its exit code are compared. The line depends on
 * the role of the thread and on the activity that `during` has set.
 */
#include "plc/traps.h"

#include <csignal>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <thread>

#include <gmock/gmock.h>

#include "base/text.h"
#include "tests/support/child_process.h"
#include "tests/support/overflow.h"
#include "threads/thread.h"

namespace {

using orv::plc::Activity;
using orv::plc::during;
using test::killed_by;

/// Makes the calling thread the scan thread of PlcThread object `name`.
void become_scan_thread(const char* name = "Plant:Node-Plc-A") {
  // Static, so that it outlives this call and is still there when the trap comes.
  static plc_sThread thread{};
  orv::copy_text(thread.name, name);
  orv::plc::report_traps_as(thread);
}

TEST(Traps, TellWhichThreadInWhatAndByWhatAndEndTheProcessByIt) {
  const struct {
    std::function<void()> trap;  ///< In the main thread, after the handlers are installed. It catches exceptions.
    const char* line;
    int exit_code;
  } cases[] = {
      {[] { during(Activity::kIo, [] { raise(SIGBUS); }); }, "Plc main thread trapped in I/O on SIGBUS (bus error)\n",
       killed_by(SIGBUS)},
      {[] {
         // This activity is over before the signal comes, so the report must name the runtime and
         // not exec.
         during(Activity::kExec, [] {});
         raise(SIGFPE);
       },
       "Plc main thread trapped in the runtime on SIGFPE (arithmetic error)\n", killed_by(SIGFPE)},
      {[] { std::thread([] { raise(SIGILL); }).join(); },
       "Plc background thread trapped on SIGILL (illegal instruction)\n", killed_by(SIGILL)},
      {[] {
         become_scan_thread();
         during(Activity::kInit, [] { std::abort(); });
       },
       "Plc thread \"Plant:Node-Plc-A\" trapped in init on SIGABRT (aborted)\n", killed_by(SIGABRT)},
      {[] {
         const auto overflow = [](void*) -> void* {
           become_scan_thread();
           // A handler cannot run on the stack that has just run out, so the expected line can
           // appear only if this thread has a separate stack for signals.
           during(Activity::kExec, [] { test::overflow_stack(); });
           return nullptr;
         };
         thread_s thread;
         thread_Create(&thread, "", overflow, nullptr);
         pthread_join(thread, nullptr);
       },
       "Plc thread \"Plant:Node-Plc-A\" trapped in exec on SIGSEGV (segmentation fault)\n", killed_by(SIGSEGV)},
      {[] {
         std::thread([] {
           become_scan_thread();
           // The process ends by SIGABRT, but no second line may report that. The line break in
           // the message becomes a blank, which keeps the report on one line.
           during(Activity::kExec, [] { throw std::logic_error("two\nlines"); });
         }).join();
       },
       "Plc thread \"Plant:Node-Plc-A\" ended in exec on an exception: two lines\n", killed_by(SIGABRT)},
      {[] {
         std::thread([] {
           become_scan_thread();
           during(Activity::kInit, [] { throw 42; });
         }).join();
       },
       "Plc thread \"Plant:Node-Plc-A\" ended in init on an exception that is not a std::exception\n",
       killed_by(SIGABRT)},
      {[] {
         std::thread([] {
           // The single byte 0xFC in the name and the two-byte UTF-8 sequence in the message must
           // both come out unchanged.
           become_scan_thread("Plant:Node-Plc-K\xFChlung");
           during(Activity::kExec, [] { throw std::runtime_error("Ventil gest\xC3\xB6rt"); });
         }).join();
       },
       "Plc thread \"Plant:Node-Plc-K\xFChlung\" ended in exec on an exception: Ventil gest\xC3\xB6rt\n",
       killed_by(SIGABRT)},
  };
  for (const auto& c : cases) {
    const test::Outcome outcome = test::run_in_child([&] {
      orv::plc::report_traps();
      c.trap();
    });
    EXPECT_EQ(outcome.exit_code, c.exit_code) << c.line;
    EXPECT_EQ(outcome.output, c.line);
  }
}

}  // namespace
