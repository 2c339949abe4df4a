#pragma once
// Which texts of a pre-R13 drawing are written, where they stand, and in which order: model texts
// and attribute values where they are, block texts once per insert (nested inserts too), the text
// of each dimension from its anonymous block; nothing on a frozen layer, no invisible attribute and
// no attribute definition inside a block but a constant one (all of these on request, marked hidden);
// top to bottom, then left to right.
#include <cstdint>
#include <vector>

#include "dwg/r12/r12_lists.h"
#include "dwg/r12/r12_tables.h"

namespace vx::dwg::r12 {

struct PlacedText {
  double x = 0, y = 0;
  uint32_t text = 0;  // into DrawingTexts
  // For the structured channel: the block whose placement shows the text (block-table index, -1
  // for none) and whether it is the text of a dimension.
  int32_t block = -1;
  bool dimension = false;
  uint8_t hidden = 0;  // OVK_HIDDEN_*: why the drawing does not show the text here
};

// Reads block definitions on demand, once each.
class BlockLists {
 public:
  BlockLists(ListWalker& walker, const std::vector<TableEntry>& blocks, DrawingTexts& texts)
      : walker_(walker), blocks_(blocks), texts_(texts), state_(blocks.size(), kUnread), lists_(blocks.size()) {}
  // The definition of a block-table index, or null (no such block, an external reference, or a
  // definition that cannot be read). 3002 in `status` when reading it met a damaged record.
  const EntityList* get(uint16_t block, Status& status);

 private:
  enum State : uint8_t { kUnread, kRead, kMissing };
  ListWalker& walker_;
  const std::vector<TableEntry>& blocks_;
  DrawingTexts& texts_;
  std::vector<State> state_;
  std::vector<EntityList> lists_;
};

struct SelectInput {
  const EntityList* model = nullptr;
  const DrawingTexts* texts = nullptr;
  const std::vector<TableEntry>* layers = nullptr;
  BlockLists* blocks = nullptr;
  size_t max_placed = 0;  // the output holds at most this many placed texts
  bool include_hidden = false;  // also the texts the drawing hides, where it would place them
};

// The texts to write, in reading order. OK, or 3002 from reading a block definition.
Status select_texts(const SelectInput& in, std::vector<PlacedText>& out);

}  // namespace vx::dwg::r12
