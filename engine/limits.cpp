// Per-thread limits of the drawings a caller reads (OvkSetLimits): each thread of a program may
// give its own, and a request sees those of the thread it runs on.
#include "common/ovkcore.h"
#include "engine/limit_scope.hpp"

namespace {

thread_local OvkLimits t_caller_limits{};

}  // namespace

namespace vx::engine {

const OvkLimits& thread_limits() { return t_caller_limits; }

}  // namespace vx::engine

void OvkSetLimits(const OvkLimits* limits) { t_caller_limits = limits != nullptr ? *limits : OvkLimits{}; }

void OvkGetLimits(OvkLimits* limits) {
  if (limits != nullptr) *limits = t_caller_limits;
}
