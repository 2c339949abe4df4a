#pragma once
// Pieces of the DWG property reader shared by its files: charset conversion of property texts into
// the caller's charset and the "AC1015" header walk.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/contract.h"
#include "dwg/base/source.h"

namespace vx::dwg::properties {

// Converts bytes in `source_charset` to the caller's charset. Returns 0 or 3000.
int convert(const char* source_charset, bool multibyte, const uint8_t* bytes, size_t length,
            const ExtractOptions* options, std::string& out);

// Stores converted text in a record field: at most `field_size` bytes; under 2 bytes leaves it zero.
void store(const std::string& converted, char* field, size_t field_size);

// The dates and texts of an "AC1015" drawing (header variables and summary block).
int read_r2000_properties(Source& source, const ExtractOptions* options, const SourceInfo* info,
                          PropertyRecord* record);

}  // namespace vx::dwg::properties
