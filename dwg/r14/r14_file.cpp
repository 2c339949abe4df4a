#include "dwg/r14/r14_file.h"

#include "common/contract.h"
#include "dwg/bit_cursor.h"

namespace vx::dwg::r14 {

int read_locators(std::span<const uint8_t> file, Locators& out) {
  Result<FileLocators> found = read_file_locators(file);
  if (!found.ok()) return found.status();
  out = found.value();
  return OVK_OK;
}

int read_locators(Source& source, Locators& out) {
  uint8_t head[75];
  const size_t got = source.read_at(0, head, sizeof head);
  return read_locators(std::span<const uint8_t>(head, got), out);
}

int read_object_map(std::span<const uint8_t> file, const Locators& loc, const MapOptions& options,
                    std::vector<ObjectMapEntry>& map) {
  map.clear();
  uint64_t position = loc.map_seeker;
  uint64_t running = 0;  // offset within the map
  uint32_t guard = 0;    // sections and pairs together, over the whole map
  while (loc.map_size >= 2 && running < static_cast<uint64_t>(loc.map_size) - 2) {
    if (options.loop_guard && ++guard > OVK_LOOP_GUARD_ROUNDS) break;  // the map simply ends here
    if (position > file.size() || file.size() - position < 2) return OVK_ERR_CANT_READ;
    // The section size is big-endian and counts itself and the pairs, not the CRC after them.
    uint32_t size = (static_cast<uint32_t>(file[position]) << 8) | file[position + 1];
    if (size <= 2) break;
    if (file.size() - position - 2 < size) return OVK_ERR_CANT_READ;
    const uint8_t* section = file.data() + position + 2;
    const size_t pairs_end = size - 2;
    size_t i = 0;
    uint32_t handle = 0;
    int64_t offset = 0;
    while (i < pairs_end) {
      if (options.loop_guard && ++guard > OVK_LOOP_GUARD_ROUNDS) return OVK_ERR_MAX_LOOP;
      ModularResult h = read_umc(section, pairs_end, i);
      ModularResult o = read_mc(section, pairs_end, i);
      if (i > pairs_end) break;  // a pair cut off by the section's end
      handle += h.value;
      offset += as_signed(o.value);
      if (offset < 0 || offset > static_cast<int64_t>(loc.map_seeker)) return OVK_ERR_INVALID_DRAWING;
      map.push_back({handle, static_cast<uint32_t>(offset)});
    }
    position += static_cast<uint64_t>(size) + 2;
    running += static_cast<uint64_t>(size) + 2;
  }
  return OVK_OK;
}

}  // namespace vx::dwg::r14
