#pragma once
// What distinguishes the DWG plug-ins that share this layer: the versions each reads and how, the
// word it reports in error records, and the rule differences that go with the newest format.
#include <cstdint>

#include "common/contract.h"
#include "common/ovkbase.h"

namespace vx::dwg {

struct DwgContext;
class Source;

struct DwgVariant {
  bool reads_ac1015;  // 2000 format read straight from the file
  bool reads_ac1018;  // 2004-format container, 8-bit text
  bool reads_ac1021;  // 2007 container, UTF-16 text
  bool reads_ac1024;  // 2004-format container, UTF-16 text, the 2010 object layout
  const char* engine_word;  // "dwg2004" or "dwg2007" in error records
  bool section_search_first_match;  // 2007 container: accept the first full match of a section name
  bool stores_count_back;  // GetText5: the final byte count goes back into the EmbedContext
  uint32_t property_versions;  // PropertyVersions bits accepted by GetProperty
  // A reader with a text path of its own (the R13/R14 line): when set, it replaces the version test
  // and the stages of this layer, and `read_properties` replaces the property reader. Both return
  // 0 or an error code.
  int (*extract)(DwgContext& ctx) = nullptr;
  int (*read_properties)(Source& source, const ExtractOptions* options, const SourceInfo* info,
                         PropertyRecord* record, OvkLog log) = nullptr;
  bool reads_ac1027 = false;  // 2013: 2004-format container, the 2010 layout and its 2013 additions
  bool reads_ac1032 = false;  // 2018: as 2013, with multi-line attributes
};

}  // namespace vx::dwg
