#pragma once
// The selection stage of the R13/R14 reader: which collected texts are written, which block texts
// are placed at their block references (moved, scaled and offset by the block's base point), and
// the reading order (top to bottom, then left to right).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "dwg/r14/r14_tables.h"

namespace vx::dwg::r14 {

struct PlacedText {
  double x = 0, y = 0, z = 0;
  uint32_t item = 0;  // the TextItem whose bytes are written
  // For the structured channel: what the text is when its place says more than the text itself
  // (OVK_ITEM_DIMENSION, 0: the item's own kind), the entity mode of what stands in model or paper
  // space (the text, its dimension or the reference that places it), and the block whose
  // placement shows it (index into Tables::blocks, -1 for none).
  uint8_t kind = 0;
  uint8_t entity_mode = kModeUnknown;
  int32_t block = -1;
};

struct SelectLimits {
  int max_depth = 32;                 // nesting depth of block references
  size_t max_copies = size_t{1} << 20;  // block texts placed by references, over the whole drawing
  size_t max_visits = size_t{1} << 20;  // blocks visited by the expansion, over the whole drawing
  size_t max_work = size_t{1} << 25;    // block members examined by the expansion
};

// Marks the suppressed items, expands block references and returns the texts to write in order.
void select_texts(Tables& tables, std::vector<PlacedText>& out, const SelectLimits& limits = {});

}  // namespace vx::dwg::r14
