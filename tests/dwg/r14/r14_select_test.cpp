// The selection stage on hand-made tables: where block texts land (scale, base point, nesting),
// and the bounds that keep the expansion of nested references finite.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "common/text_items.h"
#include "dwg/r14/r14_select.h"

namespace {

using namespace vx::dwg::r14;

uint32_t add_text(Tables& t, uint32_t handle, double x, double y, const char* s, uint32_t owner = 0) {
  TextItem& item = t.add_text(s, std::char_traits<char>::length(s));
  item.handle = handle;
  item.x = x;
  item.y = y;
  item.owner = owner;
  item.parent = owner;
  return static_cast<uint32_t>(t.texts.size() - 1);
}

BlockRecord block(uint32_t handle, uint32_t first, uint32_t last, double bx = 0, double by = 0) {
  BlockRecord b;
  b.handle = handle;
  b.first_entity = first;
  b.last_entity = last;
  b.bx = bx;
  b.by = by;
  return b;
}

InsertRecord insert(uint32_t handle, uint32_t block, double x, double y, double s = 1, bool top = true) {
  InsertRecord i;
  i.handle = handle;
  i.block = block;
  i.x = x;
  i.y = y;
  i.sx = i.sy = i.sz = s;
  i.owned_by_code3 = top ? 1 : 0;
  return i;
}

struct Placed {
  std::string text;
  double x, y;
};

std::vector<Placed> select(Tables& t, const SelectLimits& limits = {}) {
  std::vector<PlacedText> out;
  select_texts(t, out, limits);
  std::vector<Placed> r;
  for (const PlacedText& p : out) r.push_back({std::string(t.text_of(t.texts[p.item])), p.x, p.y});
  return r;
}

// A table's cells and a block's nested references are also found by their owner when the block's
// entity range misses them; a damaged drawing whose block has handle 0 and owns nothing is safe.
TEST(R14Select, MembersFoundByTheirOwner) {
  Tables t;
  t.blocks.push_back(block(0x40, 0x60, 0x50));  // a range in the wrong order
  add_text(t, 0x58, 1, 1, "cell", 0x40);
  t.texts.back().entity_mode = kModeOwned;
  t.blocks.push_back(block(0x70, 0x71, 0x71));
  add_text(t, 0x71, 0, 0, "nested", 0x70);
  InsertRecord nested = insert(0x59, 0x70, 5, 5, 1, false);
  nested.owner = 0x40;
  t.inserts.push_back(nested);
  InsertRecord table = insert(0x30, 0x40, 0, 0);
  table.is_table = 1;
  t.inserts.push_back(table);
  std::vector<Placed> r = select(t);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].text, "nested");  // at (5, 5)
  EXPECT_EQ(r[1].text, "cell");

  Tables damaged;
  damaged.blocks.push_back(block(0, 1, 0));
  InsertRecord zero = insert(0x30, 0, 0, 0);
  zero.is_table = 1;
  damaged.inserts.push_back(zero);
  EXPECT_TRUE(select(damaged).empty());
}

TEST(R14Select, BlockTextsPlacedWithScaleAndBasePoint) {
  Tables t;
  t.blocks.push_back(block(0x40, 0x42, 0x42, 10, 20));
  add_text(t, 0x42, 12, 25, "A", 0x40);
  t.inserts.push_back(insert(0x50, 0x40, 100, 100));
  t.inserts.push_back(insert(0x51, 0x40, 0, 0, 2));
  std::vector<Placed> r = select(t);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_DOUBLE_EQ(r[0].x, 102);
  EXPECT_DOUBLE_EQ(r[0].y, 105);
  EXPECT_DOUBLE_EQ(r[1].x, 4);
  EXPECT_DOUBLE_EQ(r[1].y, 10);
}

TEST(R14Select, NestedReferencesAccumulateTheirPlacement) {
  // OUTER (base 0,0) holds a reference to INNER at (5, 5) scaled by 3; INNER (base 1, 1) holds a text at (2, 2).
  Tables t;
  t.blocks.push_back(block(0x40, 0x42, 0x43));
  t.blocks.push_back(block(0x60, 0x62, 0x62, 1, 1));
  t.inserts.push_back(insert(0x43, 0x60, 5, 5, 3, false));
  add_text(t, 0x62, 2, 2, "inner", 0x60);
  t.inserts.push_back(insert(0x70, 0x40, 100, 0, 2));
  std::vector<Placed> r = select(t);
  ASSERT_EQ(r.size(), 1u);
  // 100 + 2 * (5 + 3 * (2 - 1)) = 116.
  EXPECT_DOUBLE_EQ(r[0].x, 116);
  EXPECT_DOUBLE_EQ(r[0].y, 16);
}

TEST(R14Select, ExpansionStaysBounded) {
  // Each block holds ten references to the next one and one text: 10^8 placements if unbounded.
  Tables t;
  const int kLevels = 8;
  for (int level = 0; level < kLevels; ++level) {
    uint32_t base = 0x1000 * (level + 1);
    t.blocks.push_back(block(base, base + 1, base + 11));
    add_text(t, base + 1, level, level, "t", base);
    if (level + 1 < kLevels)
      for (uint32_t k = 0; k < 10; ++k) t.inserts.push_back(insert(base + 2 + k, base + 0x1000, k, 0, 1, false));
  }
  t.inserts.push_back(insert(0x90000, 0x1000, 0, 0));
  SelectLimits limits;
  limits.max_copies = 5000;
  limits.max_visits = 5000;
  std::vector<Placed> r = select(t, limits);
  EXPECT_LE(r.size(), 5000u);
  EXPECT_GT(r.size(), 0u);
}

TEST(R14Select, PositionsThatAreNoNumbersSortLast) {
  Tables t;
  add_text(t, 1, 0, std::numeric_limits<double>::quiet_NaN(), "nan");
  add_text(t, 2, 0, 1, "one");
  add_text(t, 3, std::numeric_limits<double>::quiet_NaN(), 5, "five");
  add_text(t, 4, 1, 5, "five right");
  std::vector<Placed> r = select(t);
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].text, "five right");
  EXPECT_EQ(r[1].text, "five");
  EXPECT_EQ(r[2].text, "one");
  EXPECT_EQ(r[3].text, "nan");
}

TEST(R14Select, PlacedTextsSayTheirBlockKindAndSpace) {
  // A title block placed in paper space, a dimension of model space drawn by its anonymous block,
  // a text of model space and the attribute value of a reference of model space.
  Tables t;
  t.item_facts = true;
  t.blocks.push_back(block(0x40, 0x42, 0x42));
  add_text(t, 0x42, 0, 0, "title", 0x40);
  BlockRecord drawn = block(0x80, 0x82, 0x82);
  drawn.anonymous = 1;
  t.blocks.push_back(drawn);
  add_text(t, 0x82, 0, 30, "12.5", 0x80);
  DimensionRecord d;
  d.handle = 0x70;
  d.block = 0x80;
  d.entity_mode = kModeModel;
  t.dimensions.push_back(d);
  t.dimstyle_refs.push_back(0x70);  // the dimension's style refers to it: its block is in use
  t.texts[add_text(t, 0x90, 0, 20, "model")].entity_mode = kModeModel;
  InsertRecord in_paper = insert(0x50, 0x40, 0, 40);
  in_paper.entity_mode = kModePaper;
  t.inserts.push_back(in_paper);
  InsertRecord in_model = insert(0x51, 0x40, 0, 10);
  in_model.entity_mode = kModeModel;
  t.inserts.push_back(in_model);
  TextItem& value = t.texts[add_text(t, 0x52, 0, 10, "value", 0x51)];
  value.attribute = 1;
  value.entity_mode = kModeOwned;

  std::vector<PlacedText> out;
  select_texts(t, out);
  struct Want {
    const char* text;
    uint8_t kind, mode;
    int32_t block;
  };
  const Want want[] = {{"title", 0, kModePaper, 0},   {"12.5", OVK_ITEM_DIMENSION, kModeModel, -1},
                       {"model", 0, kModeModel, -1}, {"value", 0, kModeModel, 0},
                       {"title", 0, kModeModel, 0}};
  ASSERT_EQ(out.size(), std::size(want));
  for (size_t i = 0; i < out.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(t.text_of(t.texts[out[i].item]), want[i].text);
    EXPECT_EQ(out[i].kind, want[i].kind);
    EXPECT_EQ(out[i].entity_mode, want[i].mode);
    EXPECT_EQ(out[i].block, want[i].block);
  }
}

}  // namespace
