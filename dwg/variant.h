#pragma once
// What distinguishes the DWG plug-ins that share this layer: its name, which rows of the version
// table it takes, the word it reports in error records, and its small rule differences.
#include <cstdint>

#include "common/contract.h"
#include "common/ovkbase.h"
#include "dwg/versions.h"

namespace vx::dwg {

struct DwgContext;
class Source;

struct DwgVariant {
  const char* name;         // the plug-in's name in its log lines: "OvkDwg15"
  uint32_t plugins;         // its DwgPlugin bit: the version rows that name it are read (tests may join bits)
  const char* engine_word;  // "dwg", "dwg2004" or "dwg2007" in error records
  bool stores_count_back;  // GetText5: the final byte count goes back into the EmbedContext
  // A reader with a text path of its own (the R13/R14 and the older lines): when set, it replaces the
  // version test and the stages of this layer, and `read_properties` replaces the property reader.
  // Both return 0 or an error code.
  int (*extract)(DwgContext& ctx) = nullptr;
  int (*read_properties)(Source& source, const ExtractOptions* options, const SourceInfo* info,
                         PropertyRecord* record, OvkLog log) = nullptr;
};

}  // namespace vx::dwg
