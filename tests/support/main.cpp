#include <gmock/gmock.h>

// A hang-up or an interrupt makes a registered process exit from the signal handler, static destructors and all.
extern "C" const char* __tsan_default_options() { return "report_signal_unsafe=0"; }

int main(int argc, char** argv) {
  testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
