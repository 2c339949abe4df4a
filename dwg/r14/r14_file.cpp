#include "dwg/r14/r14_file.h"

#include "dwg/bit_cursor.h"

namespace vx::dwg::r14 {
namespace {

constexpr int kOk = 0;
constexpr int kCantRead = 25;
constexpr int kInvalid = 3002;
constexpr int kMaxLoop = 3006;
constexpr uint32_t kGuardRounds = 0x1FFFF;

uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

int read_locators(Source& source, Locators& out) {
  uint8_t head[75];
  if (source.read_at(0, head, sizeof head) != sizeof head) return kCantRead;
  out.record_count = le32(head + 0x15);
  // Records of 9 bytes from 0x19: number byte (ignored), seeker, size. Taken by position.
  out.header_seeker = le32(head + 0x1A);
  out.header_size = le32(head + 0x1E);
  out.classes_seeker = le32(head + 0x23);
  out.classes_size = le32(head + 0x27);
  out.map_seeker = le32(head + 0x2C);
  out.map_size = le32(head + 0x30);
  out.fourth_seeker = le32(head + 0x35);
  out.fourth_size = le32(head + 0x39);
  return kOk;
}

int read_object_map(Source& source, const Locators& loc, const MapOptions& options, std::vector<ObjectMapEntry>& map) {
  map.clear();
  std::vector<uint8_t> section;
  int64_t position = loc.map_seeker;
  uint64_t running = 0;  // offset within the map
  uint32_t guard = 0;    // sections and pairs together, over the whole map
  while (loc.map_size >= 2 && running < static_cast<uint64_t>(loc.map_size) - 2) {
    if (options.loop_guard && ++guard > kGuardRounds) break;  // the map simply ends here
    uint8_t size_bytes[2];
    if (source.read_at(position, size_bytes, 2) != 2) return kCantRead;
    // The section size is big-endian and counts itself and the pairs, not the CRC after them.
    uint32_t size = (static_cast<uint32_t>(size_bytes[0]) << 8) | size_bytes[1];
    if (size <= 2) break;
    section.assign(size, 0);
    if (source.read_at(position + 2, section.data(), size) != size) return kCantRead;
    const size_t pairs_end = size - 2;
    size_t i = 0;
    uint32_t handle = 0;
    int64_t offset = 0;
    while (i < pairs_end) {
      if (options.loop_guard && ++guard > kGuardRounds) return kMaxLoop;
      ModularResult h = read_umc(section.data(), pairs_end, i);
      ModularResult o = read_mc(section.data(), pairs_end, i);
      if (i > pairs_end) break;  // a pair cut off by the section's end
      handle += h.value;
      offset += as_signed(o.value);
      if (offset < 0 || offset > static_cast<int64_t>(loc.map_seeker)) return kInvalid;
      map.push_back({handle, static_cast<uint32_t>(offset)});
    }
    position += static_cast<int64_t>(size) + 2;
    running += static_cast<uint64_t>(size) + 2;
  }
  return kOk;
}

}  // namespace vx::dwg::r14
