// The limits of one drawing as the runtime keeps them: per thread, nested calls counting once, a
// limit once reached staying reached until the drawing's end.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "common/ovkbase.h"

namespace {

TEST(DrawingLimits, NothingIsReachedOutsideADrawingOrWithoutLimits) {
  EXPECT_EQ(OvkLimitCharge(uint64_t{1} << 40), 0);
  EXPECT_EQ(OvkLimitCheck(), 0);
  EXPECT_EQ(OvkLimitEnd(), 0);  // an end without a beginning does nothing

  OvkLimitBegin(nullptr);
  EXPECT_EQ(OvkLimitCharge(UINT64_MAX), 0);
  EXPECT_EQ(OvkLimitCharge(UINT64_MAX), 0);  // the count saturates rather than wrapping
  EXPECT_EQ(OvkLimitEnd(), 0);
}

TEST(DrawingLimits, MemoryIsCountedUntilTheDrawingEnds) {
  const OvkLimits limits{0, 0, 1000};
  OvkLimitBegin(&limits);
  EXPECT_EQ(OvkLimitCharge(600), 0);
  EXPECT_EQ(OvkLimitCharge(400), 0);  // exactly the limit is within it
  EXPECT_EQ(OvkLimitCharge(1), OVK_ERR_MEMORY_LIMIT);
  EXPECT_EQ(OvkLimitCheck(), OVK_ERR_MEMORY_LIMIT);  // it stays reached
  EXPECT_EQ(OvkLimitEnd(), OVK_ERR_MEMORY_LIMIT);

  // The next drawing starts afresh.
  OvkLimitBegin(&limits);
  EXPECT_EQ(OvkLimitCharge(1000), 0);
  EXPECT_EQ(OvkLimitEnd(), 0);
}

TEST(DrawingLimits, TheClockRunsFromTheOutermostBeginning) {
  const OvkLimits outer{30, 0, 0};
  OvkLimitBegin(&outer);
  EXPECT_EQ(OvkLimitCheck(), 0);
  // A drawing embedded in this one shares its limits: its own are not taken, and its end does not
  // end the outer drawing's.
  const OvkLimits inner{0, 0, 10};
  OvkLimitBegin(&inner);
  EXPECT_EQ(OvkLimitCharge(100), 0);
  EXPECT_EQ(OvkLimitEnd(), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(OvkLimitCheck(), OVK_ERR_TIME_LIMIT);
  EXPECT_EQ(OvkLimitCharge(1), OVK_ERR_TIME_LIMIT);  // the first limit reached is the one told
  EXPECT_EQ(OvkLimitEnd(), OVK_ERR_TIME_LIMIT);
  EXPECT_EQ(OvkLimitCheck(), 0);
}

TEST(DrawingLimits, EachThreadHasItsOwn) {
  const OvkLimits tight{0, 0, 1};
  OvkLimitBegin(&tight);
  EXPECT_EQ(OvkLimitCharge(2), OVK_ERR_MEMORY_LIMIT);
  int other = -1;
  std::thread([&] { other = OvkLimitCharge(1 << 20) | OvkLimitCheck(); }).join();
  EXPECT_EQ(other, 0);
  EXPECT_EQ(OvkLimitEnd(), OVK_ERR_MEMORY_LIMIT);
}

}  // namespace
