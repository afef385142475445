// The small things that drivers share.
#include <gmock/gmock.h>

#include "base/text.h"
#include "io/error_limits.h"
#include "io/numbers.h"
#include "tests/io/loose_card.h"
#include "tests/support/log_capture.h"

namespace orv::io {
namespace {

using testing::ElementsAre;

TEST(DriverData, IsFoundOnlyUnderItsOwnTypeAndFreedOnce) {
  const auto watched = std::make_shared<int>();
  DriverData local;
  EXPECT_EQ(local.get<int>(), nullptr);

  // The reference leads into local and ends with the next emplace, which destroys the stored
  // object.
  const auto& held = local.emplace<std::shared_ptr<int>>(watched);
  EXPECT_EQ(local.get<std::shared_ptr<int>>(), &held);
  EXPECT_EQ(local.get<int>(), nullptr);

  EXPECT_EQ(local.emplace<int>(), 0);
  EXPECT_EQ(watched.use_count(), 1);
  local.reset();
  EXPECT_EQ(local.get<int>(), nullptr);
}

TEST(Numbers, EveryFloatHasAnInteger) {
  // All four lie outside the range of a 64-bit integer, where a plain cast is undefined behaviour.
  for (const double beyond : {1e19, -1e19, double{NAN}, double{INFINITY}}) EXPECT_EQ(rounded(beyond), 0) << beyond;
  // Adding 0.5F to this float rounds to 1.0F, so adding a half and truncating would give 1.
  EXPECT_EQ(rounded(0.49999997F), 0);
  EXPECT_EQ(truncated(-2.9), -2);
  EXPECT_EQ(saturated<std::uint8_t>(256), 255);
  EXPECT_EQ(saturated<std::uint32_t>(-1), 0);
  // This is one above INT64_MAX, which itself becomes 2^63 as a double, so the upper limit has to
  // be compared with equality included.
  EXPECT_EQ(saturated<std::int64_t>(0x1p63), INT64_MAX);
  EXPECT_EQ(saturated<int>(NAN), 0);
}

TEST(LimitReport, WarnsOnceAndStopsFromTheHardLimitOn) {
  test::LogCapture log;
  test::LooseCard loose;
  loose.card.Objid = {7, 8};
  copy_text(loose.card.Name, "Card");
  struct {
    orv_tUInt32 ErrorCount, ErrorSoftLimit, ErrorHardLimit;
  } body = {0, 2, 4};
  const LimitReport report(&loose.ctx, loose.card, LimitWording::kDevice);

  // The second argument is the count before the increment: 0, 1 and 2 here, then 3 in the call
  // further down. The count thus goes past the soft limit of 2 with one warning, and the step from
  // 3 to 4 reaches the hard limit.
  for (int call = 0; call < 3; ++call) EXPECT_EQ(report.check(body, body.ErrorCount++), IO__SUCCESS);
  EXPECT_EQ(loose.handler.ErrorSoftLimitObject.Objid, loose.card.Objid);
  EXPECT_EQ(loose.node.EmergBreakTrue + loose.handler.CardErrorHardLimit, 0);

  EXPECT_EQ(report.check(body, body.ErrorCount++), IO__ERRDEVICE);
  EXPECT_EQ(loose.node.EmergBreakTrue + loose.handler.CardErrorHardLimit + loose.handler.CardErrorSoftLimit, 3);
  EXPECT_THAT(log.lines(), ElementsAre("W IO Card ErrorSoftLimit reached, 'Card'",
                                       "E IO Card ErrorHardLimit reached 'Card', IO stopped"));
}

}  // namespace
}  // namespace orv::io
