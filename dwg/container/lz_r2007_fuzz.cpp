// Fuzz target: the 2007-format decompressor and the de-interleaver. The first byte chooses which,
// the next bytes give the sizes; destinations are heap blocks of exactly the size asked for.
#include <cstdint>
#include <cstring>
#include <memory>

#include "dwg/container/r2007_container.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const uint8_t mode = data[0];
  const size_t a = data[1] | (size_t{data[2]} << 8);
  data += 3;
  size -= 3;
  if ((mode & 1) == 0) {
    std::unique_ptr<uint8_t[]> out(new uint8_t[a == 0 ? 1 : a]);
    std::memset(out.get(), 0, a == 0 ? 1 : a);
    if (vx::dwg::decompress_r2007(data, size, out.get(), a) > a) __builtin_trap();
  } else {
    const size_t codewords = (mode >> 1) & 0x1F;
    const size_t data_bytes = (mode & 0x40) ? 251 : 239;
    std::unique_ptr<uint8_t[]> out(new uint8_t[a == 0 ? 1 : a]);
    vx::dwg::rs_deinterleave(data, size, out.get(), codewords, a, data_bytes);
  }
  return 0;
}
