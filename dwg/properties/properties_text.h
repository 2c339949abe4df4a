#pragma once
// Pieces of the DWG property reader shared by its files: charset conversion of property texts into
// the caller's charset, the "AC1015" header walk and the summary record.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/contract.h"
#include "dwg/base/source.h"
#include "dwg/base/status.h"

namespace vx::dwg::properties {

// Converts bytes in `source_charset` to the caller's charset. Returns OK or 3000.
Status convert(const char* source_charset, bool multibyte, const uint8_t* bytes, size_t length,
               const ExtractOptions* options, std::string& out);

// Stores converted text in a record field, NUL-terminated: at most `field_size` - 1 bytes, a UTF-8
// text cut before a character. An empty text leaves the field as it is; one character is kept.
void store(const std::string& converted, char* field, size_t field_size, bool utf8);

// The summary record of "AC1015" and R13/R14 drawings: its summary texts, revision number and
// custom properties. The record lies where the file header says (0x6C, "AC1015" drawings whose
// writer set it: `header_may_name_it`), or it is found through the object map; a drawing without
// one leaves the record as it is. Returns OK, 25, 3000, 3002 (a text running past the record), 12.
Status read_summary_record(Source& source, const ExtractOptions* options, const SourceInfo* info,
                           PropertyRecord* record, bool header_may_name_it);

// The dates and texts of an "AC1015" drawing (header variables and summary block).
Status read_r2000_properties(Source& source, const ExtractOptions* options, const SourceInfo* info,
                             PropertyRecord* record);

}  // namespace vx::dwg::properties
