#pragma once
// The output stage: once the whole drawing is read, decide which collected texts are shown (block
// texts once per insert, texts of frozen layers left out, or on request written and marked hidden),
// put them in reading order and write them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_items.h"
#include "dxf/collection.h"
#include "dxf/language.h"

namespace vx::dxf {

class TextChannel;

struct OutputRules {
  bool newer_rules = false;     // paper-space blocks are shown without an insert
  ByteRule rule = ByteRule::single;
  size_t max_nesting = 64;      // insert chains deeper than this are not followed
  size_t max_placed = 1'000'000;  // upper bound of block placements, and of text copies
  // With an output size limit, no more copies than the limit has bytes: each shown text costs one.
  bool has_size_limit = false;
  uint32_t size_limit = 0;
  bool items = false;  // the structured channel is asked for: resolve the layouts of placements
  bool include_hidden = false;  // also the texts the drawing hides, where it would place them
};

// Selection and ordering, without writing: the indices of the selected texts in reading order.
std::vector<uint32_t> select_and_order(Collection& collection, const OutputRules& rules);

// Writes the texts; code 0 or the channel's code. With `items`, each written text also goes there
// with what it is (the structured channel); 24 when the item sink stops.
int write_texts(const Collection& collection, const std::vector<uint32_t>& order, const OutputRules& rules,
                TextChannel& channel, const OvkItemSink* items = nullptr);

// The write-time transform of one piece (a text split at "\P" and "^J"): the caret forms of
// control characters and "\^"; the formatting codes are already gone.
void transform_piece(std::string_view piece, const OutputRules& rules, std::string& out);

// True when text a comes before text b in reading order (0.001 tolerance).
bool reads_before(const Point& a, const Point& b);

}  // namespace vx::dxf
