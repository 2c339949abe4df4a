#pragma once
// What distinguishes the DWG plug-ins that share this layer: its name, which rows of the version
// table it takes and the word it reports in error records.
#include <cstdint>

#include "common/contract.h"
#include "common/ovkbase.h"
#include "dwg/base/status.h"
#include "dwg/versions.h"

namespace vx::dwg {

struct DwgContext;
class Source;

struct DwgVariant {
  const char* name;         // the plug-in's name in its log lines: "OvkDwg15"
  uint32_t plugins;         // its DwgPlugin bit: the version rows that name it are read (tests may join bits)
  const char* engine_word;  // "dwg", "dwg2004" or "dwg2007" in error records
  bool stores_count_back;  // GetText5: the final byte count goes back into the EmbedContext
  // A plug-in that makes no version test reads a file that names none of its versions as this one.
  const VersionRow* any_file_as = nullptr;
  // How the log lines of the writing stage end ("Start Write Text File" and the like).
  const char* log_line_end = "\r\n";
  // A reader with a text path of its own (drawings older than R13): when set, it replaces the version
  // test and the stages of this layer.
  Status (*extract)(DwgContext& ctx) = nullptr;
  // A property reader of its own (R13/R14 and older drawings), in place of the version rows' one.
  // OK or the failure the plug-in's GetProperty returns.
  Status (*read_properties)(Source& source, const ExtractOptions* options, const SourceInfo* info,
                            PropertyRecord* record, OvkLog log) = nullptr;
};

}  // namespace vx::dwg
