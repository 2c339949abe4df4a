#pragma once
// The limits of one request (OvkSetLimits): begun before the drawing is opened, ended when the
// request returns. A request stopped at a limit, or one whose reader failed because of it (a buffer
// refused, a loop left), ends with the limit's code.
#include "common/ovkbase.h"

namespace vx::engine {

// This thread's limits, as OvkSetLimits left them.
const OvkLimits& thread_limits();

class LimitScope {
 public:
  LimitScope() { OvkLimitBegin(&thread_limits()); }
  ~LimitScope() {
    if (!ended_) (void)OvkLimitEnd();
  }
  LimitScope(const LimitScope&) = delete;
  LimitScope& operator=(const LimitScope&) = delete;

  // The request's result: `code`, or the code of the limit reached while it ran.
  int finish(int code) {
    ended_ = true;
    const int reached = OvkLimitEnd();
    return reached != 0 ? reached : code;
  }

 private:
  bool ended_ = false;
};

}  // namespace vx::engine
