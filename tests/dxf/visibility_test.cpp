// What the drawing shows and what it hides, in every DXF plug-in and form: texts of model and paper
// space and attribute values on a frozen layer are hidden (a layer only switched off still shows
// them), invisible attribute values are hidden wherever they stand, an attribute definition shows its
// tag among the entities and nothing inside a placed block unless it is constant. On request the
// hidden texts come too, where the drawing would place them (at one point after the shown ones),
// their items marked with the reason. The cases are those the DWG object layer runs.
#include <string>
#include <string_view>

#include "common/result_words.h"
#include "common/text_items.h"
#include "tests/dxf/dxf_test_util.h"
#include "tests/dxf/every_plugin.h"

namespace vx::dxf::test {
namespace {

using vx::test::DxfWriter;

struct HiddenRun {
  int code = 0;
  std::string text;
  std::string hidden;  // the hidden items, each as "text:reason|"
};

HiddenRun run(const PlugIn& p, const std::string& drawing, bool include_hidden) {
  ScratchDir dir;
  const std::string source = dir.file("drawing.dxf");
  std::ofstream(source, std::ios::binary) << drawing;
  HiddenRun r;
  OvkOutStream stream{append_to_string, &r.text};
  OvkItemSink sink{[](void* context, const OvkTextItem* item) {
                     const bool marked = (item->flags & OVK_ITEM_HIDDEN) != 0;
                     if (marked != (item->hidden != OVK_HIDDEN_NONE)) return -1;  // a mark without its reason
                     if (marked)
                       static_cast<HiddenRun*>(context)->hidden +=
                           std::string(item->text, item->text_length) + ":" + vx::hidden_word(item->hidden) + "|";
                     return 0;
                   },
                   &r};
  const uint32_t flags = OVK_FLAG_FORM1 | OVK_FLAG_SEPARATOR | (include_hidden ? OVK_FLAG_INCLUDE_HIDDEN : 0);
  const ExtractOptions options = make_options("UTF-8", flags, '|');
  const SourceInfo info = make_info();
  r.code = get_text_items(*p.variant, source.c_str(), &stream, &sink, &options, &info, nullptr, nullptr);
  return r;
}

// An ATTDEF: default value, tag and flags (1 invisible, 2 constant, 4 verify).
DxfWriter& attdef(DxfWriter& w, std::string_view value, std::string_view tag, double x, double y, int flags,
                  bool markers) {
  w.str(0, "ATTDEF");
  if (markers) w.str(100, "AcDbEntity");
  w.str(8, "0");
  if (markers) w.str(100, "AcDbText");
  w.point(10, x, y).real(40, 2.5).str(1, value);
  if (markers) w.str(100, "AcDbAttributeDefinition");
  return w.str(3, "prompt").str(2, tag).int16(70, flags);
}

// What a case puts into the drawing: `blocks` writes the members of block BLK (placed at (0, 0),
// with a text "drawn" at (0, -50)) and any other block; `entities` writes the entities after the
// text "top" at (0, 100). Either may be null.
struct Content {
  void (*blocks)(DxfWriter& w, bool markers);
  void (*entities)(DxfWriter& w, bool markers);
};

std::string drawing(const PlugIn& p, const Content& c) {
  const bool m = p.markers;
  DxfWriter w(p.form);
  w.section("TABLES").str(0, "TABLE").str(2, "LAYER");
  w.layer("0", 0, m).layer("OFF", 0, m).int16(62, -7).layer("FROZEN", 1, m);
  w.str(0, "ENDTBL").endsec();
  w.section("BLOCKS").block("BLK", m);
  if (c.blocks != nullptr) c.blocks(w, m);
  w.text("drawn", 0, -50, "0", m).endblk(m);
  w.block("INNER", m).text("inner", 0, 0, "0", m).endblk(m).endsec();
  w.section("ENTITIES").text("top", 0, 100, "0", m);
  if (c.entities != nullptr) c.entities(w, m);
  return w.endsec().eof().bytes();
}

// The placement of BLK with the attribute values of one call of `values`.
template <class Values>
void placed(DxfWriter& w, bool m, Values values) {
  w.insert_with_attributes("BLK", 0, 0, "0", m);
  values(w, m);
  w.seqend(m);
}

struct VisibilityCase {
  const char* name;
  Content content;
  const char* text;         // what the drawing shows
  const char* with_hidden;  // the text with the hidden texts requested
  const char* hidden;       // the hidden items then
};

const VisibilityCase kVisibility[] = {
    {"text on a frozen layer", {nullptr, [](DxfWriter& w, bool m) { w.text("cold", 0, 0, "FROZEN", m); }}, "top",
     "top|cold", "cold:frozen_layer|"},
    {"text on a layer switched off", {nullptr, [](DxfWriter& w, bool m) { w.text("dark", 0, 0, "OFF", m); }},
     "top|dark", "top|dark", ""},
    {"attribute value",
     {nullptr,
      [](DxfWriter& w, bool m) { placed(w, m, [](DxfWriter& v, bool mm) { v.attrib("value", "A", 0, 0, "0", 0, mm); }); }},
     "top|value|drawn", "top|value|drawn", ""},
    {"invisible attribute value",
     {nullptr,
      [](DxfWriter& w, bool m) { placed(w, m, [](DxfWriter& v, bool mm) { v.attrib("secret", "A", 0, 0, "0", 1, mm); }); }},
     "top|drawn", "top|secret|drawn", "secret:invisible_attribute|"},
    {"attribute value on a frozen layer",
     {nullptr,
      [](DxfWriter& w, bool m) { placed(w, m, [](DxfWriter& v, bool mm) { v.attrib("cold", "A", 0, 0, "FROZEN", 0, mm); }); }},
     "top|drawn", "top|cold|drawn", "cold:frozen_layer|"},
    {"invisible attribute value on a frozen layer is hidden as invisible",
     {nullptr,
      [](DxfWriter& w, bool m) {
        placed(w, m, [](DxfWriter& v, bool mm) { v.attrib("PN-4711", "A", 0, 0, "FROZEN", 1, mm); });
      }},
     "top|drawn", "top|PN-4711|drawn", "PN-4711:invisible_attribute|"},
    {"definition among the entities shows its tag",
     {nullptr, [](DxfWriter& w, bool m) { attdef(w, "default", "MODELTAG", 0, 0, 0, m); }}, "top|MODELTAG",
     "top|MODELTAG", ""},
    {"invisible definition among the entities shows its tag",
     {nullptr, [](DxfWriter& w, bool m) { attdef(w, "default", "MODELTAG", 0, 0, 1, m); }}, "top|MODELTAG",
     "top|MODELTAG", ""},
    {"definition in a placed block",
     {[](DxfWriter& w, bool m) { attdef(w, "default", "TAG", 0, 0, 0, m); },
      [](DxfWriter& w, bool m) { w.insert("BLK", 0, 0, m); }},
     "top|drawn", "top|default|drawn", "default:definition_in_block|"},
    {"definition to verify in a placed block",
     {[](DxfWriter& w, bool m) { attdef(w, "default", "TAG", 0, 0, 4, m); },
      [](DxfWriter& w, bool m) { w.insert("BLK", 0, 0, m); }},
     "top|drawn", "top|default|drawn", "default:definition_in_block|"},
    {"constant definition in a placed block shows its value",
     {[](DxfWriter& w, bool m) { attdef(w, "fixed", "TAG", 0, 0, 2, m); },
      [](DxfWriter& w, bool m) { w.insert("BLK", 0, 0, m); }},
     "top|fixed|drawn", "top|fixed|drawn", ""},
    {"text of a block on a frozen layer",
     {[](DxfWriter& w, bool m) { w.text("inside", 0, 0, "FROZEN", m); },
      [](DxfWriter& w, bool m) { w.insert("BLK", 0, 0, m); }},
     "top|inside|drawn", "top|inside|drawn", ""},
    {"invisible value of a reference inside a block",
     {[](DxfWriter& w, bool m) {
        w.insert_with_attributes("INNER", 0, 0, "0", m);
        w.attrib("hidden", "A", 0, 0, "0", 1, m).attrib("nested", "B", 0, 0, "0", 0, m).seqend(m);
      },
      [](DxfWriter& w, bool m) { w.insert("BLK", 0, 0, m); }},
     "top|nested|inner|drawn", "top|nested|inner|hidden|drawn", "hidden:invisible_attribute|"},
};

TEST(Visibility, WhatTheDrawingShowsAndHides) {
  for (const VisibilityCase& c : kVisibility) {
    for (const PlugIn& p : kPlugIns) {
      SCOPED_TRACE(std::string(c.name) + ", " + p.name);
      const std::string bytes = drawing(p, c.content);
      HiddenRun r = run(p, bytes, false);
      EXPECT_EQ(r.code, 0);
      EXPECT_EQ(r.text, c.text);
      EXPECT_EQ(r.hidden, "");
      r = run(p, bytes, true);
      EXPECT_EQ(r.code, 0);
      EXPECT_EQ(r.text, c.with_hidden);
      EXPECT_EQ(r.hidden, c.hidden);
    }
  }
}

// A block placed twice shows its hidden definition at each placement, like its other texts.
TEST(Visibility, HiddenBlockTextsAtEveryPlacement) {
  for (const PlugIn& p : kPlugIns) {
    SCOPED_TRACE(p.name);
    const Content twice{[](DxfWriter& w, bool m) { attdef(w, "default", "TAG", 0, 0, 0, m); },
                        [](DxfWriter& w, bool m) { w.insert("BLK", 0, 0, m).insert("BLK", 10, -100, m); }};
    const HiddenRun r = run(p, drawing(p, twice), true);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.text, "top|default|drawn|default|drawn");
    EXPECT_EQ(r.hidden, "default:definition_in_block|default:definition_in_block|");
  }
}

}  // namespace
}  // namespace vx::dxf::test
