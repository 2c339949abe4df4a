#pragma once
// Entity lists of a pre-R13 drawing: the model entities, and one list per block definition. A list
// runs through its section record by record and may jump to another place (an edited drawing
// continues its lists in the extra section); a block's list runs from its BLOCK record to its
// ENDBLK. What the lists keep is what text extraction needs: texts with their positions, inserts
// with their attributes, dimensions.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "dwg/r12/r12_header.h"
#include "dwg/r12/r12_tables.h"

namespace vx::dwg::r12 {

enum class TextRole : uint8_t {
  text,              // TEXT
  attribute_value,   // the value of an ATTRIB
  attribute_tag,     // the tag of an attribute definition standing in the model entities
  definition_value,  // the default value of an attribute definition inside a block
};

struct TextRecord {
  double x = 0, y = 0;
  std::string_view bytes;  // the stored 8-bit text (a view into the file)
  uint16_t layer = 0;
  TextRole role = TextRole::text;
  std::string_view tag;    // attributes and attribute definitions: the tag (a view into the file)
  // OVK_HIDDEN_* of the text itself: an invisible attribute, a definition inside a block that is not
  // constant. Layers are decided where the text is placed.
  uint8_t hidden = 0;
};

struct InsertRecord {
  uint16_t block = 0;
  uint16_t layer = 0;
  double x = 0, y = 0, scale_x = 1, scale_y = 1, rotation = 0;
  uint32_t first_attribute = 0;  // into EntityList::attributes
  uint32_t attribute_count = 0;
};

struct DimensionRecord {
  uint16_t block = 0;  // the anonymous block that draws the dimension and holds its text
  uint16_t layer = 0;
};

struct EntityList {
  std::vector<uint32_t> texts;       // into DrawingTexts
  std::vector<uint32_t> attributes;  // into DrawingTexts, runs owned by the inserts
  std::vector<InsertRecord> inserts;
  std::vector<DimensionRecord> dimensions;
  double base_x = 0, base_y = 0;  // block definitions: the base point
};

using DrawingTexts = std::vector<TextRecord>;

// Walks lists over one file. Each record is visited at most once by all walks of one walker, so
// lists that meet or run in a circle end instead of running forever.
class ListWalker {
 public:
  // `blocks`: the block table, which the first releases' inserts name their block by.
  ListWalker(std::span<const uint8_t> file, const Header& header, const std::vector<TableEntry>& blocks);

  // The model entities (the first releases: without the block definitions among them). OK, or 3002
  // when a record overruns its section, a jump leads nowhere or the list comes back to a record it has read.
  Status read_model(DrawingTexts& texts, EntityList& out);
  // A block definition starting at a block-table address. OK or 3002 as above; a definition that
  // runs into a record read before ends there.
  Status read_block(uint32_t address, DrawingTexts& texts, EntityList& out);

 private:
  Status walk(uint64_t position, bool definition, DrawingTexts& texts, EntityList& out);
  bool section_of(uint64_t position, uint64_t& end) const;
  uint64_t jump_target(uint32_t address) const;
  uint16_t block_named(std::string_view name) const;

  std::span<const uint8_t> file_;
  const Header& header_;
  const std::vector<TableEntry>& blocks_;
  std::vector<bool> visited_;
};

}  // namespace vx::dwg::r12
