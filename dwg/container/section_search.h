#pragma once
// Finding a section's description in a decoded section map by the bytes of its name.
#include <cstddef>
#include <cstdint>

namespace vx::dwg {

// How a name match beyond the first 64 bytes of the map is judged. The newest plug-in skips a match
// when the bytes 16 or 48 before it repeat the name's first bytes (a name quoted inside another
// description); the older plug-ins take the first full match.
enum class NameSearch : int {
  kFirstMatch = 0,
  kSkipQuoted = 1,
};

// Offset in map where the name's bytes start, or -1. Start offsets 0 to length - name_length - 1
// are tried.
int64_t find_section_name(const uint8_t* map, size_t map_length, const uint8_t* name, size_t name_length,
                        NameSearch search);

}  // namespace vx::dwg
