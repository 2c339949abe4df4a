// Fuzz target: the 2004-format decompressor. The first two bytes give the destination size; the
// destination is a heap block of exactly that size so that any write past it is caught.
#include <cstdint>
#include <cstring>
#include <memory>

#include "dwg/container/r2004_container.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t room = data[0] | (size_t{data[1]} << 8);
  std::unique_ptr<uint8_t[]> out(new uint8_t[room == 0 ? 1 : room]);
  std::memset(out.get(), 0, room == 0 ? 1 : room);
  const size_t written = vx::dwg::decompress_r2004(data + 2, size - 2, out.get(), room);
  if (written > room) __builtin_trap();
  return 0;
}
