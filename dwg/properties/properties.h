#pragma once
// Document properties of DWG drawings: the summary information of "AC1018" and later drawings and
// the header dates and summary record of "AC1015" drawings (texts, revision number, dates, custom
// properties), stored in the engine's PropertyRecord.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/contract.h"
#include "common/ovkbase.h"
#include "dwg/base/source.h"
#include "dwg/base/status.h"
#include "dwg/variant.h"

namespace vx::dwg {

// Where the reader logs (only when flags has OVK_FLAG_LOG); log 0 = none.
struct PropertyLog {
  OvkLog log = 0;
  uint32_t flags = 0;
};

// Zeroes the record and fills it, for the versions whose row names one of the variant's plug-ins
// as a property reader. Returns OK, -1 (version not accepted), 25 (short read), 3003 (no
// summary information, or a text too long), 3000 (conversion failed, or no summary marker in an
// "AC1015" summary block), 3002 (damaged header section, or a summary record's text running past
// the record), 12 (allocation).
Status read_dwg_properties(Source& source, const ExtractOptions* options, const SourceInfo* info,
                           PropertyRecord* record, const DwgVariant& variant, PropertyLog log = {});

// The texts of a total editing time (days, milliseconds) and of a date (Julian day, milliseconds,
// shown as stored), as one-byte text before conversion: "49 hours 0 minutes ", "2010-1-1 8:0:0 ".
std::string format_dwg_editing_time(uint32_t days, uint32_t milliseconds);
std::string format_dwg_date(uint32_t julian_day, uint32_t milliseconds);

// Converts a formatted time text (one-byte "Shift_JIS") to the caller's charset and stores it in a
// 256-byte field. Returns OK or 3000.
Status store_dwg_time_text(const std::string& text, const ExtractOptions* options, char* field, size_t field_size);

}  // namespace vx::dwg
