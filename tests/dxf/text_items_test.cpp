// The structured channel of the DXF plug-ins: each text's layout (model space, the paper-space
// layout the entity names, or the paper-space block that stands for it), the block whose placement
// shows it and its kind; the plain text beside it is the same as without the channel.
#include <string>
#include <vector>

#include "common/text_items.h"
#include "tests/dxf/dxf_test_util.h"

namespace vx::dxf::test {
namespace {

using vx::test::DxfForm;
using vx::test::DxfWriter;

// The plain text beside the items, and each item as "text|kind block layout".
struct ItemRun {
  int code = 0;
  std::string text;
  std::vector<std::string> items;
};

ItemRun extract_items(const DxfVariant& variant, const std::string& drawing) {
  ScratchDir dir;
  const std::string source = dir.file("drawing.dxf");
  std::ofstream(source, std::ios::binary) << drawing;
  ItemRun run;
  OvkOutStream stream{append_to_string, &run.text};
  OvkItemSink sink{[](void* context, const OvkTextItem* item) {
                     static_cast<ItemRun*>(context)->items.push_back(
                         std::string(item->text, item->text_length) + "|" + std::to_string(item->kind) + " " +
                         std::string(item->block, item->block_length) + " " +
                         std::string(item->layout, item->layout_length));
                     return 0;
                   },
                   &run};
  const ExtractOptions options = make_options();
  const SourceInfo info = make_info();
  run.code = get_text_items(variant, source.c_str(), &stream, &sink, &options, &info, nullptr, nullptr);
  return run;
}

// An entity's common data with its space: group 67 (1: paper space) and, when given, group 410.
DxfWriter& entity(DxfWriter& w, std::string_view type, bool paper, std::string_view layout, bool markers) {
  w.str(0, type);
  if (markers) w.str(100, "AcDbEntity");
  if (paper) w.int16(67, 1);
  if (!layout.empty()) w.str(410, layout);
  return w.str(8, "0");
}

DxfWriter& text(DxfWriter& w, std::string_view value, double y, bool paper, std::string_view layout, bool markers) {
  entity(w, "TEXT", paper, layout, markers);
  if (markers) w.str(100, "AcDbText");
  w.point(10, 0, y).real(40, 2.5).str(1, value);
  if (markers) w.str(100, "AcDbText");
  return w;
}

std::string kind(int k) { return std::to_string(k) + " "; }

TEST(DxfTextItems, NameTheLayoutAndBlockOfEachText) {
  struct Case {
    const char* name;
    const DxfVariant* variant;
    DxfForm form;
    bool markers;
    const char* paper_block;  // the name the drawing gives its paper-space block
  };
  const Case cases[] = {
      {"OvkDxf15", &kOvkDxf15, DxfForm::ascii_crlf, true, "*Paper_Space"},
      {"OvkDxf15B", &kOvkDxf15B, DxfForm::binary, true, "*Paper_Space"},
      {"OvkDxf14 R12", &kOvkDxf14, DxfForm::ascii_crlf, false, "$PAPER_SPACE"},
      {"OvkDxf14B R12", &kOvkDxf14B, DxfForm::binary_r12, false, "$PAPER_SPACE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool newer = c.variant == &kOvkDxf15 || c.variant == &kOvkDxf15B;
    const std::string paper = c.paper_block;
    DxfWriter w(c.form);
    w.section("BLOCKS").block("TB", c.markers).text("title", 0, 0, "0", c.markers).endblk(c.markers);
    w.block("*D1", c.markers).text("12.5", 0, 0, "0", c.markers).endblk(c.markers);
    w.block(paper, c.markers).endblk(c.markers);
    // A layout that is not current: its block holds its entities.
    w.block("*Paper_Space0", c.markers).text("sheet 2", 0, 10, "0", c.markers).endblk(c.markers).endsec();
    w.section("ENTITIES");
    text(w, "model", 100, false, "", c.markers);
    text(w, "named sheet", 90, true, newer ? "Sheet A" : "", c.markers);
    text(w, "unnamed sheet", 80, true, "", c.markers);
    entity(w, "INSERT", true, newer ? "Sheet A" : "", c.markers);
    if (c.markers) w.str(100, "AcDbBlockReference");
    w.str(2, "TB").point(10, 0, 70);
    entity(w, "DIMENSION", false, "", c.markers);
    if (c.markers) w.str(100, "AcDbDimension");
    w.str(2, "*D1").point(10, 0, 60).point(11, 0, 60);
    const std::string drawing = w.endsec().eof().bytes();

    const ItemRun run = extract_items(*c.variant, drawing);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.text, extract(*c.variant, drawing).text);
    std::vector<std::string> want = {
        "model|" + kind(OVK_ITEM_TEXT) + " Model",
        "named sheet|" + kind(OVK_ITEM_TEXT) + " " + (newer ? "Sheet A" : paper),
        "unnamed sheet|" + kind(OVK_ITEM_TEXT) + " " + paper,
        "title|" + kind(OVK_ITEM_TEXT) + "TB " + (newer ? "Sheet A" : paper),
    };
    if (newer) want.push_back("sheet 2|" + kind(OVK_ITEM_TEXT) + " *Paper_Space0");
    // The dimension's text stands where its block has it.
    want.push_back("12.5|" + kind(OVK_ITEM_DIMENSION) + " Model");
    EXPECT_EQ(run.items, want);
  }
}

TEST(DxfTextItems, PaperSpaceTakesTheNameOfItsLayoutObject) {
  // Paper space that the entities do not name (no group 410) is named by the LAYOUT object of its
  // block record; an insert inside a block stands where that block is placed.
  for (const DxfVariant* variant : {&kOvkDxf15, &kOvkDxf15B}) {
    SCOPED_TRACE(variant == &kOvkDxf15 ? "OvkDxf15" : "OvkDxf15B");
    DxfWriter w(variant == &kOvkDxf15 ? DxfForm::ascii_crlf : DxfForm::binary);
    w.section("TABLES").str(0, "TABLE").str(2, "BLOCK_RECORD");
    for (auto [handle, name] : {std::pair{"1B", "*Paper_Space"}, std::pair{"58", "*Paper_Space0"}})
      w.str(0, "BLOCK_RECORD").str(5, handle).str(100, "AcDbSymbolTableRecord").str(100, "AcDbBlockTableRecord").str(2, name);
    w.str(0, "ENDTAB").endsec();
    w.section("BLOCKS").block("*Paper_Space").endblk();
    w.block("INNER").text("inner", 0, 0).endblk();
    w.block("OUTER").insert("INNER", 0, 0).endblk();
    w.block("*Paper_Space0").text("sheet 2", 0, 10).endblk().endsec();
    w.section("ENTITIES");
    text(w, "sheet 1", 50, true, "", true);
    entity(w, "INSERT", true, "", true).str(100, "AcDbBlockReference").str(2, "OUTER").point(10, 0, 40);
    w.endsec();
    w.section("OBJECTS");
    for (auto [name, record] : {std::pair{"Layout1", "1B"}, std::pair{"Layout2", "58"}}) {
      w.str(0, "LAYOUT").str(5, "9A").str(330, "1A").str(100, "AcDbPlotSettings").str(1, "page setup");
      w.str(100, "AcDbLayout").str(1, name).int16(70, 1).str(330, record).str(331, "0");
    }
    const std::string drawing = w.endsec().eof().bytes();

    const ItemRun run = extract_items(*variant, drawing);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.text, extract(*variant, drawing).text);
    // "inner" stands in OUTER's placement, at y 40.
    const std::vector<std::string> want = {"sheet 1|" + kind(OVK_ITEM_TEXT) + " Layout1",
                                           "inner|" + kind(OVK_ITEM_TEXT) + "INNER Layout1",
                                           "sheet 2|" + kind(OVK_ITEM_TEXT) + " Layout2"};
    EXPECT_EQ(run.items, want);
  }
}

}  // namespace
}  // namespace vx::dxf::test
