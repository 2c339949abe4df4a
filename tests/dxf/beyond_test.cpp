// Texts beyond TEXT and MTEXT: multileader labels and block attribute values, table cells, fields.
#include "tests/dxf/dxf_test_util.h"

namespace vx::dxf::test {
namespace {

using vx::test::DxfForm;
using vx::test::DxfWriter;

// A multileader with its label in the context data, the label's position (12/22/32), a leader with
// its own points and markers, and optionally the attribute values of a block content.
void multileader(DxfWriter& w, std::string_view label, double x, double y,
                 std::initializer_list<std::string_view> attributes = {}) {
  w.str(0, "MULTILEADER").str(5, "7B8").str(100, "AcDbEntity").str(8, "0").str(100, "AcDbMLeader");
  w.str(300, "CONTEXT_DATA{").real(40, 1.0).point(10, x - 5, y - 5).real(41, 0.18);
  w.str(304, label).point(12, x, y);
  w.str(302, "LEADER{").point(10, 900, 900).str(304, "LEADER_LINE{").point(10, 800, 800);
  w.str(304, "not a label").str(305, "}").str(303, "}");
  w.str(301, "}");
  for (std::string_view a : attributes) w.str(330, "AB").int16(177, 1).real(44, 0).str(302, a);
}

TEST(Multileader, LabelAndAttributesAtTheirPositionsInReadingOrder) {
  for (DxfForm form : {DxfForm::ascii_crlf, DxfForm::binary}) {
    const DxfVariant& variant = form == DxfForm::binary ? kOvkDxf15B : kOvkDxf15;
    DxfWriter w = entities_of(form);
    w.text("middle", 0, 50);
    multileader(w, "{\\fArial|b0;Top}\\Plabel", 0, 100);
    multileader(w, "", 0, 10, {"ATTR VALUE"});
    Result r = extract(variant, w.endsec().eof().bytes());
    EXPECT_EQ(r.code, 0);
    // The leader's own markers and points never become text; the attribute stands at the content
    // base point, below the TEXT.
    EXPECT_EQ(r.text, "Top\r\nlabel\nmiddle\nATTR VALUE") << static_cast<int>(form);
  }
}

TEST(Multileader, InsideABlockIsShownPerInsert) {
  DxfWriter w;
  w.section("BLOCKS").block("B");
  multileader(w, "in block", 0, 0);
  w.endblk().endsec();
  w.section("ENTITIES").insert("B", 0, 20).insert("B", 0, 10);
  Result r = extract(kOvkDxf15, w.endsec().eof().bytes());
  EXPECT_EQ(r.text, "in block\nin block");
}

TEST(Multileader, OnAFrozenLayerIsLeftOut) {
  DxfWriter w;
  w.section("TABLES").str(0, "TABLE").str(2, "LAYER").layer("F", 1).str(0, "ENDTBL").endsec();
  w.section("ENTITIES").text("shown", 0, 0);
  w.str(0, "MULTILEADER").str(100, "AcDbEntity").str(8, "F").str(100, "AcDbMLeader");
  w.str(300, "CONTEXT_DATA{").str(304, "hidden").point(12, 0, 5).str(301, "}");
  Result r = extract(kOvkDxf15, w.endsec().eof().bytes());
  EXPECT_EQ(r.text, "shown");
}

// A table entity in ENTITIES: its cells are MTEXT of its anonymous block, shown at the table's
// insertion point; the cell values the entity itself carries are not written a second time.
std::string table_drawing(DxfForm form) {
  DxfWriter w(form);
  w.section("BLOCKS").block("*T1");
  w.mtext({"Header"}, 0, 0).mtext({"A1 cell"}, 0, -10).mtext({"B1 cell"}, 20, -10);
  w.endblk().endsec();
  w.section("ENTITIES");
  w.str(0, "ACAD_TABLE").str(100, "AcDbEntity").str(8, "0").str(100, "AcDbBlockReference").str(2, "*T1");
  w.point(10, 100, 200).str(100, "AcDbTable").int16(171, 1).str(1, "Header").int16(171, 1).str(1, "A1 cell");
  w.int16(171, 1).str(1, "B1 cell");
  return w.endsec().eof().bytes();
}

TEST(Table, CellsRowByRowThroughTheAnonymousBlock) {
  for (DxfForm form : {DxfForm::ascii_crlf, DxfForm::ascii_lf, DxfForm::binary}) {
    const DxfVariant& variant = form == DxfForm::binary ? kOvkDxf15B : kOvkDxf15;
    Result r = extract(variant, table_drawing(form));
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.text, "Header\nA1 cell\nB1 cell") << static_cast<int>(form);
  }
}

// A text holding a field stores the field's displayed value as its own text; the field code lives in
// a FIELD object of OBJECTS and never reaches the output.
TEST(Field, DisplayedValueNotTheFieldCode) {
  for (DxfForm form : {DxfForm::ascii_crlf, DxfForm::binary}) {
    const DxfVariant& variant = form == DxfForm::binary ? kOvkDxf15B : kOvkDxf15;
    DxfWriter w = entities_of(form);
    w.mtext({"Date: 11/15/2024"}, 0, 0);
    w.endsec().section("OBJECTS");
    w.str(0, "FIELD").str(100, "AcDbField").str(1, "_text").str(2, "Date: %<\\AcVar Date \\f \"M/d/yyyy\">%");
    w.str(300, "%<\\AcVar Date>%").str(301, "11/15/2024");
    Result r = extract(variant, w.endsec().eof().bytes());
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.text, "Date: 11/15/2024") << static_cast<int>(form);
  }
}

TEST(Table, CorpusTableAndMultileaderTexts) {
  std::string path = std::string(VX_SHARED_DIR) + "/corpus/acadsharp/sample_AC1018_ascii.dxf";
  std::string drawing = read_file(path);
  if (drawing.empty()) GTEST_SKIP() << "corpus drawing not found: " << path;
  Result r = extract(kOvkDxf15, drawing);
  EXPECT_EQ(r.code, 0);
  for (const char* want : {"MLeader text, hello!", "MULTILEADER TEST", "Table sample", "cell text"})
    EXPECT_NE(r.text.find(want), std::string::npos) << want;
  // Leader markers never reach the output.
  EXPECT_EQ(r.text.find("LEADER_LINE{"), std::string::npos);
  EXPECT_EQ(r.text.find("CONTEXT_DATA{"), std::string::npos);
}

}  // namespace
}  // namespace vx::dxf::test
