// Fuzz target of format detection: any bytes, as a whole file and cut short. The result must be a
// consistent one (a row exactly for drawings, a NUL-terminated version).
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/detect.hpp"

namespace {

void check(const vx::engine::Detection& d) {
  using vx::engine::DetectStatus;
  if ((d.status == DetectStatus::drawing) != (d.row != nullptr)) std::abort();
  if (std::memchr(d.version, 0, sizeof(d.version)) == nullptr) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  check(vx::engine::detect_bytes(data, size, true));
  const vx::engine::Detection partial = vx::engine::detect_bytes(data, size, false);
  if (partial.status != vx::engine::DetectStatus::need_more) check(partial);
  return 0;
}
