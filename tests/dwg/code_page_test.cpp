// Code pages of DWG drawings: the 8-bit texts of R14, 2000 and 2004 drawings are read in the page
// the file header names (its index at byte 0x13), and come out right in UTF-8, UTF-16 and the page
// itself (the property texts: tests/dwg/container/properties_test.cpp). Indices that name no page fall
// back to the caller's language.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dwg/driver.h"
#include "dwg/r14/r14_variant.h"
#include "dwg/sources.h"
#include "tests/dwg/dwg_fixtures.h"
#include "tests/support/code_page_samples.h"
#include "tests/support/dwg_container_writer.h"
#include "tests/support/dwg_r14_writer.h"

namespace {

using vx::test::CodePageSample;
using vx::test::kCodePageSamples;
namespace fx = vx::test::dwgfx;

// Used for both the 2000 and 2004 forms; run picks the R14 variant only for version 14.
constexpr vx::dwg::DwgVariant kR2004Variant{"OvkDwg15", vx::dwg::kOvkDwg15, "dwg2004", false};

struct Form {
  const char* name;
  int version;  // 14, 15 or 18
};
const Form kForms[] = {{"R14", 14}, {"2000", 15}, {"2004", 18}};

// A TEXT above an MTEXT, both holding `text`, with the header's code-page index set.
std::vector<uint8_t> drawing(int version, const std::string& text, uint16_t index) {
  // For R14 one R14Text is reused: only the handle and y change between the TEXT at y 10 and the
  // MTEXT at y 0.
  std::vector<uint8_t> file;
  if (version == 14) {
    vx::test::R14FileWriter w;
    vx::test::R14Text t;
    t.head.handle = 0x20;
    t.y = 10;
    t.text = text;
    t.handles = {{3, 0}, {5, 0x10}};
    w.add_object(0x20, vx::test::r14_text(t));
    t.head.handle = 0x21;
    t.y = 0;
    w.add_object(0x21, vx::test::r14_mtext(t));
    file = w.build();
  } else {
    const fx::Objects objects = {{0x20, fx::text(version, 0x20, 0, 10, text)},
                                 {0x21, fx::mtext(version, 0x21, 0, 0, text)}};
    if (version == 15) {
      file = fx::r2000_file(objects);
    } else {
      // The 2004 file is built from its named sections. Only the handles and objects images carry
      // content; the header, aux header and classes sections are zero-filled.
      std::vector<uint8_t> objects_image, handles_image;
      vx::test::build_images(objects, version, objects_image, handles_image);
      vx::test::R2004Writer w;
      w.set_version("AC1018");
      w.add_section({"AcDb:Header", vx::test::Bytes(32, 0)});
      w.add_section({"AcDb:AuxHeader", vx::test::Bytes(16, 0)});
      w.add_section({"AcDb:Classes", vx::test::Bytes(8, 0)});
      w.add_section({"AcDb:Handles", handles_image});
      w.add_section({"AcDb:AcDbObjects", objects_image});
      file = w.build();
    }
  }
  // The index is written afterwards as a 16-bit value, low byte first, over whatever the writer
  // left there. This lets one builder serve every index, including ones that name no page.
  file[0x13] = static_cast<uint8_t>(index);
  file[0x14] = static_cast<uint8_t>(index >> 8);
  return file;
}

fx::Result run(int version, const std::vector<uint8_t>& file, const char* charset, uint16_t language) {
  ExtractOptions options = fx::utf8_options(OVK_FLAG_FORM1 | OVK_FLAG_SEPARATOR, '\n');
  // snprintf truncates a charset name that is too long to fit target_charset, and always
  // terminates it.
  std::snprintf(options.target_charset, sizeof options.target_charset, "%s", charset);
  options.byte_order = 0;
  fx::Result r;
  // fx::collect gathers the emitted text into r.text. The return code of extract_to_stream is kept
  // separately in r.rc.
  OvkOutStream stream{fx::collect, &r.text};
  SourceInfo info{};
  info.language_code = language;
  vx::dwg::MemorySource source(file.data(), file.size());
  // Any version other than 14 goes through kR2004Variant.
  const vx::dwg::DwgVariant& variant = version == 14 ? vx::dwg::r14::kOvkDwg14Variant : kR2004Variant;
  r.rc = vx::dwg::extract_to_stream(variant, source, &stream, &options, &info, nullptr);
  return r;
}

// Both texts, each followed by the separator.
std::string twice(const std::string& text) { return text + "\n" + text + "\n"; }

TEST(DwgCodePages, TextsOfEveryPageInEveryVersion) {
  for (const Form& f : kForms) {
    for (const CodePageSample& s : kCodePageSamples) {
      SCOPED_TRACE(std::string(f.name) + " " + s.page);
      const std::vector<uint8_t> file = drawing(f.version, s.bytes, s.dwg_index);
      // The language passed is the one of the sample's own page. The lookup result is
      // dereferenced, so every sample's index must name a page.
      const uint16_t language = vx::code_page_of_dwg_index(s.dwg_index)->language;
      fx::Result utf8 = run(f.version, file, "UTF-8", language);
      EXPECT_EQ(utf8.rc, 0);
      EXPECT_EQ(utf8.text, twice(s.utf8));
      fx::Result utf16 = run(f.version, file, "UTF-16", language);
      // The UTF-16 output is compared without its BOM and against the little-endian form, which
      // matches byte_order 0 in run.
      EXPECT_EQ(vx::test::without_bom(utf16.text), vx::test::utf16le_of(twice(s.utf8)));
      fx::Result native = run(f.version, file, s.native, language);
      // Asking for the page itself must give back exactly the bytes stored in the drawing.
      EXPECT_EQ(native.text, twice(s.bytes));
    }
  }
}

TEST(DwgCodePages, TheHeadersPageWinsOverTheCallersLanguage) {
  // The table is picked by position; the ASSERT stops the test if that entry is not code page
  // 1253.
  const CodePageSample& greek = kCodePageSamples[3];
  ASSERT_STREQ(greek.page, "ANSI_1253");
  for (const Form& f : kForms) {
    for (uint16_t language : {OVK_LANG_WESTERN, OVK_LANG_JAPANESE, OVK_LANG_KOREAN}) {
      fx::Result r = run(f.version, drawing(f.version, greek.bytes, greek.dwg_index), "UTF-8", language);
      EXPECT_EQ(r.text, twice(greek.utf8)) << f.name << " " << language;
    }
  }
}

TEST(DwgCodePages, IndicesThatNameNoPageFallBackToTheLanguage) {
  // "Caf\xE9 \x80 \x93" is "Café € “" in code page 1252: a Western drawing's signs of 0x80-0x9F.
  const std::string bytes = "Caf\xE9 \x80 \x93";
  const std::string utf8 = "Caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9C";
  for (const Form& f : kForms) {
    // None of these indices names a page, so each drawing must be decoded in the page of the
    // Western language.
    for (uint16_t index : {0, 43, 45, 255, 0xFFFF}) {
      fx::Result r = run(f.version, drawing(f.version, bytes, index), "UTF-8", OVK_LANG_WESTERN);
      EXPECT_EQ(r.rc, 0);
      EXPECT_EQ(r.text, twice(utf8)) << f.name << " index " << index;
    }
    const CodePageSample& japanese = kCodePageSamples[20];
    ASSERT_STREQ(japanese.page, "ANSI_932");
    // Index 0 with the Japanese language must decode the bytes as page 932.
    fx::Result r = run(f.version, drawing(f.version, japanese.bytes, 0), "UTF-8", OVK_LANG_JAPANESE);
    EXPECT_EQ(r.text, twice(japanese.utf8)) << f.name;
  }
}

TEST(DwgCodePages, SignsAreThoseOfTheDxfReaders) {
  // "%%c" gives the diameter sign, or the first fallback the target charset holds.
  for (const Form& f : kForms) {
    // All three codes are checked in one drawing; only the target charset changes between the
    // three runs.
    const std::vector<uint8_t> file = drawing(f.version, "%%c5 %%d %%p", 30);
    EXPECT_EQ(run(f.version, file, "UTF-8", OVK_LANG_WESTERN).text, twice("\xE2\x8C\x80" "5 \xC2\xB0 \xC2\xB1"))
        << f.name;
    // ISO-8859-1 lacks the first choice for %%c, so a single-byte fallback is expected.
    EXPECT_EQ(run(f.version, file, "ISO-8859-1", OVK_LANG_WESTERN).text, twice("\xD8" "5 \xB0 \xB1")) << f.name;
    EXPECT_EQ(run(f.version, file, "WINDOWS31J", OVK_LANG_WESTERN).text, twice("\x83\xD3" "5 \x81\x8B \x81\x7D"))
        << f.name;
  }
}

}  // namespace
