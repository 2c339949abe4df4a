#pragma once
// Attributes of 2018 drawings ("AC1032"): an ATTRIB or ATTDEF says in an attribute-type byte whether
// it is a single-line attribute, as in earlier versions, or a multi-line one that embeds a complete
// MTEXT. The embedded text follows the single-line value in the string stream, before the tag.
#include <cstdint>
#include <vector>

#include "dwg/base/status.h"
#include "dwg/objects/bit_cursor.h"
#include "dwg/text/text_clean.h"

namespace vx::dwg {

// Attribute types of the 2018 format.
constexpr uint8_t kAttributeSingleLine = 1;
constexpr uint8_t kAttributeMultiLine = 2;         // ATTRIB
constexpr uint8_t kAttributeMultiLineDefinition = 4;  // ATTDEF

inline bool is_multiline_attribute(uint8_t type) {
  return type == kAttributeMultiLine || type == kAttributeMultiLineDefinition;
}

// With the cursor right after the insertion point of a 2018 ATTRIB or ATTDEF: passes over the
// remaining text fields (as the data flags say), the version byte, and returns the attribute type.
uint8_t read_r2018_attribute_type(BitCursor& cursor, uint8_t data_flags);

// The texts of a multi-line attribute, read from its string stream.
struct MultiLineStrings {
  std::vector<uint8_t> value;  // the embedded text, or the single-line value when that is empty
  bool value_wide = false;
  bool value_missing = true;   // neither text has a character
  std::vector<uint8_t> tag;
  bool tag_wide = false;
};

// Reads the string stream of a multi-line ATTRIB (`definition` false) or ATTDEF, with the cursor at
// its start and `bit_size` the object's data bit size: the single-line value, then the embedded text
// (cleaned as multi-line text), then the tag, which is the last string of an ATTRIB and the last but
// one (before the prompt) of an ATTDEF. OK or the cleaning's failure.
Status read_r2018_multiline_strings(BitCursor& cursor, uint64_t bit_size, bool definition, const TextCleaner& cleaner,
                                    MultiLineStrings& out);

}  // namespace vx::dwg
