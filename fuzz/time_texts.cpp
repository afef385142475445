// The texts of absolute and delta times.

#include "base/status.h"
#include "base/time.h"
#include "fuzz/input.h"

void fuzz::run(orv::ByteView input) {
  const std::string text = as_text(input);
  char written[40];

  orv_tTime time;
  if (orv::ok(time_AsciiToA(text.c_str(), &time)))
    time_AtoAscii(&time, time_eFormat_DateAndTime, written, sizeof written);

  orv_tDeltaTime delta;
  // time is reused below, but delta is written back only if it was parsed.
  if (orv::ok(time_AsciiToD(text.c_str(), &delta))) time_DtoAscii(&delta, 1, written, sizeof written);

  // The input's length picks both formats: 29 bytes give 29 % 8 = 5 and 29 / 8 % 4 = 3.
  const auto form = static_cast<short>(input.size());
  time_FormAsciiToA(text.c_str(), form % 8, form / 8 % 4, &time);
}
