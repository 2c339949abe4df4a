#pragma once
// What distinguishes the DWG plug-ins that share this layer: the versions each reads and how, the
// word it reports in error records, and the rule differences that go with the newest format.
#include <cstdint>

namespace vx::dwg {

struct DwgVariant {
  bool reads_ac1015;  // 2000 format read straight from the file
  bool reads_ac1018;  // 2004-format container, 8-bit text
  bool reads_ac1021;  // 2007 container, UTF-16 text
  bool reads_ac1024;  // 2004-format container, UTF-16 text, the 2010 object layout
  const char* engine_word;  // "dwg2004" or "dwg2007" in error records
  bool section_search_first_match;  // accept the first full match of a section name
  bool stores_count_back;  // GetText5: the final byte count goes back into the EmbedContext
  uint32_t property_versions;  // PropertyVersions bits accepted by GetProperty
};

}  // namespace vx::dwg
