// Which texts of a pre-R13 drawing are written and where: model texts, attribute values and
// definitions, block texts per insert (scaled, rotated, nested), dimension texts from their
// blocks, frozen layers, external references, reading order.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/text_items.h"
#include "dwg/r12/r12_entities.h"
#include "dwg/r12/r12_tables.h"
#include "tests/dwg/r12/r12_fixtures.h"

namespace {

using namespace vx::test;
using Texts = std::vector<std::string>;

R12Head on_layer(uint16_t layer) {
  R12Head h;
  h.layer = layer;
  return h;
}

// followers = 0x80 makes the attribute records after the insert, up to a seqend, belong to it.
R12Head with_attributes(uint16_t layer = 0) {
  R12Head h = on_layer(layer);
  h.followers = 0x80;
  return h;
}

// Layers get indexes 0, 1 and 2 in the order SetUp adds them. FROZEN (1) carries the frozen flag;
// OFF (2) has a negative colour, which marks it off but not hidden.
class R12Text : public ::testing::TestWithParam<const char*> {
 protected:
  R12Drawing d{GetParam()};
  void SetUp() override {
    d.add_layer("0");
    d.add_layer("FROZEN", vx::dwg::r12::kLayerFrozen);
    d.add_layer("OFF", 0, -7);
  }
  // Expects code 0 on every read and returns only the texts, in output order.
  Texts read() {
    const R12Result r = read_r12(d.build());
    EXPECT_EQ(r.code, 0);
    return r.texts;
  }
  // A block holding one text at (x, y) relative to base point (bx, by).
  uint16_t block_with_text(const std::string& name, const std::string& text, double x, double y, double bx = 0,
                           double by = 0, uint16_t text_layer = 0) {
    const uint16_t b = d.add_block(name);
    d.blocks(d.block_begin({}, bx, by, name));
    d.blocks(d.text(on_layer(text_layer), x, y, text));
    // The attribute definition sits one unit below the text. Inside a block it is hidden unless
    // constant, so only the text shows.
    d.blocks(d.attdef({}, x, y - 1, "DEFAULT", "TAG"));
    d.blocks(d.block_end());
    return b;
  }
};

TEST_P(R12Text, ModelTextsInReadingOrder) {
  d.model(d.text({}, 5, 0, "LOWER RIGHT"));
  d.model(d.text({}, 0, 0, "LOWER LEFT"));
  d.model(d.text({}, 9, 4, "TOP"));
  d.model(d.text(on_layer(1), 0, 9, "FROZEN"));
  d.model(d.text(on_layer(2), 0, 2, "OFF LAYER"));
  d.model(d.text({}, 0, 3, ""));
  // Order is top to bottom, then left to right: y 4, then y 2, then the two at y 0 by x. The
  // frozen text and the empty text give nothing; the off layer still shows.
  EXPECT_EQ(read(), (Texts{"TOP", "OFF LAYER", "LOWER LEFT", "LOWER RIGHT"}));
}

TEST_P(R12Text, AttributesOfAnInsertAndLooseDefinitions) {
  const uint16_t b = block_with_text("PART", "IN BLOCK", 0, 0);
  d.model(d.insert(with_attributes(), b, 0, 10));
  d.model(d.attrib({}, 0, 9, "VISIBLE", "A"));
  d.model(d.attrib({}, 0, 8, "HIDDEN", "B", vx::dwg::r12::kAttributeInvisible));
  d.model(d.attrib({}, 0, 7, "", "C"));
  d.model(d.attrib(on_layer(1), 0, 6, "ON FROZEN", "D"));
  d.model(d.seqend());
  d.model(d.attdef({}, 0, 5, "DEFAULT", "LOOSE TAG"));
  d.model(d.attrib({}, 0, 4, "STRAY VALUE", "E"));
  // Invisible, empty and frozen attribute values are dropped. A loose definition gives its tag,
  // and an attribute after the seqend is still written. "IN BLOCK" lands at y 10, above all the
  // others.
  EXPECT_EQ(read(), (Texts{"IN BLOCK", "VISIBLE", "LOOSE TAG", "STRAY VALUE"}));
}

TEST_P(R12Text, BlockTextsOncePerInsertAtTheirPlace) {
  const uint16_t b = block_with_text("TWICE", "B", 2, 3, 1, 1);
  d.model(d.insert({}, b, 10, 0, 2, 2));       // B at 10 + 2 * (2 - 1), 0 + 2 * (3 - 1) = (12, 4)
  d.model(d.insert({}, b, 0, 0, 1, 1, M_PI / 2));  // B at (-(3 - 1), 2 - 1) = (-2, 1)
  // Each neighbour sits one unit left or right of a placed "B" on the same line. The expected
  // order shows that each copy is sorted at its transformed place.
  d.model(d.text({}, 11, 4, "LEFT OF FIRST"));
  d.model(d.text({}, 13, 4, "RIGHT OF FIRST"));
  d.model(d.text({}, -3, 1, "LEFT OF SECOND"));
  d.model(d.text({}, -1, 1, "RIGHT OF SECOND"));
  EXPECT_EQ(read(), (Texts{"LEFT OF FIRST", "B", "RIGHT OF FIRST", "LEFT OF SECOND", "B", "RIGHT OF SECOND"}));
}

TEST_P(R12Text, NestedBlocksAndBlocksThatPlaceThemselves) {
  const uint16_t inner = block_with_text("INNER", "DEEP", 1, 0);
  const uint16_t outer = d.add_block("OUTER");
  d.blocks(d.block_begin({}, 0, 0, "OUTER"));
  d.blocks(d.insert({}, inner, 0, 5));
  d.blocks(d.insert({}, outer, 0, 50));  // itself: not followed
  d.blocks(d.text({}, 0, 0, "SHALLOW"));
  d.blocks(d.block_end());
  d.model(d.insert({}, outer, 100, 0));
  d.model(d.insert({}, 7, 0, 0));  // no such block
  // "DEEP" lands at (101, 5), above "SHALLOW" at (100, 0). The self-placement and the insert of
  // block 7, which has no definition, add nothing.
  EXPECT_EQ(read(), (Texts{"DEEP", "SHALLOW"}));
}

TEST_P(R12Text, FrozenLayersInsideAndOutsideBlocks) {
  d.add_layer("VISIBLE");  // 3
  // Layer "0" frozen: a block text on it takes the insert's layer and stays.
  R12Drawing& dr = d;
  const uint16_t on_zero = block_with_text("ON ZERO", "TAKES THE INSERT LAYER", 0, 0);
  const uint16_t on_frozen = block_with_text("ON FROZEN", "NEVER", 0, 0, 0, 0, 1);
  // Layer 3 is the visible layer added first in this test. The text on layer 0 shows, while the
  // text kept on frozen layer 1 does not.
  dr.model(dr.insert(on_layer(3), on_zero, 0, 10));
  dr.model(dr.insert(on_layer(3), on_frozen, 0, 20));
  // An insert on frozen layer 1 hides everything it places, including its own attribute.
  dr.model(dr.insert(with_attributes(1), on_zero, 0, 30));
  dr.model(dr.attrib({}, 0, 30, "OF A FROZEN INSERT", "T"));
  dr.model(dr.seqend());
  EXPECT_EQ(read(), (Texts{"TAKES THE INSERT LAYER"}));
}

// What the drawing hides, and on request where it would place it: texts and placements on a frozen
// layer (with everything they place), invisible attribute values, attribute definitions inside a
// block unless they are constant (with the "verify" flag too); a layer that is only off shows.
TEST_P(R12Text, HiddenTextsOnRequest) {
  using namespace vx::dwg::r12;
  const uint16_t tb = d.add_block("TB");
  d.blocks(d.block_begin({}, 0, 0, "TB"));
  d.blocks(d.text({}, 0, 0, "DRAWN"));
  d.blocks(d.attdef({}, 0, -1, "DEFAULT", "TAG"));
  d.blocks(d.attdef({}, 0, -2, "FIXED", "CONST", kAttributeConstant));
  // Flag 0x04 is the verify flag. The definition stays hidden inside the block, as a plain one
  // does.
  d.blocks(d.attdef({}, 0, -3, "CHECK", "VER", 0x04));
  d.blocks(d.block_end());
  d.model(d.text({}, 0, 100, "TOP"));
  d.model(d.text(on_layer(1), 0, 90, "COLD"));
  d.model(d.text(on_layer(2), 0, 80, "DARK"));
  d.model(d.insert(with_attributes(), tb, 0, 50));
  d.model(d.attrib({}, 0, 60, "VALUE", "A"));
  d.model(d.attrib({}, 0, 59, "SECRET", "B", kAttributeInvisible));
  d.model(d.attrib(on_layer(1), 0, 58, "ICE", "C"));
  d.model(d.seqend());
  d.model(d.insert(on_layer(1), tb, 0, 20));
  d.model(d.attdef({}, 0, 10, "DEFAULT", "LOOSE TAG"));
  const Bytes file = d.build();

  const R12Result shown = read_r12(file);
  EXPECT_EQ(shown.code, 0);
  // "DARK" on the off layer shows, and "FIXED", being constant, shows from the block. Both
  // placements of TB on the frozen layer give nothing.
  EXPECT_EQ(shown.texts, (Texts{"TOP", "DARK", "VALUE", "DRAWN", "FIXED", "LOOSE TAG"}));
  EXPECT_EQ(shown.hidden, std::vector<uint32_t>(6, OVK_HIDDEN_NONE));

  const R12Result all = read_r12(file, true);
  EXPECT_EQ(all.code, 0);
  // With hidden texts, the frozen insert at y 20 repeats all four block texts. The expected
  // reasons show that its two non-constant definitions report the definition reason rather than
  // the frozen layer.
  EXPECT_EQ(all.texts, (Texts{"TOP", "COLD", "DARK", "VALUE", "SECRET", "ICE", "DRAWN", "DEFAULT", "FIXED", "CHECK",
                              "DRAWN", "DEFAULT", "FIXED", "CHECK", "LOOSE TAG"}));
  constexpr uint32_t kShown = OVK_HIDDEN_NONE, kFrozen = OVK_HIDDEN_FROZEN_LAYER,
                     kInvisible = OVK_HIDDEN_INVISIBLE_ATTRIBUTE, kDefinition = OVK_HIDDEN_DEFINITION_IN_BLOCK;
  EXPECT_EQ(all.hidden, (std::vector<uint32_t>{kShown, kFrozen, kShown, kShown, kInvisible, kFrozen, kShown,
                                               kDefinition, kShown, kDefinition, kFrozen, kDefinition, kFrozen,
                                               kDefinition, kShown}));
  // The whole call flow takes the request from the options.
  EXPECT_EQ(extract_r12_utf8(file).text, "TOP\nDARK\nVALUE\nDRAWN\nFIXED\nLOOSE TAG\n");
  EXPECT_EQ(extract_r12_utf8(file, OVK_LANG_WESTERN, OVK_FLAG_INCLUDE_HIDDEN).text,
            "TOP\nCOLD\nDARK\nVALUE\nSECRET\nICE\nDRAWN\nDEFAULT\nFIXED\nCHECK\nDRAWN\nDEFAULT\nFIXED\nCHECK\nLOOSE TAG\n");
}

// A dimension shows the texts of its anonymous block at the dimension's place. A dimension on the
// frozen layer hides them, and "ABOVE" at y 2 sorts before "10.00" at y 1.
TEST_P(R12Text, DimensionTextsFromTheirBlocks) {
  const uint16_t dim_block = d.add_block("*D1", vx::dwg::r12::kBlockAnonymous);
  d.blocks(d.block_begin({}, 0, 0, "*D1"));
  d.blocks(d.line({}, 0, 0, 10, 0));
  d.blocks(d.text({}, 5, 1, "10.00"));
  d.blocks(d.block_end());
  const uint16_t frozen_dim = d.add_block("*D2", vx::dwg::r12::kBlockAnonymous);
  d.blocks(d.block_begin({}, 0, 0, "*D2"));
  d.blocks(d.text({}, 5, 3, "NOT SHOWN"));
  d.blocks(d.block_end());
  d.model(d.dimension({}, dim_block, 5, 1));
  d.model(d.dimension(on_layer(1), frozen_dim, 5, 3));
  d.model(d.text({}, 0, 2, "ABOVE"));
  EXPECT_EQ(read(), (Texts{"ABOVE", "10.00"}));
}

TEST_P(R12Text, ItemsNameTheirBlockAndDimensions) {
  // A title block placed with an attribute, and a dimension inside it: each text names the block
  // whose placement shows it; the dimension's text is a dimension.
  const uint16_t dim_block = d.add_block("*D1", vx::dwg::r12::kBlockAnonymous);
  d.blocks(d.block_begin({}, 0, 0, "*D1"));
  d.blocks(d.text({}, 5, 1, "10.00"));
  d.blocks(d.block_end());
  const uint16_t title = d.add_block("TITLE");
  d.blocks(d.block_begin({}, 0, 0, "TITLE"));
  d.blocks(d.text({}, 0, 5, "ACME"));
  d.blocks(d.dimension({}, dim_block, 5, 1));
  d.blocks(d.block_end());
  d.model(d.insert(with_attributes(), title, 0, 20));
  d.model(d.attrib({}, 0, 30, "SHEET 1", "SHEET"));
  d.model(d.seqend());
  d.model(d.dimension({}, dim_block, 5, 1));
  d.model(d.text({}, 0, 40, "LOOSE"));
  const R12Result r = read_r12(d.build());
  EXPECT_EQ(r.code, 0);
  // The sort is by y: LOOSE at 40, SHEET 1 at 30, ACME at 25, the dimension inside TITLE at 21,
  // the model dimension at 1.
  EXPECT_EQ(r.texts, (Texts{"LOOSE", "SHEET 1", "ACME", "10.00", "10.00"}));
  const std::string text = std::to_string(OVK_ITEM_TEXT) + " ", dimension = std::to_string(OVK_ITEM_DIMENSION) + " ";
  // The dimension inside TITLE names TITLE, the block whose placement shows it, not "*D1". A model
  // text or dimension has an empty block name.
  EXPECT_EQ(r.facts, (Texts{text, std::to_string(OVK_ITEM_ATTRIBUTE) + " TITLE", text + "TITLE", dimension + "TITLE",
                            dimension}));
}

TEST_P(R12Text, ExternalReferencesHaveNoDefinition) {
  // The external flag makes the reader ignore this definition, so "NOT OURS" is never placed.
  const uint16_t xref = d.add_block("SITE", vx::dwg::r12::kBlockExternal);
  d.blocks(d.block_begin({}, 0, 0, "SITE"));
  d.blocks(d.text({}, 0, 0, "NOT OURS"));
  d.blocks(d.block_end());
  d.model(d.insert({}, xref, 0, 0));
  d.model(d.text({}, 0, 0, "OURS"));
  EXPECT_EQ(read(), (Texts{"OURS"}));
}

// The texts must come out the same across R11, R10, R2.6, R2.10 and R1.50 layouts.
INSTANTIATE_TEST_SUITE_P(Releases, R12Text, ::testing::Values("AC1009", "AC1006", "AC1003", "AC2.10", "AC1.50"));

}  // namespace
