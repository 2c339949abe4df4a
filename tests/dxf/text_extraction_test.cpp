// Text extraction: which texts are collected, how they are cleaned, which are shown, in which order.
#include <map>
#include <sstream>

#include "tests/dxf/dxf_test_util.h"

namespace vx::dxf::test {
namespace {

using vx::test::DxfForm;
using vx::test::DxfWriter;

std::string one_entity_drawing(const std::string& kind, const std::string& value) {
  DxfWriter w;
  w.section("ENTITIES");
  if (kind == "TEXT") w.text(value, 0, 0);
  else w.mtext({value}, 0, 0);
  return w.endsec().eof().bytes();
}

TEST(TextCleaning, CodesSignsAndEscapes) {
  struct Case {
    const char* kind;
    const char* in;
    const char* out;
  } cases[] = {
      {"MTEXT", "{\\fArial|b1;Bold} normal", "Bold normal"},
      {"MTEXT", "\\A1;\\C3;\\H2.5x;\\T1.1;\\W0.8;plain", "plain"},
      {"MTEXT", "Fraction \\S1/2; inch", "Fraction 1/2 inch"},
      {"MTEXT", "\\S 3#4;", "3/4"},
      {"MTEXT", "\\pi0,l4;Lorem \\Q15;slanted \\Kstruck\\k", "Lorem slanted struck"},
      {"MTEXT", "Caf\\U+00E9", "Caf\xC3\xA9"},
      {"MTEXT", "\\{braces\\}", "{braces}"},
      {"MTEXT", "a\\\\\\\\b", "a\\\\b"},          // an even run outside TEXT is halved
      {"TEXT", "a\\\\\\\\b", "a\\\\\\\\b"},        // and kept in TEXT
      {"TEXT", "%%d %%p %%%", "\xC2\xB0 \xC2\xB1 %"},
      {"TEXT", "%%uunder%%u%%o", "under"},
      {"TEXT", "%%127", "\xC2\xB0"},  // the degree sign of the older standard fonts
      {"TEXT", "%%130", "?"},
      {"TEXT", "%%065%%0x", "Ax"},
      {"TEXT", "%%z", "z"},
      {"MTEXT", "%%z", "%%z"},
      {"MTEXT", "ab\\^c", "ac"},
      {"MTEXT", "x\\Lunder\\l", "xunder"},
      {"TEXT", "caret^ space", "caret^space"},
      {"MTEXT", "tab^Iand^Mcontrol^@", "tab\tandcontrol"},
      {"TEXT", "^a^p^z^?^~x", "!0:>x"},  // printable characters written with the caret code
  };
  for (const Case& c : cases) {
    Result r = extract(kOvkDxf14, one_entity_drawing(c.kind, c.in));
    EXPECT_EQ(r.text, c.out) << c.kind << " " << c.in;
  }
}

// A flat drawing of the first releases (R2.x): no header, no subclass markers, no z values. Its
// dimensions show the texts of their anonymous blocks as the later releases' do, with the numeric
// signs of the fonts of that time.
TEST(TextOutput, FlatDrawingOfTheFirstReleasesShowsItsDimensionTexts) {
  for (DxfForm form : {DxfForm::ascii_crlf, DxfForm::binary_r12}) {
    DxfWriter w(form);
    w.section("BLOCKS").str(0, "BLOCK").str(8, "0").str(2, "*D1").int16(70, 1).real(10, 0).real(20, 0);
    w.str(0, "TEXT").str(8, "0").real(10, 4).real(20, 1).real(40, 0.2).str(1, "45%%127");
    w.str(0, "ENDBLK").str(8, "0");
    w.str(0, "BLOCK").str(8, "0").str(2, "*D2").int16(70, 1).real(10, 0).real(20, 0);
    w.str(0, "TEXT").str(8, "0").real(10, 2).real(20, 6).real(40, 0.2).str(1, "%%12912.5");
    w.str(0, "ENDBLK").str(8, "0").endsec();
    w.section("ENTITIES").str(0, "TEXT").str(8, "0").real(10, 0).real(20, 9).real(40, 0.2).str(1, "PLAN");
    w.str(0, "DIMENSION").str(8, "0").str(2, "*D1").real(10, 0).real(20, 0).real(11, 4).real(21, 1).int16(70, 2);
    w.str(0, "DIMENSION").str(8, "0").str(2, "*D2").real(10, 0).real(20, 0).real(11, 2).real(21, 6).int16(70, 3);
    const std::string drawing = w.endsec().eof().bytes();
    Result r = extract(form == DxfForm::binary_r12 ? kOvkDxf14B : kOvkDxf14, drawing);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.text, "PLAN\n\xE2\x8C\x80" "12.5\n45\xC2\xB0");
  }
}

TEST(TextCleaning, DiameterSignFollowsTheTargetCharset) {
  std::string d = one_entity_drawing("TEXT", "%%c10");
  EXPECT_EQ(extract(kOvkDxf14, d).text, "\xE2\x8C\x80" "10");  // U+2300 in UTF-8
  EXPECT_EQ(extract(kOvkDxf14, d, make_options("ISO-8859-1"), make_info()).text, "\xD8" "10");
  EXPECT_EQ(extract(kOvkDxf14, d, make_options("WINDOWS31J"), make_info()).text, "\x83\xD3" "10");
}

TEST(TextCleaning, BigFontEscapeInTheNewerReader) {
  std::string d = one_entity_drawing("MTEXT", "x\\M+5B0A1y");
  EXPECT_EQ(extract(kOvkDxf15, d).text, "x\xE5\x95\x8Ay");  // GBK B0A1, U+554A
  EXPECT_EQ(extract(kOvkDxf14, d).text, "xM+5B0A1y");
}

TEST(TextOutput, MTextChunksJoinAndParagraphsBreakLines) {
  DxfWriter w;
  w.section("ENTITIES").mtext({"first ", "second ", "last"}, 0, 10).mtext({"\\PFirst\\PSecond"}, 0, 0);
  Result r = extract(kOvkDxf14, w.endsec().eof().bytes());
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.text, "first second last\n\r\nFirst\r\nSecond");
}

TEST(TextOutput, ReadingOrderTopToBottomThenLeftToRight) {
  DxfWriter w;
  w.section("ENTITIES").text("right", 20, 10.0005).text("low", 0, 0).text("left", 0, 10.0).text("top", 50, 30);
  EXPECT_EQ(extract(kOvkDxf14, w.endsec().eof().bytes()).text, "top\nleft\nright\nlow");
}

TEST(TextOutput, LargeDrawingIsOrderedQuickly) {
  DxfWriter w;
  w.section("ENTITIES");
  const int n = 100000;
  for (int64_t i = 0; i < n; ++i) w.text("t", static_cast<double>((i * 7919) % 1000), static_cast<double>((i * 104729) % 997), "0", false);
  auto start = std::chrono::steady_clock::now();
  Result r = extract(kOvkDxf14, w.endsec().eof().bytes());
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.text.size(), static_cast<size_t>(2 * n - 1));
  EXPECT_LT(seconds, 20.0);
}

TEST(TextOutput, FrozenLayerHidesEntityTextsOnly) {
  DxfWriter w;
  w.section("TABLES").str(0, "TABLE").str(2, "LAYER").layer("F", 1).layer("V", 0).str(0, "ENDTBL").endsec();
  w.section("BLOCKS").block("B").text("in block", 1, 1, "F").endblk().endsec();
  w.section("ENTITIES").text("frozen", 0, 50, "F").text("visible", 0, 40, "V");
  w.str(0, "INSERT").str(100, "AcDbEntity").str(8, "F").str(100, "AcDbBlockReference").str(2, "B").point(10, 0, 0);
  Result r = extract(kOvkDxf14, w.endsec().eof().bytes());
  EXPECT_EQ(r.text, "visible\nin block");
}

TEST(TextOutput, BlockTextsOncePerInsert) {
  for (bool markers : {true, false}) {
    DxfWriter w;
    w.section("BLOCKS").block("B", markers).text("b", 1, 2, "0", markers).endblk(markers);
    w.block("NEVER", markers).text("never", 0, 0, "0", markers).endblk(markers).endsec();
    w.section("ENTITIES").insert("B", 0, 30, markers).insert("B", 0, 20, markers).insert("B", 5, 10, markers);
    Result r = extract(kOvkDxf14, w.endsec().eof().bytes());
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.text, "b\nb\nb") << markers;
  }
}

TEST(TextOutput, NestedInsertsAddTheirPoints) {
  // Both rule sets place a block inserted inside a placed block at the sum of the points: the
  // older ones through their nested inserts, the 2000-era ones through inserts owned by a block.
  for (const DxfVariant* variant : {&kOvkDxf14, &kOvkDxf14B, &kOvkDxf15, &kOvkDxf15B}) {
    SCOPED_TRACE(variant->log_name);
    DxfWriter w(variant->binary ? DxfForm::binary : DxfForm::ascii_crlf);
    w.section("BLOCKS").block("INNER").text("inner", 0, 0).endblk();
    w.block("OUTER").insert("INNER", 0, 5).text("outer", 0, 1).endblk().endsec();
    w.section("ENTITIES").insert("OUTER", 100, 100).text("between", 0, 103);
    // inner lands at y 105, outer at 101, between at 103.
    EXPECT_EQ(extract(*variant, w.endsec().eof().bytes()).text, "inner\nbetween\nouter");
  }
}

TEST(TextOutput, BlockInsertedInATableCellStandsInTheTable) {
  // A table (ACAD_TABLE) places its anonymous block; a cell holding a block inserts that block's
  // own anonymous block inside the table's, whose texts so stand at the table's point plus theirs.
  // An insert in a block that nothing places keeps its own point.
  for (const DxfVariant* variant : {&kOvkDxf15, &kOvkDxf15B}) {
    SCOPED_TRACE(variant->log_name);
    DxfWriter w(variant->binary ? DxfForm::binary : DxfForm::ascii_crlf);
    w.section("BLOCKS").block("*U2").mtext({"cell block"}, 11, -0.5).endblk();
    w.block("*T1").mtext({"title"}, 1, -0.2).insert("*U2", 0, 0).endblk();
    w.block("UNUSED").insert("LOOSE", 0, 70).endblk();
    w.block("LOOSE").text("loose", 0, 0).endblk().endsec();
    w.section("ENTITIES").str(0, "ACAD_TABLE").str(100, "AcDbEntity").str(8, "0");
    w.str(100, "AcDbBlockReference").str(2, "*T1").point(10, 18, -140).str(100, "AcDbTable").endsec();
    const std::string cell = std::to_string(OVK_ITEM_TABLE_CELL), text = std::to_string(OVK_ITEM_TEXT);
    const std::vector<std::string> want = {"loose|" + text + "||0 70", "title|" + cell + "||19 -140.2",
                                           "cell block|" + std::to_string(OVK_ITEM_MTEXT) + "||29 -140.5"};
    EXPECT_EQ(placed_items(*variant, w.eof().bytes()), want);
  }
}

TEST(TextOutput, AnonymousCopyOfALeftOverDimensionBlockIsTheDimension) {
  // A writer whose format lacks the dimension draws it with an insert of a "*X" copy of its "*D"
  // block, which no dimension draws any more: the copy's text is the dimension's.
  struct Case {
    const char* name;
    const char* copy;      // the inserted block
    double copy_y;         // where the copy has the text
    bool dimension_drawn;  // a DIMENSION still draws *D5
    int kind;
  };
  const Case cases[] = {
      {"copy of a left-over block", "*X15", 30, false, OVK_ITEM_DIMENSION},
      {"text elsewhere", "*X15", 31, false, OVK_ITEM_MTEXT},
      {"not an anonymous copy", "COPY", 30, false, OVK_ITEM_MTEXT},
      {"the block still drawn", "*X15", 30, true, OVK_ITEM_MTEXT},
  };
  for (const DxfVariant* variant : {&kOvkDxf14, &kOvkDxf14B, &kOvkDxf15, &kOvkDxf15B}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(variant->log_name) + " " + c.name);
      DxfWriter w(variant->binary ? DxfForm::binary : DxfForm::ascii_crlf);
      w.section("BLOCKS").block("*D5").mtext({"2675,62"}, 60, 30).endblk();
      w.block(c.copy).mtext({"2675,62"}, 60, c.copy_y).endblk().endsec();
      w.section("ENTITIES").insert(c.copy, 0, 0);
      if (c.dimension_drawn) {
        w.str(0, "DIMENSION").str(100, "AcDbEntity").str(8, "0").str(100, "AcDbDimension").str(2, "*D5");
        w.point(10, 0, 0).point(11, 60, 30);
      }
      std::vector<std::string> items = placed_items(*variant, w.endsec().eof().bytes());
      std::sort(items.begin(), items.end());
      char copy[64];
      std::snprintf(copy, sizeof copy, "2675,62|%d||60 %g", c.kind, c.copy_y);
      std::vector<std::string> want = {copy};
      // A dimension that still draws its block shows that block's text besides.
      if (c.dimension_drawn) want.push_back("2675,62|" + std::to_string(OVK_ITEM_DIMENSION) + "||60 30");
      EXPECT_EQ(items, want);
    }
  }
}

TEST(TextOutput, InsertCyclesAndDeepNestingStayBounded) {
  DxfWriter cycle;
  cycle.section("BLOCKS").block("A").insert("B", 0, 1).text("a", 0, 0).endblk();
  cycle.block("B").insert("A", 0, 1).text("b", 0, 0).endblk().endsec();
  cycle.section("ENTITIES").insert("A", 0, 0).endsec().eof();
  Result r = extract(kOvkDxf14, cycle.bytes());
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.text, "b\na");

  // Every block inserts the next one twice: the copies would double 200 times.
  DxfWriter deep;
  deep.section("BLOCKS");
  for (int i = 0; i < 200; ++i) {
    std::string name = "L" + std::to_string(i), next = "L" + std::to_string(i + 1);
    deep.block(name).insert(next, 1, 0).insert(next, 0, 1).text("x", 0, 0).endblk();
  }
  deep.endsec().section("ENTITIES").insert("L0", 0, 0).endsec().eof();
  // With a size limit the copies stop at the limit.
  ExtractOptions limited = make_options("UTF-8", OVK_FLAG_FORM1 | OVK_FLAG_SEPARATOR | OVK_FLAG_SIZE_LIMIT);
  limited.size_limit = 5000;
  Result d = extract(kOvkDxf14, deep.bytes(), limited, make_info());
  EXPECT_EQ(d.code, OVK_ERR_LENGTH_OVER);
  EXPECT_EQ(d.text.size(), 5000u);
}

TEST(TextOutput, DimensionBlockTextNeedsTheTextPoint) {
  for (bool with_text_point : {true, false}) {
    DxfWriter w;
    w.section("BLOCKS").block("*D1").mtext({"30 mm"}, 5, 5).endblk().endsec();
    w.section("ENTITIES").str(0, "DIMENSION").str(100, "AcDbEntity").str(8, "0").str(100, "AcDbDimension");
    w.str(2, "*D1").point(10, 0, 0);
    if (with_text_point) w.point(11, 5, 5);
    Result r = extract(kOvkDxf14, w.endsec().eof().bytes());
    EXPECT_EQ(r.text, with_text_point ? "30 mm" : "") << with_text_point;
  }
}

TEST(TextOutput, InvisibleAttributeAndNonConstantAttributeDefinition) {
  DxfWriter w;
  w.section("BLOCKS").block("B");
  w.str(0, "ATTDEF").str(100, "AcDbEntity").str(100, "AcDbText").point(10, 0, 0).str(1, "default");
  w.str(100, "AcDbAttributeDefinition").str(3, "prompt").str(2, "TAG").int16(70, 0);
  w.str(0, "ATTDEF").str(100, "AcDbEntity").str(100, "AcDbText").point(10, 0, -1).str(1, "constant");
  w.str(100, "AcDbAttributeDefinition").str(3, "prompt").str(2, "TAG2").int16(70, 2);
  w.endblk().endsec();
  w.section("ENTITIES").insert("B", 0, 0);
  w.str(0, "ATTRIB").str(100, "AcDbEntity").str(8, "0").str(100, "AcDbText").point(10, 0, 10).str(1, "hidden");
  w.str(100, "AcDbAttribute").str(2, "TAG").int16(70, 1);
  w.str(0, "ATTRIB").str(100, "AcDbEntity").str(8, "0").str(100, "AcDbText").point(10, 0, 9).str(1, "shown");
  w.str(100, "AcDbAttribute").str(2, "TAG").int16(70, 0);
  EXPECT_EQ(extract(kOvkDxf14, w.endsec().eof().bytes()).text, "shown\nconstant");
}

TEST(TextOutput, NewerReaderDifferences) {
  // Inserts inside a block place their block at their own point; paper-space blocks show.
  DxfWriter w;
  w.section("BLOCKS").block("INNER").text("inner", 0, 0).endblk();
  w.block("UNUSED").insert("INNER", 0, 7).endblk();
  w.block("*Paper_Space").text("paper", 0, 3).endblk().endsec();
  w.section("ENTITIES").endsec().eof();
  EXPECT_EQ(extract(kOvkDxf15, w.bytes()).text, "inner\npaper");
  EXPECT_EQ(extract(kOvkDxf14, w.bytes()).code, OVK_ERR_NO_TEXT);
}

TEST(TextOutput, BinaryAndAsciiFormsGiveTheSameText) {
  auto build = [](DxfForm form) {
    DxfWriter w(form);
    w.section("BLOCKS").block("B", false).text("block %%d", 1, 1, "0", false).endblk(false).endsec();
    w.section("ENTITIES").text("Caf\\U+00E9 \\Fgdt;n", 0, 50, "0", false).insert("B", 0, 0, false);
    w.mtext({"line\\Ptwo"}, 0, 20).endsec().eof();
    return w.bytes();
  };
  Result ascii = extract(kOvkDxf14, build(DxfForm::ascii_crlf));
  EXPECT_EQ(ascii.code, 0);
  EXPECT_EQ(ascii.text, "Caf\xC3\xA9 \xE2\x8C\x80\nline\r\ntwo\nblock \xC2\xB0");
  for (DxfForm form : {DxfForm::binary, DxfForm::binary_r12}) {
    Result binary = extract(kOvkDxf14B, build(form));
    EXPECT_EQ(binary.code, 0);
    EXPECT_EQ(binary.text, ascii.text);
  }
}

TEST(TextOutput, CodePageTextInEveryForm) {
  // "図面" in Shift_JIS, GBK "图纸", Big5 "圖紙", KSC "도면", Western "Straße".
  struct Case {
    uint16_t language;
    const char* bytes;
    const char* utf8;
    const char* native;
  } cases[] = {
      {OVK_LANG_JAPANESE, "\x90\x7D\x96\xCA", "\xE5\x9B\xB3\xE9\x9D\xA2", "WINDOWS31J"},
      {OVK_LANG_SIMPLIFIED_CHINESE, "\xCD\xBC\xD6\xBD", "\xE5\x9B\xBE\xE7\xBA\xB8", "ChineseGBK"},
      {OVK_LANG_TRADITIONAL_CHINESE, "\xB9\xCF\xAF\xC8", "\xE5\x9C\x96\xE7\xB4\x99", "ChineseBIG5"},
      {OVK_LANG_KOREAN, "\xB5\xB5\xB8\xE9", "\xEB\x8F\x84\xEB\xA9\xB4", "KoreanKSC"},
      {OVK_LANG_WESTERN, "Stra\xDF" "e", "Stra\xC3\x9F" "e", "ISO-8859-1"},
  };
  for (const Case& c : cases) {
    for (DxfForm form : {DxfForm::ascii_crlf, DxfForm::binary}) {
      DxfWriter w(form);
      std::string d = w.section("ENTITIES").text(c.bytes, 0, 0).endsec().eof().bytes();
      const DxfVariant& v = form == DxfForm::binary ? kOvkDxf14B : kOvkDxf14;
      EXPECT_EQ(extract(v, d, make_options("UTF-8"), make_info(c.language)).text, c.utf8) << c.native;
      EXPECT_EQ(extract(v, d, make_options(c.native), make_info(c.language)).text, c.bytes) << c.native;
      Result utf16 = extract(v, d, make_options("UTF-16"), make_info(c.language));
      std::string expected16;
      std::u16string units;
      // Build the expected UTF-16 from the UTF-8 form (BMP only), little-endian after an optional mark.
      const unsigned char* p = reinterpret_cast<const unsigned char*>(c.utf8);
      while (*p) {
        char16_t u;
        if (*p < 0x80) u = *p++;
        else if ((*p & 0xE0) == 0xC0) u = static_cast<char16_t>(((p[0] & 0x1F) << 6) | (p[1] & 0x3F)), p += 2;
        else u = static_cast<char16_t>(((p[0] & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F)), p += 3;
        expected16.push_back(static_cast<char>(u & 0xFF));
        expected16.push_back(static_cast<char>(u >> 8));
      }
      std::string got = utf16.text;
      if (got.size() >= 2 && static_cast<unsigned char>(got[0]) == 0xFF && static_cast<unsigned char>(got[1]) == 0xFE)
        got.erase(0, 2);
      EXPECT_EQ(got, expected16) << c.native << " UTF-16";
    }
  }
}

TEST(TextOutput, DimensionBlockSharedByTwoDimensionsGivesItsTextsOncePerDimension) {
  // Enough block texts that adding the second dimension's copies grows the text list.
  constexpr int kTexts = 40;
  for (const DxfVariant* variant : {&kOvkDxf14, &kOvkDxf15}) {
    DxfWriter w;
    w.section("BLOCKS").block("*D1");
    for (int i = 0; i < kTexts; ++i) w.mtext({"t" + std::to_string(i)}, i, 5);
    w.endblk().endsec().section("ENTITIES");
    for (int d = 0; d < 2; ++d) {
      w.str(0, "DIMENSION").str(100, "AcDbEntity").str(8, "0").str(100, "AcDbDimension");
      w.str(2, "*D1").point(10, 0, 0).point(11, 5, 5);
    }
    Result r = extract(*variant, w.endsec().eof().bytes());
    ASSERT_EQ(r.code, 0);
    std::map<std::string, int> seen;
    std::istringstream lines(r.text);
    for (std::string line; std::getline(lines, line);) ++seen[line];
    ASSERT_EQ(seen.size(), static_cast<size_t>(kTexts));
    for (const auto& [text, count] : seen) EXPECT_EQ(count, 2) << text;
  }
}

// The channel converts runs of texts, with the line breaks and separators between them, in one go;
// with a size limit it converts text by text, as it always did. Both must give the same bytes,
// also where a text ends inside a character and the next could complete it.
TEST(TextOutput, TextsConvertedTogetherGiveWhatTextByTextConversionGives) {
  struct Drawing {
    const char* name;
    uint16_t language;
    bool utf8;
    std::vector<std::string> texts;
  };
  std::vector<std::string> many;
  for (int i = 0; i < 3000; ++i)
    many.push_back("Label " + std::to_string(i) + " Stra\xDF" "e %%c" + std::to_string(i) + "\\PLine\\~two ^J");
  const Drawing drawings[] = {
      {"western, more than a batch", OVK_LANG_WESTERN, false, many},
      {"UTF-8 cut inside a character", OVK_LANG_WESTERN, true, {"a\xE5\x95", "\x8A" "b", "\xE5", "\x95\x8A", "c"}},
      {"GBK lead byte at the end", OVK_LANG_SIMPLIFIED_CHINESE, false, {"x\xB0", "\xA1y", "\xCD\xBC", "\xD6\xBD"}},
      {"Shift_JIS", OVK_LANG_JAPANESE, false, {"\x90\x7D\x96\xCA", "\\", "~", "\x90", "\x7D"}},
  };
  const struct {
    uint32_t flags;
    uint16_t separator;
  } separators[] = {{OVK_FLAG_FORM1, 0},
                    {OVK_FLAG_FORM1 | OVK_FLAG_SEPARATOR, '\n'},
                    {OVK_FLAG_FORM1 | OVK_FLAG_SEPARATOR, '\\'},
                    {OVK_FLAG_FORM1 | OVK_FLAG_SEPARATOR, '~'}};
  for (const Drawing& drawing : drawings) {
    for (DxfForm form : {DxfForm::ascii_crlf, DxfForm::binary}) {
      DxfWriter w(form);
      w.section("ENTITIES");
      double y = 0;
      for (const std::string& text : drawing.texts) w.text(text, 0, y -= 1);
      const std::string bytes = w.endsec().eof().bytes();
      const DxfVariant& variant = form == DxfForm::binary ? kOvkDxf15B : kOvkDxf15;
      for (const char* charset : {"UTF-8", "UTF-16", "ISO-8859-1", "WINDOWS31J", "GBK"}) {
        for (const auto& separator : separators) {
          SCOPED_TRACE(std::string(drawing.name) + " / " + charset + " / separator " +
                       std::to_string(separator.separator));
          const ExtractOptions together = make_options(charset, separator.flags, separator.separator);
          ExtractOptions one_by_one = together;
          one_by_one.flags |= OVK_FLAG_SIZE_LIMIT;
          one_by_one.size_limit = 1u << 30;
          const Result a = extract(variant, bytes, together, make_info(drawing.language, drawing.utf8));
          const Result b = extract(variant, bytes, one_by_one, make_info(drawing.language, drawing.utf8));
          EXPECT_EQ(a.code, b.code);
          EXPECT_EQ(a.text, b.text);
          EXPECT_FALSE(a.text.empty());
        }
      }
    }
  }
}

}  // namespace
}  // namespace vx::dxf::test
