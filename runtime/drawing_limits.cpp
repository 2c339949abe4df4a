// The time and memory limits of the drawing being read on this thread (OvkLimitBegin). Readers
// check them often, so a check costs one look at a coarse clock and no system call.
#include <time.h>

#include <cstdint>

#include "common/ovkbase.h"

namespace {

struct DrawingLimits {
  int depth = 0;               // nested OvkLimitBegin calls; 0: no drawing is being read
  int64_t deadline_ns = 0;     // 0: no time limit
  uint64_t memory_limit = 0;   // 0: no memory limit
  uint64_t held = 0;           // bytes the readers said they keep
  int reached = 0;             // the code of the first limit reached
};

thread_local DrawingLimits t_limits;

int64_t now_ns() {
  timespec t{};
  // The coarse clock is read from memory the kernel maps in: a few nanoseconds, a few milliseconds'
  // resolution, which is plenty for limits given in seconds.
  clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
  return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

}  // namespace

extern "C" {

void OvkLimitBegin(const OvkLimits* limits) {
  DrawingLimits& l = t_limits;
  if (l.depth++ > 0) return;
  l = DrawingLimits{};
  l.depth = 1;
  if (limits == nullptr) return;
  if (limits->timeout_ms != 0) l.deadline_ns = now_ns() + static_cast<int64_t>(limits->timeout_ms) * 1'000'000;
  l.memory_limit = limits->memory_bytes;
}

int OvkLimitEnd(void) {
  DrawingLimits& l = t_limits;
  if (l.depth == 0) return 0;
  const int reached = l.reached;
  if (--l.depth == 0) l = DrawingLimits{};
  return reached;
}

int OvkLimitCheck(void) {
  DrawingLimits& l = t_limits;
  if (l.reached != 0 || l.depth == 0) return l.reached;
  if (l.deadline_ns != 0 && now_ns() >= l.deadline_ns) l.reached = OVK_ERR_TIME_LIMIT;
  return l.reached;
}

int OvkLimitCharge(uint64_t bytes) {
  DrawingLimits& l = t_limits;
  if (l.depth == 0) return 0;
  l.held = bytes > UINT64_MAX - l.held ? UINT64_MAX : l.held + bytes;
  if (l.reached == 0 && l.memory_limit != 0 && l.held > l.memory_limit) l.reached = OVK_ERR_MEMORY_LIMIT;
  return OvkLimitCheck();
}

}  // extern "C"
