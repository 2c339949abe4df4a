// Attribute values in every DXF plug-in: they take the layer of their own entity, and those of
// inserts inside block definitions (a title block inside a frame, a layout that is not current) are
// placed with their block like its other texts.
#include <initializer_list>
#include <string>
#include <string_view>

#include "tests/dxf/dxf_test_util.h"
#include "tests/dxf/every_plugin.h"

namespace vx::dxf::test {
namespace {

using vx::test::DxfForm;
using vx::test::DxfWriter;

DxfWriter& layers(DxfWriter& w, bool markers) {
  w.section("TABLES").str(0, "TABLE").str(2, "LAYER");
  w.layer("FROZEN", 1, markers).layer("SHOWN", 0, markers);
  return w.str(0, "ENDTBL").endsec();
}

TEST(Attributes, TakeTheLayerOfTheirOwnEntity) {
  for (const PlugIn& p : kPlugIns) {
    SCOPED_TRACE(p.name);
    DxfWriter w(p.form);
    layers(w, p.markers);
    w.section("BLOCKS").block("TB", p.markers).endblk(p.markers).endsec();
    w.section("ENTITIES");
    // A visible attribute after a text on a frozen layer comes out...
    w.text("frozen text", 0, 40, "FROZEN", p.markers);
    w.insert_with_attributes("TB", 0, 30, "SHOWN", p.markers);
    w.attrib("shown value", "A", 0, 30, "SHOWN", 0, p.markers).seqend(p.markers);
    // ...and an attribute on a frozen layer after a visible text does not.
    w.text("shown text", 0, 20, "SHOWN", p.markers);
    w.insert_with_attributes("TB", 0, 10, "SHOWN", p.markers);
    w.attrib("frozen value", "B", 0, 10, "FROZEN", 0, p.markers).seqend(p.markers);
    // A text after the frozen attribute keeps its own layer.
    w.text("last text", 0, 0, "SHOWN", p.markers);
    Result r = extract(*p.variant, w.endsec().eof().bytes());
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.text, "shown value\nshown text\nlast text");
  }
}

TEST(Attributes, OfInsertsInsideBlocksArePlacedWithTheirBlock) {
  for (const PlugIn& p : kPlugIns) {
    SCOPED_TRACE(p.name);
    DxfWriter w(p.form);
    w.section("BLOCKS");
    w.block("TITLE", p.markers).text("title block", 0, 0, "0", p.markers).endblk(p.markers);
    // The frame holds the title block with its attributes (one of them invisible).
    w.block("FRAME", p.markers).text("frame", 0, 50, "0", p.markers);
    w.insert_with_attributes("TITLE", 5, 5, "0", p.markers);
    w.attrib("Drawn by Ann", "DRAWN", 10, 20, "0", 0, p.markers);
    w.attrib("hidden", "SECRET", 10, 30, "0", 1, p.markers);
    w.seqend(p.markers).endblk(p.markers).endsec();
    w.section("ENTITIES").insert("FRAME", 100, 100, p.markers).insert("FRAME", 0, 0, p.markers);
    Result r = extract(*p.variant, w.endsec().eof().bytes());
    EXPECT_EQ(r.code, 0);
    // Each insert of the frame: its text at y + 50, the attribute at y + 20, the title block's own
    // text at the frame's place + 5 (its insert inside the frame is placed with the frame).
    EXPECT_EQ(r.text, "frame\nDrawn by Ann\ntitle block\nframe\nDrawn by Ann\ntitle block");
  }
}

TEST(Attributes, OfALayoutThatIsNotCurrent) {
  // The block of a layout that is not current holds its entities, attributes included; the
  // 2000-era plug-ins show the texts of such layouts.
  for (const PlugIn& p : kPlugIns) {
    if (!newer(p)) continue;
    SCOPED_TRACE(p.name);
    DxfWriter w(p.form);
    w.section("BLOCKS").block("TB", p.markers).endblk(p.markers);
    w.block("*Paper_Space0", p.markers).text("sheet 2", 0, 20, "0", p.markers);
    w.insert_with_attributes("TB", 0, 0, "0", p.markers).attrib("Sheet title", "T", 0, 10, "0", 0, p.markers);
    w.attrib("invisible", "I", 0, 5, "0", 1, p.markers).seqend(p.markers).endblk(p.markers).endsec();
    w.section("ENTITIES").text("model", 0, 100, "0", p.markers);
    Result r = extract(*p.variant, w.endsec().eof().bytes());
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.text, "model\nsheet 2\nSheet title");
  }
}

// A multi-line attribute or attribute definition as the 2018 format writes it: the single-line
// value is empty and the value follows as an embedded multi-line text ("101 Embedded Object", its
// point, height, then its text in chunks: groups 3 and a last group 1). The embedded text's own
// point lies far above every other text, so an attribute placed there would be read first.
DxfWriter& multi_line(DxfWriter& w, std::string_view entity, std::string_view tag, double x, double y, int flags,
                      std::initializer_list<std::string_view> chunks, bool markers) {
  w.str(0, entity);
  if (markers) w.str(100, "AcDbEntity");
  w.str(8, "0");
  if (markers) w.str(100, "AcDbText");
  w.point(10, x, y).real(40, 2.5).str(1, "");
  if (markers) w.str(100, entity == "ATTDEF" ? "AcDbAttributeDefinition" : "AcDbAttribute");
  if (entity == "ATTDEF") w.str(3, "prompt");
  w.str(2, tag).int16(70, flags).int16(74, 3).int16(280, 1);
  w.str(101, "Embedded Object").point(10, x, 1000).real(40, 2.5).real(41, 0).int16(71, 1).int16(72, 5);
  size_t n = chunks.size(), i = 0;
  for (std::string_view chunk : chunks) w.str(++i == n ? 1 : 3, chunk);
  return w.int16(73, 1).real(44, 1.0);
}

TEST(Attributes, MultiLineOnesTakeTheirEmbeddedText) {
  for (const PlugIn& p : kPlugIns) {
    SCOPED_TRACE(p.name);
    DxfWriter w(p.form);
    w.section("BLOCKS").block("TB", p.markers);
    // A constant definition is text of its block; one that is not constant is not.
    multi_line(w, "ATTDEF", "CONST", 0, 5, 2, {"constant\\Pdefinition"}, p.markers);
    multi_line(w, "ATTDEF", "PROMPTED", 0, 4, 0, {"default value"}, p.markers);
    w.endblk(p.markers).endsec();
    w.section("ENTITIES").insert_with_attributes("TB", 0, 50, "0", p.markers);
    multi_line(w, "ATTRIB", "NOTE", 0, 40, 0, {"my multi line text ", "for the {\\C1attribute}"}, p.markers);
    multi_line(w, "ATTRIB", "HIDDEN", 0, 30, 1, {"invisible"}, p.markers);
    w.attrib("single line", "ONE", 0, 20, "0", 0, p.markers).seqend(p.markers);
    // Among the entities a definition shows its tag, whatever its value.
    multi_line(w, "ATTDEF", "TAG_SHOWN", 0, 10, 0, {"not shown"}, p.markers);
    Result r = extract(*p.variant, w.endsec().eof().bytes());
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.text,
              "constant\r\ndefinition\nmy multi line text for the attribute\nsingle line\nTAG_SHOWN");
  }
}

// A save below the 2018 format keeps a multi-line attribute as a one-line one with a renamed tag
// and another point; its extension dictionary names the original's record "ACAD_MLATT": the tag,
// then "1 Embedded Object" and the multi-line text (point of its top left corner, height,
// direction, text). Every save then gives the attribute of the 2018 save: the original's tag and
// text, one character height below the text's top.
TEST(Attributes, MultiLineOriginalKeptInARecordOfOlderSaves) {
  struct Case {
    const char* name;
    const char* entry;       // the dictionary's entry name
    const char* record;      // the handle the entry names
    double dx, dy;           // the embedded text's direction
    const char* want;        // the attribute's item
  };
  const std::string attribute = std::to_string(OVK_ITEM_ATTRIBUTE);
  const Case cases[] = {
      {"original", "ACAD_MLATT", "1495", 1, 0, "first\r\nsecond|ORIG|10 28"},
      {"turned text", "ACAD_MLATT", "1495", 0, 1, "first\r\nsecond|ORIG|12 30"},
      {"another entry", "ACAD_XREC_ROUNDTRIP", "1495", 1, 0, "one line|ORIG_001|9 27"},
      {"no such record", "ACAD_MLATT", "1496", 1, 0, "one line|ORIG_001|9 27"},
  };
  for (const PlugIn& p : kPlugIns) {
    if (!p.markers) continue;  // R12 drawings have no objects
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(p.name) + " " + c.name);
      DxfWriter w(p.form);
      w.section("BLOCKS").block("TB").endblk().endsec();
      w.section("ENTITIES").insert_with_attributes("TB", 0, 0);
      w.str(0, "ATTRIB").str(5, "79D").str(102, "{ACAD_XDICTIONARY").str(360, "1493").str(102, "}");
      w.str(330, "79C").str(100, "AcDbEntity").str(8, "0").str(100, "AcDbText").point(10, 9, 27).real(40, 2);
      w.str(1, "one line").str(100, "AcDbAttribute").str(2, "ORIG_001").int16(70, 0);
      w.seqend().endsec();
      // The record comes before the dictionary that names it.
      w.section("OBJECTS").str(0, "XRECORD").str(5, "1495").str(330, "1493").str(100, "AcDbXrecord");
      w.int16(280, 1).int16(70, 2).int16(70, 0).real(40, 1.0).str(2, "ORIG").str(1, "Embedded Object");
      w.point(10, 10, 30).real(40, 2).real(41, 0).point(11, c.dx, c.dy).int16(71, 1).str(3, "first\\P");
      w.str(1, "second").int16(73, 1).real(44, 1.0);
      w.str(0, "DICTIONARY").str(5, "1493").str(330, "79D").str(100, "AcDbDictionary").int16(280, 1);
      w.str(3, "ACAD_XREC_OTHER").str(360, "1494").str(3, c.entry).str(360, c.record);
      const std::string drawing = w.endsec().eof().bytes();
      const std::vector<std::string> items = placed_items(*p.variant, drawing);
      ASSERT_EQ(items.size(), 1u);
      const std::string want = c.want;
      const size_t bar = want.find('|');
      EXPECT_EQ(items[0], want.substr(0, bar) + "|" + attribute + want.substr(bar));
      EXPECT_EQ(extract(*p.variant, drawing).text, want.substr(0, bar));
    }
  }
}

TEST(Attributes, AsciiAndBinarySavesGiveTheSameText) {
  // The binary 2000-era plug-in follows the rules of the ASCII one: texts of layouts that are not
  // current, arc and large radial dimensions, big-font escapes, inserts inside blocks.
  auto build = [](DxfForm form) {
    DxfWriter w(form);
    w.section("BLOCKS").block("*D1").text("arc 12", 0, 0).endblk();
    w.block("INNER").text("inner", 0, 0).endblk();
    w.block("OUTER").insert("INNER", 0, 5).endblk();
    w.block("*Paper_Space0").text("other layout", 0, 0).endblk().endsec();
    w.section("ENTITIES").mtext({"x\\M+5B0A1y"}, 0, 50);
    w.str(0, "ARC_DIMENSION").str(100, "AcDbEntity").str(8, "0").str(100, "AcDbDimension").str(2, "*D1");
    w.point(10, 0, 0).point(11, 0, 40);
    w.insert("OUTER", 0, 30);
    return w.endsec().eof().bytes();
  };
  Result ascii = extract(kOvkDxf15, build(DxfForm::ascii_crlf));
  Result binary = extract(kOvkDxf15B, build(DxfForm::binary));
  EXPECT_EQ(ascii.code, 0);
  EXPECT_EQ(ascii.text, "x\xE5\x95\x8Ay\ninner\narc 12\nother layout");
  EXPECT_EQ(binary.text, ascii.text);
}

}  // namespace
}  // namespace vx::dxf::test
