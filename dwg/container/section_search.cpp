#include "dwg/container/section_search.h"

#include <cstring>

namespace vx::dwg {

namespace {

// A match this far into the map may be the name quoted inside an earlier description: when the
// bytes 16 or 48 before it repeat any of the name's first four bytes in the same place, it is not
// the start of a description. Zero bytes of the name (the high bytes of UTF-16 names) are not
// compared: the description fields before a name are full of zeros, so they prove nothing.
bool looks_quoted(const uint8_t* map, size_t k, const uint8_t* name, size_t name_length) {
  const size_t check = name_length < 4 ? name_length : 4;
  for (size_t i = 0; i < check; ++i) {
    if (name[i] == 0) continue;
    if (map[k - 16 + i] == name[i] || map[k - 48 + i] == name[i]) return true;
  }
  return false;
}

}  // namespace

int64_t find_section_name(const uint8_t* map, size_t map_length, const uint8_t* name, size_t name_length,
                        NameSearch search) {
  if (map == nullptr || name == nullptr || name_length == 0 || map_length <= name_length) return -1;
  const size_t last = map_length - name_length;  // exclusive: the very last start is not tried
  for (size_t k = 0; k < last; ++k) {
    if (map[k] != name[0] || std::memcmp(map + k, name, name_length) != 0) continue;
    if (k < 64 || search == NameSearch::kFirstMatch) return static_cast<int64_t>(k);
    if (!looks_quoted(map, k, name, name_length)) return static_cast<int64_t>(k);
  }
  return -1;
}

}  // namespace vx::dwg
