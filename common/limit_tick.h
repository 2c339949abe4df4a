#pragma once
// Readers' loops ask the runtime whether the drawing has reached its time or memory limit
// (OvkLimitCheck) once every few thousand rounds, so that the question costs next to nothing.
#include <cstdint>

#include "common/ovkbase.h"

namespace vx {

class LimitTick {
 public:
  // 0, or every 4096th round the code of the limit the drawing has reached.
  int operator()() { return (++rounds_ & 0xFFF) != 0 ? 0 : OvkLimitCheck(); }

 private:
  uint32_t rounds_ = 0;
};

}  // namespace vx
