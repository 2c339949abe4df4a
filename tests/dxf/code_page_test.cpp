// Code pages: every 8-bit text of a drawing (texts, attribute values, property texts) is read in the
// page its $DWGCODEPAGE names, in every DXF plug-in and every version up to 2004, and comes out
// right in UTF-8, UTF-16 and the page itself.
#include <string>

#include "common/code_page.h"
#include "tests/dxf/dxf_test_util.h"
#include "tests/support/code_page_samples.h"

namespace vx::dxf::test {
namespace {

using vx::test::CodePageSample;
using vx::test::DxfForm;
using vx::test::DxfWriter;
using vx::test::kCodePageSamples;

struct Form {
  const char* name;
  const DxfVariant* variant;  // the plug-in the engine picks for it
  DxfForm form;
  const char* acadver;
  bool markers;  // subclass markers (R13 on)
};

const Form kForms[] = {
    {"R12 ASCII", &kOvkDxf14, DxfForm::ascii_crlf, "AC1009", false},
    {"R12 binary", &kOvkDxf14B, DxfForm::binary_r12, "AC1009", false},
    {"R14 ASCII", &kOvkDxf14, DxfForm::ascii_crlf, "AC1014", true},
    {"R14 binary", &kOvkDxf14B, DxfForm::binary, "AC1014", true},
    {"2000 ASCII", &kOvkDxf15, DxfForm::ascii_crlf, "AC1015", true},
    {"2000 binary", &kOvkDxf15B, DxfForm::binary, "AC1015", true},
    {"2004 ASCII", &kOvkDxf15, DxfForm::ascii_lf, "AC1018", true},
    {"2004 binary", &kOvkDxf15B, DxfForm::binary, "AC1018", true},
};

DxfWriter& header(DxfWriter& w, const char* acadver, const char* code_page) {
  w.section("HEADER").str(9, "$ACADVER").str(1, acadver);
  if (code_page != nullptr) w.str(9, "$DWGCODEPAGE").str(3, code_page);
  return w.endsec();
}

// A TEXT, an MTEXT and an attribute value, all holding `text`, one below the other.
std::string drawing(const Form& f, const char* code_page, const std::string& text) {
  DxfWriter w(f.form);
  header(w, f.acadver, code_page);
  w.section("BLOCKS").block("TB", f.markers).endblk(f.markers).endsec();
  w.section("ENTITIES").text(text, 0, 30, "0", f.markers).mtext({text}, 0, 20, f.markers);
  w.insert_with_attributes("TB", 0, 0, "0", f.markers).attrib(text, "NAME", 0, 10, "0", 0, f.markers).seqend(f.markers);
  return w.endsec().eof().bytes();
}

std::string three_times(const std::string& text, const std::string& separator) {
  return text + separator + text + separator + text;
}

TEST(CodePages, TextsOfEveryPageInEveryForm) {
  for (const Form& f : kForms) {
    for (const CodePageSample& s : kCodePageSamples) {
      SCOPED_TRACE(std::string(f.name) + " " + s.page);
      const std::string d = drawing(f, s.page, s.bytes);
      // The engine's language for every declared single-byte page is Western.
      const uint16_t language = vx::code_page_of_dxf_name(s.page)->language;
      Result utf8 = extract(*f.variant, d, make_options("UTF-8"), make_info(language));
      EXPECT_EQ(utf8.code, 0);
      EXPECT_EQ(utf8.text, three_times(s.utf8, "\n"));
      Result utf16 = extract(*f.variant, d, make_options("UTF-16"), make_info(language));
      EXPECT_EQ(vx::test::without_bom(utf16.text), vx::test::utf16le_of(three_times(s.utf8, "\n")));
      Result native = extract(*f.variant, d, make_options(s.native), make_info(language));
      EXPECT_EQ(native.text, three_times(s.bytes, "\n"));
    }
  }
}

TEST(CodePages, TheDrawingsPageWinsOverTheCallersLanguage) {
  // A plug-in called directly with another language still reads the page the drawing declares.
  const CodePageSample& cyrillic = kCodePageSamples[1];
  for (const Form& f : kForms) {
    SCOPED_TRACE(f.name);
    for (uint16_t language : {OVK_LANG_WESTERN, OVK_LANG_JAPANESE, OVK_LANG_KOREAN}) {
      Result r = extract(*f.variant, drawing(f, cyrillic.page, cyrillic.bytes), make_options("UTF-8"),
                         make_info(language));
      EXPECT_EQ(r.text, three_times(cyrillic.utf8, "\n")) << language;
    }
  }
}

TEST(CodePages, MissingUnknownAndHostilePagesFallBackToCodePage1252) {
  // "Caf\xE9 \x80 \x93" is "Café € “" in code page 1252.
  const std::string bytes = "Caf\xE9 \x80 \x93";
  const std::string utf8 = "Caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9C";
  const char* pages[] = {nullptr, "", "ANSI_9999", "UTF-8", "ISO-2022-JP", "CP1251//TRANSLIT", "../../x", "%s%n",
                         "ANSI_1252 junk"};
  for (const Form& f : kForms) {
    for (const char* page : pages) {
      SCOPED_TRACE(std::string(f.name) + " " + (page ? page : "(none)"));
      Result r = extract(*f.variant, drawing(f, page, bytes), make_options("UTF-8"), make_info(OVK_LANG_WESTERN));
      EXPECT_EQ(r.code, 0);
      EXPECT_EQ(r.text, three_times(utf8, "\n"));
    }
  }
  // A drawing that declares nothing is read in the page of the caller's language.
  const CodePageSample& japanese = kCodePageSamples[20];
  ASSERT_STREQ(japanese.page, "ANSI_932");
  for (const Form& f : kForms) {
    Result r = extract(*f.variant, drawing(f, nullptr, japanese.bytes), make_options("UTF-8"),
                       make_info(OVK_LANG_JAPANESE));
    EXPECT_EQ(r.text, three_times(japanese.utf8, "\n")) << f.name;
  }
}

TEST(CodePages, ThePageMayFollowOtherHeaderVariables) {
  // $DWGCODEPAGE after $TITLE: the title is still read in the drawing's page.
  const CodePageSample& greek = kCodePageSamples[3];
  for (DxfForm form : {DxfForm::ascii_crlf, DxfForm::binary}) {
    DxfWriter w(form);
    w.section("HEADER").str(9, "$ACADVER").str(1, "AC1015").str(9, "$TITLE").str(1, greek.bytes);
    w.str(9, "$DWGCODEPAGE").str(3, greek.page).endsec();
    w.section("ENTITIES").text(greek.bytes, 0, 0).endsec().eof();
    const DxfVariant& v = form == DxfForm::binary ? kOvkDxf15B : kOvkDxf15;
    EXPECT_EQ(extract(v, w.bytes()).text, greek.utf8);
    ScratchDir dir;
    const std::string path = dir.file("p.dxf");
    ASSERT_TRUE(w.save(path));
    ExtractOptions o = make_options("UTF-8");
    SourceInfo info = make_info();
    PropertyRecord record;
    ASSERT_EQ(get_property(v, path.c_str(), &o, &record, &info), 0);
    EXPECT_STREQ(record.title, greek.utf8);
  }
}

TEST(CodePages, PropertyTextsOfEveryPage) {
  // Summary texts: the first XRECORD of OBJECTS (both 2000-era plug-ins) and the header texts.
  for (const Form& f : kForms) {
    if (f.variant != &kOvkDxf15 && f.variant != &kOvkDxf15B) continue;
    for (const CodePageSample& s : kCodePageSamples) {
      SCOPED_TRACE(std::string(f.name) + " " + s.page);
      DxfWriter w(f.form);
      w.section("HEADER").str(9, "$ACADVER").str(1, f.acadver).str(9, "$DWGCODEPAGE").str(3, s.page);
      w.str(9, "$TITLE").str(1, s.bytes).endsec();
      w.section("OBJECTS").str(0, "XRECORD").str(100, "AcDbXrecord").str(3, s.bytes).str(4, s.bytes);
      w.str(0, "ENDSEC").eof();
      ScratchDir dir;
      const std::string path = dir.file("p.dxf");
      ASSERT_TRUE(w.save(path));
      for (const char* target : {"UTF-8", "UTF-16"}) {
        ExtractOptions o = make_options(target);
        SourceInfo info = make_info(vx::code_page_of_dxf_name(s.page)->language);
        PropertyRecord record;
        ASSERT_EQ(get_property(*f.variant, path.c_str(), &o, &record, &info), 0);
        if (std::string(target) == "UTF-8") {
          EXPECT_STREQ(record.subject, s.utf8);
          EXPECT_STREQ(record.author, s.utf8);
          EXPECT_STREQ(record.title, s.utf8);
        } else {
          const std::string want = vx::test::utf16le_of(s.utf8);
          EXPECT_EQ(vx::test::without_bom(std::string(record.author, want.size() + 2)).substr(0, want.size()), want);
        }
      }
    }
  }
}

TEST(CodePages, BigFontEscapesInEveryPageOfThe2000EraPlugIns) {
  // "\M+5B0A1" is GBK B0A1 (U+554A) whatever the page of the drawing's own text.
  for (const Form& f : kForms) {
    if (f.variant != &kOvkDxf15 && f.variant != &kOvkDxf15B) continue;
    for (const char* page : {"ANSI_1252", "ANSI_1251", "ANSI_932", "ANSI_936"}) {
      DxfWriter w(f.form);
      header(w, f.acadver, page);
      w.section("ENTITIES").mtext({"x\\M+5B0A1y"}, 0, 0, f.markers).endsec().eof();
      EXPECT_EQ(extract(*f.variant, w.bytes()).text, "x\xE5\x95\x8Ay") << f.name << " " << page;
    }
  }
}

}  // namespace
}  // namespace vx::dxf::test
