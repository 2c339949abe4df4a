// The OvkDwg12 call flow: the drawing's code page, text cleaning, the empty result, document
// properties, and the corpus drawings of these versions.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "dwg/r12/r12_variant.h"
#include "dwg/sources.h"
#include "tests/dwg/r12/r12_fixtures.h"

namespace {

namespace fs = std::filesystem;
using namespace vx::test;

// One text at the origin on layer "0". By default there is no code page and the version is AC1009.
Bytes drawing_with(const std::string& text, uint16_t code_page = 0, const char* version = "AC1009") {
  R12Drawing d(version);
  d.code_page = code_page;
  d.add_layer("0");
  d.model(d.text({}, 0, 0, text));
  return d.build();
}

TEST(R12CodePage, TheDrawingsPageWinsOverTheCallersLanguage) {
  const std::string nihon = "\x93\xfa\x96\x7b";  // two characters in Shift-JIS
  struct Case {
    const char* what;
    uint16_t code_page;
    uint16_t language;
    std::string stored;
    std::string expected;
  };
  // A known page in the drawing decides the decoding, whatever the caller's language. Page 0 and
  // an unknown page (45) fall back to the caller's language, here Western.
  const Case cases[] = {
      {"Japanese page, Western caller", 38, OVK_LANG_WESTERN, nihon, "\xe6\x97\xa5\xe6\x9c\xac\n"},
      {"no page, Japanese caller", 0, OVK_LANG_JAPANESE, nihon, "\xe6\x97\xa5\xe6\x9c\xac\n"},
      {"Western page, Japanese caller", 30, OVK_LANG_JAPANESE, "caf\xe9", "caf\xc3\xa9\n"},
      {"Cyrillic page", 29, OVK_LANG_WESTERN, "\xcf\xeb\xe0\xed", "\xd0\x9f\xd0\xbb\xd0\xb0\xd0\xbd\n"},
      {"Greek page", 32, OVK_LANG_WESTERN, "\xd3\xf7\xDD\xe4\xe9\xef", "\xce\xa3\xcf\x87\xce\xad\xce\xb4\xce\xb9\xce\xbf\n"},
      {"unknown page, Western caller", 45, OVK_LANG_WESTERN, "\x80", "\xe2\x82\xac\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const R12Output out = extract_r12_utf8(drawing_with(c.stored, c.code_page), c.language);
    EXPECT_EQ(out.code, 0);
    EXPECT_EQ(out.text, c.expected);
  }
}

TEST(R12Plugin, CleanedTextsAndResults) {
  // Unlike read_r12, this flow cleans the text, so the control code is replaced. An empty text
  // gives OVK_ERR_NO_TEXT instead of an empty line.
  EXPECT_EQ(extract_r12_utf8(drawing_with("45%%d")).text, "45\xc2\xb0\n");
  EXPECT_EQ(extract_r12_utf8(drawing_with("")).code, OVK_ERR_NO_TEXT);
  EXPECT_EQ(extract_r12_utf8(drawing_with("X", 0, "AC1012")).code, OVK_ERR_UNSUPPORTED_VERSION);
  EXPECT_EQ(extract_r12_utf8(drawing_with("X", 0, "AC1.1")).code, OVK_ERR_UNSUPPORTED_VERSION);
  // The first releases go through the same cleaning and the same empty result.
  for (const char* first_release : {"AC1.2", "AC1.40"}) {
    SCOPED_TRACE(first_release);
    EXPECT_EQ(extract_r12_utf8(drawing_with("45%%d", 0, first_release)).text, "45\xc2\xb0\n");
    EXPECT_EQ(extract_r12_utf8(drawing_with("", 0, first_release)).code, OVK_ERR_NO_TEXT);
  }
  // Two bytes cannot hold a version marker, so the code is CANT_READ rather than INVALID_DRAWING.
  EXPECT_EQ(extract_r12_utf8(Bytes{'A', 'C'}).code, OVK_ERR_CANT_READ);
}

TEST(R12Plugin, PropertiesAreTheHeaderDates) {
  ExtractOptions options;
  std::memset(&options, 0, sizeof options);
  std::strcpy(options.target_charset, "UTF-8");
  SourceInfo info{};
  info.language_code = OVK_LANG_WESTERN;
  const auto& variant = vx::dwg::r12::kOvkDwg12Variant;
  // One record is reused for every call below, so each call must write the fields checked after
  // it.
  PropertyRecord record;

  const Bytes r11 = drawing_with("X");
  vx::dwg::MemorySource with_dates(r11.data(), r11.size());
  ASSERT_TRUE(variant.read_properties(with_dates, &options, &info, &record, 0).ok());
  EXPECT_STREQ(record.created, "2022-5-14 10:30:53 ");
  EXPECT_STREQ(record.texts_15444[OVK_PROP_MODIFIED_INDEX], "2022-5-15 1:0:0 ");
  EXPECT_STREQ(record.editing_time, "26 hours 0 minutes ");

  const Bytes first_release = drawing_with("X", 0, "AC2.10");  // no dates in its header
  vx::dwg::MemorySource without_dates(first_release.data(), first_release.size());
  // A header without dates still succeeds; only the created field is left empty.
  ASSERT_TRUE(variant.read_properties(without_dates, &options, &info, &record, 0).ok());
  EXPECT_STREQ(record.created, "");

  const Bytes r13 = drawing_with("X", 0, "AC1012");
  vx::dwg::MemorySource other(r13.data(), r13.size());
  EXPECT_EQ(variant.read_properties(other, &options, &info, &record, 0).code(), OVK_ERR_UNSUPPORTED_VERSION);
  // The first 0x40 bytes keep a readable version but not the whole header. That gives
  // INVALID_DRAWING, whereas the AC1012 file above fails on its version.
  const Bytes cut(r11.begin(), r11.begin() + 0x40);
  vx::dwg::MemorySource short_header(cut.data(), cut.size());
  EXPECT_EQ(variant.read_properties(short_header, &options, &info, &record, 0).code(), OVK_ERR_INVALID_DRAWING);
}

TEST(R12Corpus, DrawingsOfR11R10AndR210) {
  const fs::path dir = fs::path(VX_SHARED_DIR) / "corpus" / "libredwg";
  // Without the corpus directory the test is skipped, not failed.
  if (!fs::is_directory(dir)) GTEST_SKIP() << "corpus not found at " << dir;
  for (const char* name : {"r11/entities-2d.dwg", "r10/entities.dwg", "r2.10/entities.dwg"}) {
    SCOPED_TRACE(name);
    std::ifstream in(dir / name, std::ios::binary);
    ASSERT_TRUE(in);
    const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // All three versions of the corpus drawing must produce the same three lines.
    const R12Output out = extract_r12_utf8(file);
    EXPECT_EQ(out.code, 0);
    // TEXT "FOO", the attribute value "4" of the insert, the tag of the loose attribute definition.
    EXPECT_EQ(out.text, "ATTR1\nFOO\n4\n");
  }
}

}  // namespace
