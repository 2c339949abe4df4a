// The object layer on objects built field by field: decoders, handle walks, block resolution and
// reading order, every behaviour over every version from R13 to 2018 (R13/R14 and 2000 through whole
// files, the later versions through section images).
#include <gtest/gtest.h>

#include "common/result_words.h"
#include "dwg_fixtures.h"

using namespace vx::test::dwgfx;
using vx::test::BitWriter;
using vx::test::XrecordItems;
using vx::test::patch_bit_size;

namespace {

constexpr const int (&kVersions)[8] = kAllVersions;

Result run(int v, const Objects& objects, const ExtractOptions& options = utf8_options()) {
  return run_version(v, objects, options);
}

TEST(ObjectLayer, TextsComeTopToBottomThenLeftToRight) {
  for (int v : kVersions) {
    SCOPED_TRACE(v);
    Objects o = {{0x20, text(v, 0x20, 5, 10, "right")},
                 {0x21, text(v, 0x21, 0, 10, "left")},
                 {0x22, mtext(v, 0x22, 50, 20, "{\\fArial|b0;Hello}\\PWorld")},
                 {0x23, text(v, 0x23, -5, -1, "%%c50")}};
    Result r = run(v, o);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.text, "Hello\r\nWorld|left|right|\xE2\x8C\x80" "50|");  // the diameter sign
  }
}

TEST(ObjectLayer, BlockTextsAreWrittenOncePerReference) {
  for (int v : kVersions) {
    SCOPED_TRACE(v);
    Objects o = {{0x30, block_header(v, 0x30, "DOOR", {0x31})},
                 {0x31, text(v, 0x31, 1, 1, "door")},
                 {0x40, insert(v, 0x40, 0, 0, 0x30)},
                 {0x41, insert(v, 0x41, 100, 0, 0x30)},
                 {0x42, insert(v, 0x42, 0, -100, 0x30)},
                 {0x50, text(v, 0x50, 0, 50, "title")}};
    Result r = run(v, o);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.text, "title|door|door|door|");
  }
}

// References nested in blocks are followed to any depth, and a block holding a reference is placed
// wherever it is placed, each time from its own placement.
TEST(ObjectLayer, NestedReferencesAtEveryPlacement) {
  for (int v : kVersions) {
    SCOPED_TRACE(v);
    Objects o = {{0x30, block_header(v, 0x30, "OUTER", {0x31})},
                 {0x31, insert(v, 0x31, 0, 10, 0x40)},
                 {0x40, block_header(v, 0x40, "MIDDLE", {0x41, 0x42})},
                 {0x41, text(v, 0x41, 0, 0, "middle")},
                 {0x42, insert(v, 0x42, 0, -1, 0x50)},
                 {0x50, block_header(v, 0x50, "INNER", {0x51})},
                 {0x51, text(v, 0x51, 0, 0, "inner")},
                 {0x60, insert(v, 0x60, 0, 50, 0x30)},
                 {0x61, insert(v, 0x61, 0, -100, 0x30)},
                 {0x70, text(v, 0x70, 0, -60, "mid-page")}};
    Result r = run(v, o);
    EXPECT_EQ(r.rc, 0);
    // OUTER at y 50 and -100: its reference to MIDDLE at 60 and -90, MIDDLE's to INNER one below.
    EXPECT_EQ(r.text, "middle|inner|mid-page|middle|inner|");
  }
}

TEST(ObjectLayer, UnplacedBlockTextsComeThroughTheFallback) {
  for (int v : kVersions) {
    SCOPED_TRACE(v);
    Objects o = {{0x30, block_header(v, 0x30, "NOTE", {0x31, 0x32})},
                 {0x31, text(v, 0x31, 0, 0, "low")},
                 {0x32, text(v, 0x32, 0, 9, "high")}};
    Result r = run(v, o);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.text, "high|low|");
  }
}

TEST(ObjectLayer, AttributeValuesGoWithTheirReference) {
  for (int v : kVersions) {
    SCOPED_TRACE(v);
    Objects o = {{0x30, block_header(v, 0x30, "TAGGED", {0x31, 0x32})},
                 {0x31, attribute(v, false, 0x31, 0, 0, "default", "TAG", 0x30)},
                 {0x32, text(v, 0x32, 0, 0, "in block")},
                 {0x40, insert(v, 0x40, 10, 10, 0x30, {0x41})},
                 {0x41, attribute(v, true, 0x41, 10, 10, "value", "TAG", 0x40)}};
    Result r = run(v, o);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.text, "value|in block|");
  }
}

// What the drawing shows and what it hides, case by case, as the DXF readers decide it: texts and
// the values of references in model space are hidden on a frozen layer (a layer only switched off
// still shows them); invisible attribute values are hidden wherever they stand; an attribute
// definition shows its tag in model space and nothing inside a placed block, unless it is constant,
// when it shows its default value there. On request the hidden texts come too, where the drawing
// would place them (at one point after the shown ones, by reason), their items marked with the
// reason. Every case runs through every version, with and without the request.
struct VisibilityCase {
  const char* name;
  Objects (*objects)(int v);
  const char* text;         // what the drawing shows
  const char* with_hidden;  // the text with the hidden texts requested
  const char* hidden;       // the hidden items then, each as "text:reason|"
};

constexpr uint32_t kLayer0 = 0x10, kOff = 0x11, kFrozen = 0x12;
constexpr uint32_t kInvisible = 1, kConstant = 2, kVerify = 4;

// The drawing's layers and a text that is always shown, with the case's objects.
Objects with_layers(int v, Objects more) {
  Objects o = {{kLayer0, layer(v, kLayer0, "0", false)},
               {kOff, layer(v, kOff, "OFF", false, true)},
               {kFrozen, layer(v, kFrozen, "FROZEN", true)},
               {0x20, text(v, 0x20, 0, 100, "top")}};
  o.insert(o.end(), more.begin(), more.end());
  return o;
}

// A block holding `members` and a text "drawn" at (0, -50), placed once at (0, 0) with the attribute
// values `values`.
Objects placed_block(int v, Objects members, Objects values = {}) {
  members.push_back({0x3F, text(v, 0x3F, 0, -50, "drawn")});
  std::vector<uint32_t> handles, value_handles;
  for (const auto& m : members) handles.push_back(m.first);
  for (const auto& a : values) value_handles.push_back(a.first);
  Objects o = {{0x30, block_header(v, 0x30, "BLK", handles)}};
  o.insert(o.end(), members.begin(), members.end());
  o.push_back({0x40, insert(v, 0x40, 0, 0, 0x30, value_handles)});
  o.insert(o.end(), values.begin(), values.end());
  return with_layers(v, std::move(o));
}

const VisibilityCase kVisibility[] = {
    {"text on a frozen layer",
     [](int v) { return with_layers(v, {{0x21, text(v, 0x21, 0, 0, "cold", vx::dwg::kTypeText, kFrozen)}}); }, "top|",
     "top|cold|", "cold:frozen_layer|"},
    {"text on a layer switched off",
     [](int v) { return with_layers(v, {{0x21, text(v, 0x21, 0, 0, "dark", vx::dwg::kTypeText, kOff)}}); },
     "top|dark|", "top|dark|", ""},
    {"attribute value",
     [](int v) { return placed_block(v, {}, {{0x41, attribute(v, true, 0x41, 0, 0, "value", "A", 0x40)}}); },
     "top|value|drawn|", "top|value|drawn|", ""},
    {"invisible attribute value",
     [](int v) {
       return placed_block(v, {}, {{0x41, attribute(v, true, 0x41, 0, 0, "secret", "A", 0x40, kInvisible)}});
     },
     "top|drawn|", "top|secret|drawn|", "secret:invisible_attribute|"},
    {"attribute value on a frozen layer",
     [](int v) {
       return placed_block(v, {}, {{0x41, attribute(v, true, 0x41, 0, 0, "cold", "A", 0x40, 0, kFrozen)}});
     },
     "top|drawn|", "top|cold|drawn|", "cold:frozen_layer|"},
    {"invisible attribute value on a frozen layer is hidden as invisible",
     [](int v) {
       return placed_block(v, {}, {{0x41, attribute(v, true, 0x41, 0, 0, "PN-4711", "A", 0x40, kInvisible, kFrozen)}});
     },
     "top|drawn|", "top|PN-4711|drawn|", "PN-4711:invisible_attribute|"},
    {"definition in model space shows its tag",
     [](int v) { return with_layers(v, {{0x21, attribute(v, false, 0x21, 0, 0, "default", "MODELTAG", 0)}}); },
     "top|MODELTAG|", "top|MODELTAG|", ""},
    {"invisible definition in model space shows its tag",
     [](int v) {
       return with_layers(v, {{0x21, attribute(v, false, 0x21, 0, 0, "default", "MODELTAG", 0, kInvisible)}});
     },
     "top|MODELTAG|", "top|MODELTAG|", ""},
    {"definition in a placed block",
     [](int v) { return placed_block(v, {{0x31, attribute(v, false, 0x31, 0, 0, "default", "TAG", 0x30)}}); },
     "top|drawn|", "top|default|drawn|", "default:definition_in_block|"},
    {"definition to verify in a placed block",
     [](int v) {
       return placed_block(v, {{0x31, attribute(v, false, 0x31, 0, 0, "default", "TAG", 0x30, kVerify)}});
     },
     "top|drawn|", "top|default|drawn|", "default:definition_in_block|"},
    {"constant definition in a placed block shows its value",
     [](int v) {
       return placed_block(v, {{0x31, attribute(v, false, 0x31, 0, 0, "fixed", "TAG", 0x30, kConstant)}});
     },
     "top|fixed|drawn|", "top|fixed|drawn|", ""},
    {"text of a block on a frozen layer",
     [](int v) { return placed_block(v, {{0x31, text(v, 0x31, 0, 0, "inside", vx::dwg::kTypeText, kFrozen)}}); },
     "top|inside|drawn|", "top|inside|drawn|", ""},
    {"invisible value of a reference inside a block",
     [](int v) {
       Objects o = {{0x50, block_header(v, 0x50, "INNER", {0x51})},
                    {0x51, text(v, 0x51, 0, 0, "inner")},
                    {0x32, attribute(v, true, 0x32, 0, 0, "hidden", "A", 0x31, kInvisible)},
                    {0x33, attribute(v, true, 0x33, 0, 0, "nested", "B", 0x31)}};
       Objects all = placed_block(v, {{0x31, insert(v, 0x31, 0, 0, 0x50, {0x32, 0x33}, 0, kLayer0, 0x30)}});
       all.insert(all.end(), o.begin(), o.end());
       return all;
     },
     "top|nested|inner|drawn|", "top|nested|inner|hidden|drawn|", "hidden:invisible_attribute|"},
};

std::string hidden_items(const Result& r) {
  std::string out;
  for (const Item& item : r.items)
    if (item.hidden != 0) out += item.text + ":" + vx::hidden_word(item.hidden) + "|";
  return out;
}

TEST(ObjectLayer, WhatTheDrawingShowsAndHides) {
  const ExtractOptions shown = utf8_options();
  const ExtractOptions all = utf8_options(OVK_FLAG_SEPARATOR | OVK_FLAG_INCLUDE_HIDDEN);
  for (const VisibilityCase& c : kVisibility) {
    for (int v : kVersions) {
      SCOPED_TRACE(std::string(c.name) + ", version " + std::to_string(v));
      const Objects objects = c.objects(v);
      Result r = run_version(v, objects, shown, OVK_LANG_WESTERN, {}, true);
      EXPECT_EQ(r.rc, 0);
      EXPECT_EQ(r.text, c.text);
      EXPECT_EQ(hidden_items(r), "");
      r = run_version(v, objects, all, OVK_LANG_WESTERN, {}, true);
      EXPECT_EQ(r.rc, 0);
      EXPECT_EQ(r.text, c.with_hidden);
      EXPECT_EQ(hidden_items(r), c.hidden);
    }
  }
}

// The same rules together in one drawing; on request every hidden text comes where its shown
// neighbours put it.
TEST(ObjectLayer, WhatTheDrawingHidesStaysHidden) {
  for (int v : kVersions) {
    SCOPED_TRACE(v);
    Objects o = {{0x10, layer(v, 0x10, "0", false)},
                 {0x12, layer(v, kFrozen, "FROZEN", true)},
                 {0x20, text(v, 0x20, 0, 30, "shown")},
                 {0x21, text(v, 0x21, 0, 20, "frozen", vx::dwg::kTypeText, kFrozen)},
                 {0x22, attribute(v, false, 0x22, 0, 10, "default", "MODELTAG", 0)},
                 {0x30, block_header(v, 0x30, "TAGGED", {0x31, 0x32})},
                 {0x31, attribute(v, false, 0x31, 0, 0, "default", "BLOCKTAG", 0x30)},
                 {0x32, text(v, 0x32, 0, 0, "in block")},
                 {0x40, insert(v, 0x40, 0, -10, 0x30, {0x41, 0x42, 0x43})},
                 {0x41, attribute(v, true, 0x41, 0, -10, "value", "A", 0x40)},
                 {0x42, attribute(v, true, 0x42, 0, -10, "cold", "B", 0x40, 0, kFrozen)},
                 {0x43, attribute(v, true, 0x43, 0, -10, "PN-4711", "PARTNO", 0x40, kInvisible)}};
    Result r = run(v, o);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.text, "shown|MODELTAG|value|in block|");
    r = run(v, o, utf8_options(OVK_FLAG_SEPARATOR | OVK_FLAG_INCLUDE_HIDDEN));
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.text, "shown|frozen|MODELTAG|value|in block|cold|PN-4711|default|");
  }
}

// A drawing whose only placed texts are hidden writes the rest through the fallback, with the
// request as without it: the hidden texts never take the shown ones' place.
TEST(ObjectLayer, HiddenTextsDoNotDecideForTheFallback) {
  for (int v : kVersions) {
    SCOPED_TRACE(v);
    Objects o = {{0x10, layer(v, 0x10, "0", false)},
                 {0x12, layer(v, kFrozen, "FROZEN", true)},
                 {0x21, text(v, 0x21, 0, 20, "frozen", vx::dwg::kTypeText, kFrozen)},
                 {0x30, block_header(v, 0x30, "NOTE", {0x31})},
                 {0x31, text(v, 0x31, 0, 0, "note")}};
    EXPECT_EQ(run(v, o).text, "note|");
    Result r = run_version(v, o, utf8_options(OVK_FLAG_SEPARATOR | OVK_FLAG_INCLUDE_HIDDEN), OVK_LANG_WESTERN, {}, true);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.text, "frozen|note|");
    EXPECT_EQ(hidden_items(r), "frozen:frozen_layer|");
  }
}

TEST(ObjectLayer, FreeStandingDimensionWritesItsBlockText) {
  for (int v : kVersions) {
    SCOPED_TRACE(v);
    Objects o = {{0x60, dimension(v, 0x60, 5, 5, 0x70)},
                 {0x70, block_header(v, 0x70, "*D1", {0x71})},
                 {0x71, mtext(v, 0x71, 5, 5, "12.5")}};
    Result r = run(v, o);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.text, "12.5|");
  }
}

// Saves of the 2000 to 2013 formats keep a multi-line attribute as a one-line one (its tag renamed,
// its point moved) and its original in the XRECORD that the attribute's extension dictionary names
// "ACAD_MLATT". The attribute value takes the original's tag, text and point (one character height
// below the text's top, across its direction), as the 2018 save and the DXF readers give it; R13/R14
// and 2018 drawings read the attribute itself. Objects: a block drawn at (0, 0) with the value.
constexpr uint32_t kMlAttribute = 0x41, kMlDictionary = 0x60, kMlRecord = 0x61, kMlOtherRecord = 0x62;

struct MultilineParts {
  double dx = 1, dy = 0;                // the text's direction
  bool embedded = true;                 // the record has its "Embedded Object" group
  uint16_t before_text = 0;             // a group code (of no known form) put before the text
  bool text_runs_past = false;          // the last text's length runs past the data
  std::vector<std::pair<std::string, uint32_t>> entries = {{"ACAD_XREC_ROUNDTRIP", kMlOtherRecord},
                                                           {"ACAD_MLATT", kMlRecord}};
  int64_t entry_count = -1;             // the dictionary's stated count, when not its entries'
  int64_t record_bytes = -1;            // the record's stated byte count, when not its data's
  uint32_t dictionary = kMlDictionary;  // the attribute's extension dictionary
  uint32_t flags = 0;                   // the attribute's
};

Objects multiline_attribute(int v, const MultilineParts& p = {}) {
  XrecordItems record;
  record.wide = v >= 21;
  record.number(70, 2).real(40, 1.0).text(2, "NOTES");
  if (p.embedded) record.text(1, "Embedded Object");
  record.point(10, 5, 20, 0).real(40, 2.0).real(41, 0).number(71, 2).point(11, p.dx, p.dy, 0);
  if (p.before_text != 0) record.number(p.before_text, 2);
  record.text(3, "first \\Pline ").text(1, "{\\C1;second} %%c5").number(73, 2).real(44, 1.0);
  if (p.text_runs_past) {
    record.code(1);
    record.bytes.insert(record.bytes.end(), {0x40, 0, 0x1E, 'x'});  // 64 characters stated
  }
  XrecordItems other;
  other.wide = v >= 21;
  other.text(102, "ACAD_ROUNDTRIP").real(40, 1.0);
  return {{0x30, block_header(v, 0x30, "BLK", {0x3F})},
          {0x3F, text(v, 0x3F, 0, -50, "drawn")},
          {0x40, insert(v, 0x40, 0, 0, 0x30, {kMlAttribute})},
          {kMlAttribute, attribute(v, true, kMlAttribute, 4, 17, "one line", "NOTES_001", 0x40, p.flags, 0x10,
                                   p.dictionary)},
          {kMlDictionary, dictionary(v, kMlDictionary, kMlAttribute, p.entries, p.entry_count)},
          {kMlRecord, xrecord(v, kMlRecord, kMlDictionary, record, p.record_bytes)},
          {kMlOtherRecord, xrecord(v, kMlOtherRecord, kMlDictionary, other)}};
}

bool has_multiline_record(int v) { return v >= 15 && v <= 27; }

const Item* attribute_item(const Result& r) {
  for (const Item& item : r.items)
    if (item.kind == OVK_ITEM_ATTRIBUTE) return &item;
  return nullptr;
}

TEST(ObjectLayer, AttributeTakesItsMultilineOriginal) {
  for (int v : kVersions) {
    SCOPED_TRACE(v);
    Result r = run_version(v, multiline_attribute(v), utf8_options(), OVK_LANG_WESTERN, {}, true);
    EXPECT_EQ(r.rc, 0);
    const Item* item = attribute_item(r);
    ASSERT_NE(item, nullptr);
    if (has_multiline_record(v)) {
      EXPECT_EQ(r.text, "first \r\nline second \xE2\x8C\x80" "5|drawn|");
      EXPECT_EQ(item->tag, "NOTES");
      EXPECT_DOUBLE_EQ(item->x, 5);
      EXPECT_DOUBLE_EQ(item->y, 18);
    } else {
      EXPECT_EQ(r.text, "one line|drawn|");
      EXPECT_EQ(item->tag, "NOTES_001");
      EXPECT_DOUBLE_EQ(item->x, 4);
      EXPECT_DOUBLE_EQ(item->y, 17);
    }
  }
}

// What keeps the one-line attribute: a dictionary or record that does not lead to a whole original.
// The point rule follows the text's direction; an invisible value stays hidden with its original.
struct MultilineCase {
  const char* name;
  MultilineParts parts;
  bool taken;        // the original replaces the one-line value
  double x = 5, y = 18;
};

const MultilineCase kMultilineCases[] = {
    {"text turned a quarter left", {.dx = 0, .dy = 3}, true, 7, 20},
    {"no direction", {.dx = 0, .dy = 0}, true},
    {"no ACAD_MLATT entry", {.entries = {{"ACAD_XREC_ROUNDTRIP", kMlOtherRecord}}}, false},
    {"ACAD_MLATT names a text", {.entries = {{"ACAD_MLATT", 0x3F}}}, false},
    {"ACAD_MLATT names no object", {.entries = {{"ACAD_MLATT", 0x99}}}, false},
    {"ACAD_MLATT names a record without its original", {.entries = {{"ACAD_MLATT", kMlOtherRecord}}}, false},
    {"more entries stated than the dictionary holds",
     {.entries = {{"ACAD_XREC_ROUNDTRIP", kMlOtherRecord}}, .entry_count = 100000}, false},
    {"entry count cut before the name", {.entry_count = 1}, false},
    {"the attribute's dictionary is no object", {.dictionary = 0x98}, false},
    {"the attribute's dictionary is a record", {.dictionary = kMlRecord}, false},
    {"record without its embedded object", {.embedded = false}, false},
    {"record's byte count beyond the object", {.record_bytes = 100000}, false},
    {"group of no known form before the text", {.before_text = 1200}, false},
    {"text running past the data", {.text_runs_past = true}, false},
};

TEST(ObjectLayer, MultilineOriginalOnlyFromAWholeRecord) {
  for (const MultilineCase& c : kMultilineCases) {
    for (int v : {15, 18, 21, 24, 27}) {
      SCOPED_TRACE(std::string(c.name) + ", version " + std::to_string(v));
      Result r = run_version(v, multiline_attribute(v, c.parts), utf8_options(), OVK_LANG_WESTERN, {}, true);
      EXPECT_EQ(r.rc, 0);
      const Item* item = attribute_item(r);
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->tag, c.taken ? "NOTES" : "NOTES_001");
      EXPECT_EQ(r.text, c.taken ? "first \r\nline second \xE2\x8C\x80" "5|drawn|" : "one line|drawn|");
      EXPECT_DOUBLE_EQ(item->x, c.taken ? c.x : 4);
      EXPECT_DOUBLE_EQ(item->y, c.taken ? c.y : 17);
    }
  }
}

TEST(ObjectLayer, InvisibleMultilineAttributeStaysHidden) {
  for (int v : {15, 18, 21, 24, 27}) {
    SCOPED_TRACE(v);
    const Objects o = multiline_attribute(v, {.flags = kInvisible});
    EXPECT_EQ(run(v, o).text, "drawn|");
    Result r = run_version(v, o, utf8_options(OVK_FLAG_SEPARATOR | OVK_FLAG_INCLUDE_HIDDEN), OVK_LANG_WESTERN, {}, true);
    EXPECT_EQ(r.text, "first \r\nline second \xE2\x8C\x80" "5|drawn|");
    EXPECT_EQ(hidden_items(r), "first \r\nline second \xE2\x8C\x80" "5:invisible_attribute|");
  }
}

// An entity with a colour-book colour holds the colour's handle before its layer's: a reference
// still finds its block, a dimension its block, an attribute its owner.
TEST(ObjectLayer, ColourBookHandleBeforeTheLayer) {
  constexpr uint32_t kColour = 0x77;
  for (int v : {18, 21, 24, 27, 32}) {
    SCOPED_TRACE(v);
    Objects o = {{0x30, block_header(v, 0x30, "DOOR", {0x31})},
                 {0x31, text(v, 0x31, 1, 1, "door")},
                 {0x40, insert(v, 0x40, 0, 0, 0x30, {}, kColour)},
                 {0x41, insert(v, 0x41, 0, -100, 0x30, {}, kColour)},
                 {0x60, dimension(v, 0x60, 5, 50, 0x70, vx::dwg::kTypeDimLinear, kColour)},
                 {0x70, block_header(v, 0x70, "*D1", {0x71})},
                 {0x71, mtext(v, 0x71, 5, 50, "12.5")},
                 {0x80, text(v, 0x80, 0, 20, "title")}};
    Result r = run(v, o);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.text, "12.5|title|door|door|");
  }
}

// Class data naming one class, as the 2000 format stores it: number, proxy flags, the three names,
// the zombie flag and the item class id.
std::vector<uint8_t> class_data_r2000(uint32_t number, const std::string& cpp_name) {
  BitWriter w;
  w.bs(number);
  w.bs(0);
  w.tv("ObjectDBX Classes");
  w.tv(cpp_name);
  w.tv("ARC_DIMENSION");
  w.b(0);
  w.bs(0x1F2);
  return w.take();
}

// The classes section image of the 2004 format naming one class: sentinel, size, the largest class
// number, the class records (number, proxy flags, three names, then the counts and versions).
std::vector<uint8_t> class_image_r2004(uint32_t number, const std::string& cpp_name) {
  BitWriter w;
  w.bs(number);
  w.rc(0);
  w.rc(0);
  w.b(1);
  w.bs(number);
  w.bs(0);
  for (const std::string& name : {std::string("ObjectDBX Classes"), cpp_name, std::string("ARC_DIMENSION")}) {
    w.bs(static_cast<uint32_t>(name.size()));
    for (char ch : name) w.rc(static_cast<uint8_t>(ch));
  }
  w.b(0);
  w.bs(0x1F2);
  w.bl(1);
  w.bs(0);
  w.bs(0);
  w.bl(0);
  w.bl(0);
  std::vector<uint8_t> data = w.take();
  std::vector<uint8_t> image(20, 0);
  for (int i = 0; i < 4; ++i) image[16 + i] = static_cast<uint8_t>(data.size() >> (8 * i));
  image.insert(image.end(), data.begin(), data.end());
  image.resize(image.size() + 2, 0);
  return image;
}

// The classes section image of the 2007 format and later naming one class: sentinel, size (0: up
// to the image's end), from 2010 on four more bytes, the bit count; then the largest class number,
// the class records and, after all of them, their three names in UTF-16.
std::vector<uint8_t> class_image_r2007(int v, uint32_t number, const std::string& cpp_name) {
  BitWriter w;
  w.bl(number);
  w.b(0);
  w.bs(number);
  w.bs(0);  // proxy flags
  w.b(0);
  w.bs(0x1F2);
  w.bl(1);  // instances
  for (int i = 0; i < 4; ++i) w.bl(0);
  for (const std::string& name : {std::string("ObjectDBX Classes"), cpp_name, std::string("ACAD_TABLE")}) {
    w.bs(static_cast<uint32_t>(name.size()));
    for (char ch : name) w.rs(static_cast<uint8_t>(ch));
  }
  std::vector<uint8_t> data = w.take();
  std::vector<uint8_t> image(v >= 24 ? 28 : 24, 0);
  image.insert(image.end(), data.begin(), data.end());
  image.resize(image.size() + 4, 0);
  return image;
}

// The class data of one class in the form version v keeps them.
std::vector<uint8_t> classes_of(int v, uint32_t number, const std::string& cpp_name) {
  if (v <= 15) return class_data_r2000(number, cpp_name);
  if (v == 18) return class_image_r2004(number, cpp_name);
  return class_image_r2007(v, number, cpp_name);
}

// A table opens like a block reference in every version: its cells, the texts of its anonymous
// block, stand at the table's insertion point plus their point in the block, as table cells of the
// table's layout, and take their place in the reading order among the drawing's other texts.
TEST(ObjectLayer, TableCellsStandWhereTheTablePlacesThem) {
  constexpr uint32_t kTableClass = 501;
  for (int v : kVersions) {
    SCOPED_TRACE(v);
    Objects o = {{0x60, insert(v, 0x60, 100, 50, 0x70, {}, 0, 0x10, 0, kTableClass)},
                 {0x70, block_header(v, 0x70, "*T1", {0x71, 0x72})},
                 {0x71, mtext(v, 0x71, 5, -1, "Head")},
                 {0x72, mtext(v, 0x72, 5, -3, "Cell")},
                 {0x80, text(v, 0x80, 0, 48, "between")}};
    Result r = run_version(v, o, utf8_options(), OVK_LANG_WESTERN, classes_of(v, kTableClass, "AcDbTable"), true);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.text, "Head|between|Cell|");
    ASSERT_EQ(r.items.size(), 3u);
    for (size_t i : {0u, 2u}) {
      const Item& cell = r.items[i];
      EXPECT_EQ(cell.kind, static_cast<uint32_t>(OVK_ITEM_TABLE_CELL));
      EXPECT_EQ(cell.block, "*T1");
      EXPECT_EQ(cell.layout, "Model");
      EXPECT_DOUBLE_EQ(cell.x, 105);
    }
    EXPECT_DOUBLE_EQ(r.items[0].y, 49);
    EXPECT_DOUBLE_EQ(r.items[2].y, 47);
  }
}

TEST(ObjectLayer, ClassBasedDimensionsOfThe8BitFormatsWriteTheirBlockText) {
  // Arc-length and large radial dimensions are class objects: their type number comes from the
  // class section, by class name.
  constexpr uint32_t kClassNumber = 500;
  for (const char* cpp_name : {"AcDbArcDimension", "AcDbRadialDimensionLarge"}) {
    for (int v : {12, 14, 15, 18}) {
      SCOPED_TRACE(std::to_string(v) + " " + cpp_name);
      // A text of its own keeps the drawing off the path that writes unplaced blocks.
      Objects o = {{0x50, text(v, 0x50, 0, 9, "label")},
                   {0x60, dimension(v, 0x60, 5, 5, 0x70, kClassNumber)},
                   {0x70, block_header(v, 0x70, "*D1", {0x71})},
                   {0x71, mtext(v, 0x71, 5, 5, "2675,62")}};
      Result r = run_version(v, o, utf8_options(), OVK_LANG_WESTERN,
                             v <= 15 ? class_data_r2000(kClassNumber, cpp_name) : class_image_r2004(kClassNumber, cpp_name));
      EXPECT_EQ(r.rc, 0);
      EXPECT_EQ(r.text, "label|2675,62|");
    }
  }
}

TEST(ObjectLayer, ModelSpaceRecordDoesNotSwallowItsTexts) {
  for (int v : kVersions) {
    SCOPED_TRACE(v);
    Objects o = {{0x1F, block_header(v, 0x1F, "*Model_Space", {0x20})},
                 {0x20, text(v, 0x20, 0, 0, "model text")}};
    Result r = run(v, o);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.text, "model text|");
  }
}

TEST(ObjectLayer, FormattingOnlyMTextLeavesNothing) {
  for (int v : kVersions) {
    SCOPED_TRACE(v);
    Result r = run(v, {{0x20, mtext(v, 0x20, 0, 0, "{\\fArial;}")}});
    EXPECT_EQ(r.rc, v <= 15 ? OVK_ERR_NO_TEXT : 0);  // whole files go through the plug-in's driver
    EXPECT_EQ(r.text, "");
  }
}

TEST(ObjectLayer, LongStringStreamUsesBothSizeWords) {
  std::string long_text(2200, 'x');
  for (int v : {21, 24, 27, 32}) {
    SCOPED_TRACE(v);
    Result r = run(v, {{0x20, mtext(v, 0x20, 0, 0, long_text)}});
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.text, long_text + "|");
  }
}

TEST(ObjectLayer, NonAsciiSurvivesBothForms) {
  Result a = run(21, {{0x20, text(21, 0x20, 0, 0, "caf\xC3\xA9 \\U+03A9")}});
  EXPECT_EQ(a.text, "caf\xC3\xA9 \xCE\xA9|");
  // 8-bit Latin-1 text whose code page lacks the Greek letter turns into UTF-16 to keep it.
  Result b = run(15, {{0x20, text(15, 0x20, 0, 0, "caf\xE9 \\U+03A9")}});
  EXPECT_EQ(b.text, "caf\xC3\xA9 \xCE\xA9|");
}

TEST(ObjectLayer, SeparatorAndEmptyTexts) {
  // An empty text writes nothing and no separator.
  ExtractOptions tab = utf8_options(OVK_FLAG_SEPARATOR, '\t');
  Result r = run(18, {{0x20, text(18, 0x20, 0, 1, "")}, {0x21, text(18, 0x21, 0, 0, "a")}}, tab);
  EXPECT_EQ(r.text, "a\t");
  ExtractOptions none = utf8_options(0);
  EXPECT_EQ(run(18, {{0x21, text(18, 0x21, 0, 0, "a")}}, none).text, "a");
  // A separator that is no one-byte character writes nothing between items.
  ExtractOptions wide = utf8_options(OVK_FLAG_SEPARATOR, 0x100);
  EXPECT_EQ(run(18, {{0x21, text(18, 0x21, 0, 0, "a")}}, wide).text, "a");
}

TEST(ObjectLayer, SizeLimitCutsAndStops) {
  ExtractOptions o = utf8_options(OVK_FLAG_SIZE_LIMIT);
  o.size_limit = 6;
  Result r = run(21, {{0x20, text(21, 0x20, 0, 1, "abcd")}, {0x21, text(21, 0x21, 0, 0, "efgh")}}, o);
  EXPECT_EQ(r.rc, OVK_ERR_LENGTH_OVER);
  EXPECT_EQ(r.text, "abcdef");
}

TEST(ObjectLayer, TypeFromTheNextByteAfterA16BitBs) {
  // A 2000-format object whose 16-bit type 300 is followed by the byte 1: a TEXT.
  BitWriter w;
  w.bs_prefix(0, 300);
  w.rc(1);
  uint64_t rl = w.bit_count();
  w.rl(0);
  w.h(0, 0x20);
  w.bs(0);
  w.b(0);
  w.bb(2);
  w.bl(0);
  w.b(1);
  w.bs(7);
  w.bd(1);
  w.bb(0);
  w.bb(0);
  w.bs(0);
  w.rc(0);
  w.rc(0xFF);
  w.rd2(0, 0);
  w.b(1);
  w.b(1);
  w.rd(1);
  w.tv("typed");
  uint64_t b = w.bit_count();
  w.h(5, 0x10);
  auto bytes = w.take();
  patch_bit_size(bytes, rl, static_cast<uint32_t>(b));
  Result r = run(15, {{0x20, bytes}});
  EXPECT_EQ(r.text, "typed|");
}

}  // namespace
