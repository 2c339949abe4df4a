// Fuzz target: any bytes as a binary DXF drawing.
#include <cstddef>
#include <cstdint>

#include "dxf/fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vx::dxf::fuzz_extract(data, size, true);
  return 0;
}
