// The object layer stops at the drawing's time and memory limits in every version, with the
// limit's code, and reads the same drawing whole when the limits leave room.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "dwg_fixtures.h"

using namespace vx::test::dwgfx;

namespace {

// Ten thousand texts: more rounds than the readers take between two looks at the limits.
Objects many_texts(int v) {
  Objects o;
  for (uint32_t h = 0x100; h < 0x100 + 10000; ++h) o.push_back({h, text(v, h, h % 100, h / 100, "t" + std::to_string(h))});
  return o;
}

Result run_within(int v, const Objects& objects, const OvkLimits& limits, int wait_ms = 0) {
  OvkLimitBegin(&limits);
  std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
  Result r = run_version(v, objects);
  const int reached = OvkLimitEnd();
  if (r.rc == 0 || r.rc == OVK_ERR_NO_TEXT) r.rc = reached;  // as the engine reports it
  return r;
}

TEST(ReadingLimits, EveryVersionStopsAtItsLimitsAndReadsWholeWithin) {
  for (int v : kAllVersions) {
    SCOPED_TRACE(v);
    const Objects o = many_texts(v);

    const Result roomy = run_within(v, o, OvkLimits{60'000, 0, uint64_t{1} << 30});
    EXPECT_EQ(roomy.rc, 0);
    EXPECT_NE(roomy.text.find("t10255|"), std::string::npos);

    // The clock ran out before the first object: the walk stops within a few thousand objects.
    const Result late = run_within(v, o, OvkLimits{1, 0, 0}, 20);
    EXPECT_EQ(late.rc, OVK_ERR_TIME_LIMIT);
    EXPECT_LT(late.text.size(), roomy.text.size());

    const Result small = run_within(v, o, OvkLimits{0, 0, 64 * 1024});
    EXPECT_EQ(small.rc, OVK_ERR_MEMORY_LIMIT);
    EXPECT_LT(small.text.size(), roomy.text.size());
  }
}

}  // namespace
