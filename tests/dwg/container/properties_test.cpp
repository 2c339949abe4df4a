// DWG document properties: the texts of times and dates, the summary information of "AC1018" and
// later drawings, the header dates and summary block of "AC1015" drawings, and the corpus.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/contract.h"
#include "common/property_slots.h"
#include "dwg/properties/properties.h"
#include "dwg/sources.h"
#include "tests/support/code_page_samples.h"
#include "tests/support/dwg_container_writer.h"
#include "tests/support/dwg_writer.h"

namespace {

namespace fs = std::filesystem;
using vx::dwg::format_dwg_date;
using vx::dwg::format_dwg_editing_time;
using vx::dwg::read_dwg_properties;
using vx::test::Bytes;
using vx::test::SummaryInfo;

// The plug-ins whose versions a case accepts (2000 to 2010 by default).
constexpr uint32_t kAll = vx::dwg::kOvkDwg15 | vx::dwg::kOvkDwg24;

// Tests the texts produced for DWG editing times and dates, and the reading of document properties
// into a PropertyRecord. Inputs are drawings built in memory: a summary block behind the pointer
// at 0x20 for "AC1018", "AC1021" and "AC1024", and for "AC1015" the bit-coded header dates, a
// summary block behind the pointer at 0x6C and an XRECORD of revision and custom texts. Each input
// goes through read, which wraps it in a MemorySource with UTF-8 output and a chosen language and
// returns the result code (0 on success). The last tests run the reader over a corpus of real
// drawings when its directory exists.
vx::dwg::DwgVariant reading(uint32_t plugins) { return {"OvkDwg", plugins, "dwg", false}; }

// UTF-8 output lets the expected texts be written as UTF-8 byte strings.
ExtractOptions utf8_options() {
  ExtractOptions o{};
  std::strcpy(o.target_charset, "UTF-8");
  return o;
}

TEST(DwgPropertyTimes, FormatsEditingTimesAndDates) {
  struct Case {
    const char* what;
    bool date;
    uint32_t day;
    uint32_t ms;
    const char* expected;
  };
  // Editing times count whole days as 24 hours each: 2 days and 3600000 ms give 49 hours. Dates
  // take a day number and milliseconds of that day, and milliseconds beyond a day move the date
  // on. For example, 2455198 with 2 * 86400000 + 61000 ms is 2010-1-3 0:1:1. Day numbers below
  // 2415021 (1900-1-1) are shown as a span, starting from its first non-zero field: 40 days are 1
  // month and 9 days. Every text ends in a space.
  const Case cases[] = {
      {"2 days and one hour", false, 2, 3600000, "49 hours 0 minutes "},
      {"minutes only", false, 0, 5 * 60000 + 59999, "5 minutes "},
      {"a full day of milliseconds is not carried", false, 0, 86400000, "24 hours 0 minutes "},
      {"more than a day of milliseconds carries one day", false, 1, 86400000 + 61000, "48 hours 1 minutes "},
      {"a date is shown as stored, without any added hours", true, 2459632, 37383000, "2022-2-21 10:23:3 "},
      {"midnight", true, 2455198, 0, "2010-1-1 0:0:0 "},
      {"the first day of 1900", true, 2415021, 0, "1900-1-1 0:0:0 "},
      {"the last millisecond of a day", true, 2455198, 86400000 - 1, "2010-1-1 23:59:59 "},
      {"a whole day of milliseconds is the next midnight", true, 2455198, 86400000, "2010-1-2 0:0:0 "},
      {"milliseconds of several days move on as many days", true, 2455198, 2 * 86400000 + 61000, "2010-1-3 0:1:1 "},
      {"seconds and minutes", true, 2455198, 3 * 3600000 + 25 * 60000 + 7000, "2010-1-1 3:25:7 "},
      {"the last day of a year", true, 2455197, 0, "2009-12-31 0:0:0 "},
      {"the last day of a leap year", true, 2454832, 0, "2008-12-31 0:0:0 "},
      {"29 February of a leap year", true, 2454526, 0, "2008-2-29 0:0:0 "},
      {"the last day of a century leap year", true, 2451910, 0, "2000-12-31 0:0:0 "},
      {"1900 is not a leap year", true, 2415021 + 59, 0, "1900-3-1 0:0:0 "},
      {"the last day of 1900", true, 2415021 + 364, 0, "1900-12-31 0:0:0 "},
      {"before 1900: a span of months and days", true, 40, 0, "1 months 9 days 0 hours 0 minutes 0 seconds "},
      {"before 1900: days only", true, 5, 1000, "5 days 0 hours 0 minutes 1 seconds "},
      {"before 1900: a whole non-leap year is 12 months", true, 365, 0, "12 months 0 days 0 hours 0 minutes 0 seconds "},
      {"before 1900: the time alone", true, 0, 8 * 3600000, "8 hours 0 minutes 0 seconds "},
      {"before 1900: minutes and seconds", true, 0, 61000, "1 minutes 1 seconds "},
      {"before 1900: seconds alone", true, 0, 0, "0 seconds "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.date ? format_dwg_date(c.day, c.ms) : format_dwg_editing_time(c.day, c.ms), c.expected) << c.what;
  }
}

// A file with the version, the summary pointer at 0x20 and the summary block at `at`.
Bytes summary_file(const char* version, const Bytes& summary, uint32_t at = 0x80) {
  // The header is `at` zero bytes, so the 6-character version is followed by a zero byte and the
  // block starts exactly at `at`. The little-endian pointer at 0x20 needs `at` of at least 0x24.
  Bytes file(at, 0);
  std::memcpy(file.data(), version, 6);
  vx::test::put_le32(file, 0x20, at);
  file.insert(file.end(), summary.begin(), summary.end());
  return file;
}

// accepted is the plug-in mask the variant reads with, and language sets the caller's language
// code in SourceInfo.
int read(const Bytes& file, PropertyRecord& record, uint32_t accepted = kAll, uint16_t language = OVK_LANG_WESTERN) {
  vx::dwg::MemorySource source(file.data(), file.size());
  const ExtractOptions options = utf8_options();
  SourceInfo info{};
  info.language_code = language;
  return read_dwg_properties(source, &options, &info, &record, reading(accepted)).code();
}

// The eight texts fill, in order, the title, subject, author, keywords, comments, last saved by,
// revision and base address fields. The day and millisecond pairs give "49 hours 0 minutes ",
// "2010-1-1 0:0:0 " and "2009-12-31 1:0:0 ", as in the formatting test.
SummaryInfo sample_info() {
  SummaryInfo s;
  s.texts = {"Title", "Subject", "Author", "Key words", "Comments", "Saver", "Rev 3", "http://x"};
  s.editing_days = 2;
  s.editing_ms = 3600000;
  s.created_day = 2455198;
  s.created_ms = 0;
  s.modified_day = 2455197;
  s.modified_ms = 3600000;
  s.custom = {{"Client", "Someone"}};
  return s;
}

TEST(ReadDwgProperties, StoresTheSummaryTextsAndDates) {
  for (const char* version : {"AC1018", "AC1021", "AC1024"}) {
    SCOPED_TRACE(version);
    // "AC1018" summary texts are 8-bit; the later versions store UTF-16.
    const bool utf16 = std::strcmp(version, "AC1018") != 0;
    PropertyRecord record;
    std::memset(&record, 0x5A, sizeof record);  // everything the reader leaves must be zero
    ASSERT_EQ(read(summary_file(version, vx::test::summary_block(sample_info(), utf16)), record), 0);
    EXPECT_STREQ(record.title, "Title");
    EXPECT_STREQ(record.subject, "Subject");
    EXPECT_STREQ(record.author, "Author");
    EXPECT_STREQ(record.keywords, "Key words");
    EXPECT_STREQ(record.comments, "Comments");
    // The sixth summary text, last saved by, is expected in manager.
    EXPECT_STREQ(record.manager, "Saver");
    EXPECT_STREQ(record.editing_time, "49 hours 0 minutes ");
    EXPECT_STREQ(record.created, "2010-1-1 0:0:0 ");
    // The modified date has no named field and goes to its slot in texts_15444.
    EXPECT_STREQ(record.texts_15444[OVK_PROP_MODIFIED_INDEX], "2009-12-31 1:0:0 ");
    // No summary text fills company or text_11304, so they must be cleared from the 0x5A fill.
    EXPECT_EQ(record.company[0], 0);
    EXPECT_EQ(record.text_11304[0], 0);
  }
}

TEST(ReadDwgProperties, ConvertsEightBitTextsFromTheLanguageCharset) {
  SummaryInfo s = sample_info();
  // 0xE9 in the Western page is é, which is C3 A9 in UTF-8.
  s.texts[0] = "Caf\xE9";
  PropertyRecord record;
  ASSERT_EQ(read(summary_file("AC1018", vx::test::summary_block(s, false)), record), 0);
  EXPECT_STREQ(record.title, "Caf\xC3\xA9");
}

TEST(ReadDwgProperties, EndsWithTheCodesOfItsFailures) {
  // Without terminators a title of chars characters takes exactly chars bytes (8-bit) or 2 * chars
  // bytes (UTF-16), so the cases sit on the 256-byte limit.
  auto with_title = [](size_t chars, bool utf16) {
    SummaryInfo s = sample_info();
    s.terminators = false;
    s.texts[0] = std::string(chars, 'T');
    return vx::test::summary_block(s, utf16);
  };
  const Bytes good = vx::test::summary_block(sample_info(), true);
  struct Case {
    const char* what;
    Bytes file;
    uint32_t accepted;
    int expected;
  };
  // Offsets below 120 are refused as no text, while 120 is accepted. A block cut short or placed
  // past the file cannot be read. An input under 7 bytes is refused before any version check.
  // kOvkDwg21 alone does not read "AC1024", and "AC1027" is outside every mask here. The version
  // text must be followed by a zero byte.
  const Case cases[] = {
      {"a title of 128 characters (256 bytes) is accepted", summary_file("AC1021", with_title(128, true)), kAll, 0},
      {"a title of 129 characters is refused", summary_file("AC1021", with_title(129, true)), kAll, OVK_ERR_NO_TEXT},
      {"an 8-bit title of 256 bytes is accepted", summary_file("AC1018", with_title(256, false)), kAll, 0},
      {"an 8-bit title of 257 bytes is refused", summary_file("AC1018", with_title(257, false)), kAll,
       OVK_ERR_NO_TEXT},
      {"a summary offset below 120", summary_file("AC1024", good, 119), kAll, OVK_ERR_NO_TEXT},
      {"a summary offset of 120", summary_file("AC1024", good, 120), kAll, 0},
      {"a summary cut short", [&] {
         Bytes f = summary_file("AC1024", good);
         f.resize(f.size() - 3);
         return f;
       }(),
       kAll, OVK_ERR_CANT_READ},
      {"a summary offset past the file", [&] {
         Bytes f = summary_file("AC1024", good);
         vx::test::put_le32(f, 0x20, 0x7FFFFFF0);
         return f;
       }(),
       kAll, OVK_ERR_CANT_READ},
      {"fewer than 7 bytes", Bytes{'A', 'C', '1', '0'}, kAll, OVK_ERR_CANT_READ},
      {"a version the plug-in does not read", summary_file("AC1024", good), vx::dwg::kOvkDwg21,
       OVK_ERR_UNSUPPORTED_VERSION},
      {"an unknown version", summary_file("AC1027", good), kAll, OVK_ERR_UNSUPPORTED_VERSION},
      {"a version text followed by a non-zero byte", [&] {
         Bytes f = summary_file("AC1021", good);
         f[6] = ' ';
         return f;
       }(),
       kAll, OVK_ERR_UNSUPPORTED_VERSION},
  };
  for (const Case& c : cases) {
    PropertyRecord record;
    EXPECT_EQ(read(c.file, record, c.accepted), c.expected) << c.what;
  }
}

// Pairs are collected in the order for_each_custom_property visits them, so the comparisons below
// also check the order.
std::vector<std::pair<std::string, std::string>> custom_of(const PropertyRecord& record) {
  std::vector<std::pair<std::string, std::string>> out;
  vx::for_each_custom_property(record, [&](std::string_view name, std::string_view value) {
    out.emplace_back(std::string(name), std::string(value));
  });
  return out;
}

TEST(ReadDwgProperties, KeepsTheRevisionAndTheCustomPropertiesInOrder) {
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  Pairs twenty;
  for (int i = 0; i < 20; ++i) twenty.emplace_back("N" + std::to_string(i), "v" + std::to_string(i));
  // 101 characters, 301 bytes in UTF-8: the 85th euro sign would cross byte 255.
  auto euros = [](size_t n) {
    std::string out = "x";
    for (size_t i = 0; i < n; ++i) out += "\xE2\x82\xAC";
    return out;
  };
  struct Case {
    const char* what;
    std::string revision;
    Pairs custom;
    Pairs expected;
    bool utf16_only = false;  // the long value is UTF-8 in the fixture: UTF-16 texts only
  };
  // At most 16 pairs are kept. A pair with an empty name is dropped, and for a repeated name the
  // first value wins. The cut value keeps "x" and 84 euro signs, 1 + 84 * 3 = 253 bytes, which
  // stays within the 255 bytes a slot holds.
  const Case cases[] = {
      {"one pair", "Rev 3", {{"Client", "Someone"}}, {{"Client", "Someone"}}},
      {"a one-character revision", "7", {}, {}},
      {"pairs in file order, an empty value kept", "B", {{"Zone", "North"}, {"Job", ""}, {"Area", "12"}},
       {{"Zone", "North"}, {"Job", ""}, {"Area", "12"}}},
      {"a pair without a name and a repeated name are left out", "",
       {{"", "lost"}, {"Client", "one"}, {"Client", "two"}}, {{"Client", "one"}}},
      {"the first 16 of 20 pairs", "", twenty, Pairs(twenty.begin(), twenty.begin() + 16)},
      {"a value longer than its slot is cut before a character", "", {{"Note", euros(100)}},
       {{"Note", euros(84)}}, true},
  };
  for (const char* version : {"AC1018", "AC1021", "AC1024"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(version) + ": " + c.what);
      const bool utf16 = std::strcmp(version, "AC1018") != 0;
      // UTF-8 bytes in an 8-bit "AC1018" text would not be read as euro signs, so that case runs
      // only for UTF-16 versions.
      if (c.utf16_only && !utf16) continue;
      SummaryInfo s = sample_info();
      s.texts[6] = c.revision;
      s.custom = c.custom;
      PropertyRecord record;
      ASSERT_EQ(read(summary_file(version, vx::test::summary_block(s, utf16)), record), 0);
      EXPECT_STREQ(record.revision, c.revision.c_str());
      EXPECT_EQ(custom_of(record), c.expected);
      EXPECT_STREQ(record.texts_15444[OVK_PROP_MODIFIED_INDEX], "2009-12-31 1:0:0 ");
      // The updated slot has no source in these blocks and must stay empty.
      EXPECT_EQ(record.texts_15444[OVK_PROP_UPDATED_INDEX][0], 0);
    }
  }
}

TEST(ReadDwgProperties, ADamagedCustomCountEndsAtTheEndOfTheData) {
  SummaryInfo s = sample_info();
  s.custom.clear();
  // Without custom pairs the block ends in the 16-bit pair count, so its offset is the size minus
  // 2. Adding pairs after it leaves that offset unchanged.
  const size_t count_at = vx::test::summary_block(s, true).size() - 2;
  s.custom = {{"Client", "Someone"}};
  Bytes block = vx::test::summary_block(s, true);
  block[count_at] = block[count_at + 1] = 0xFF;  // 65535 pairs announced, one there
  PropertyRecord record;
  // The read fails once the data ends, but the pair read before that stays in the record.
  EXPECT_EQ(read(summary_file("AC1024", block), record), OVK_ERR_CANT_READ);
  EXPECT_EQ(custom_of(record), (std::vector<std::pair<std::string, std::string>>{{"Client", "Someone"}}));
}

TEST(ReadDwgProperties, EmptyTextsLeaveTheirFieldsZero) {
  SummaryInfo s = sample_info();
  s.texts[0] = "";
  PropertyRecord record;
  ASSERT_EQ(read(summary_file("AC1021", vx::test::summary_block(s, true)), record), 0);
  EXPECT_EQ(record.title[0], 0);
  EXPECT_STREQ(record.subject, "Subject");
}

// An "AC1015" file: the header variables up to the dates in the published order, and a summary
// block at the position stored at 0x6C.
Bytes r2000_file(const std::vector<std::string>& texts, size_t marker_at = 13,
                 const std::string& menu = "C:\\Program Files\\Drawing\\support\\acad", const Bytes& after = {}) {
  // The header variables are written with the bit-coded writer in the order the reader skips them.
  // These are four BD values, four TV texts, two BL values, a handle, 20 single bits, 27 BS values
  // and 21 BD values, then the menu name. Three BL day and millisecond pairs follow, equal to
  // those of sample_info.
  vx::test::BitWriter w;
  for (int i = 0; i < 4; ++i) w.bd(1.0 + i);
  for (const char* t : {"m", "", "", ""}) w.tv(t);
  w.bl(24);
  w.bl(0);
  w.h(5, 0x1F);
  for (int i = 0; i < 20; ++i) w.b(i & 1);
  for (int i = 0; i < 27; ++i) w.bs(i * 37);
  for (int i = 0; i < 21; ++i) w.bd(0.5 * i);
  w.tv(menu);
  w.bl(2455198);  // created
  w.bl(0);
  w.bl(2455197);  // modified
  w.bl(3600000);
  w.bl(2);  // editing time
  w.bl(3600000);
  const Bytes variables = w.take();

  Bytes file(0x80, 0);
  std::memcpy(file.data(), "AC1015", 6);
  // 0x1A holds the offset of the header variables section, here 0x80, right after the zeroed file
  // header.
  vx::test::put_le32(file, 0x1A, static_cast<uint32_t>(file.size()));
  file.resize(file.size() + 16, 0xAB);  // start sentinel
  // A 32-bit little-endian byte size of the bit-coded variables precedes them.
  Bytes size;
  vx::test::put_le32(size, 0, static_cast<uint32_t>(variables.size()));
  file.insert(file.end(), size.begin(), size.end());
  file.insert(file.end(), variables.begin(), variables.end());

  // marker_at filler bytes come before the 16-bit marker 15, which lets the marker search be
  // tested at other positions.
  Bytes block(marker_at, 0x11);
  block.push_back(15);
  block.push_back(0);
  block.resize(marker_at + 18, 0x22);  // the cookie's byte and text
  // Each text is a 16-bit id, a 16-bit length, the byte 0x1E and the bytes. The length's high byte
  // is written as 0, so texts stay under 256 bytes. Ids 2, 3, 4, 6, 7 and 8 are expected in title,
  // subject, author, comments, keywords and text_11304, so texts may hold at most six entries.
  const uint16_t ids[] = {2, 3, 4, 6, 7, 8};
  for (size_t i = 0; i < texts.size(); ++i) {
    block.push_back(static_cast<uint8_t>(ids[i]));
    block.push_back(0);
    block.push_back(static_cast<uint8_t>(texts[i].size()));
    block.push_back(0);
    block.push_back(0x1E);
    block.insert(block.end(), texts[i].begin(), texts[i].end());
  }
  block.insert(block.end(), after.begin(), after.end());
  // 0x6C points at a 16-bit little-endian block size, followed by the block and any XRECORD bytes
  // in after.
  vx::test::put_le32(file, 0x6C, static_cast<uint32_t>(file.size()));
  file.push_back(static_cast<uint8_t>(block.size()));
  file.push_back(static_cast<uint8_t>(block.size() >> 8));
  file.insert(file.end(), block.begin(), block.end());
  return file;
}

TEST(ReadDwgProperties, ReadsTheHeaderDatesAndSummaryBlockOfR2000Drawings) {
  // An empty, a short and a 300-byte menu name check that the reader steps over the menu text of
  // any length to reach the dates.
  for (const std::string& menu : {std::string(), std::string("acad"), std::string(300, 'm')}) {
    PropertyRecord record;
    ASSERT_EQ(read(r2000_file({"T", "", "", "", "", "S"}, 13, menu), record), 0) << menu.size();
    EXPECT_STREQ(record.created, "2010-1-1 0:0:0 ") << "menu name of " << menu.size() << " bytes";
  }
  PropertyRecord record;
  ASSERT_EQ(read(r2000_file({"Title", "Subject", "Author", "Comments", "Keys", "Saver"}), record), 0);
  EXPECT_STREQ(record.created, "2010-1-1 0:0:0 ");
  EXPECT_STREQ(record.texts_15444[OVK_PROP_MODIFIED_INDEX], "2009-12-31 1:0:0 ");
  EXPECT_STREQ(record.editing_time, "49 hours 0 minutes ");
  EXPECT_STREQ(record.title, "Title");
  EXPECT_STREQ(record.subject, "Subject");
  EXPECT_STREQ(record.author, "Author");
  EXPECT_STREQ(record.comments, "Comments");
  EXPECT_STREQ(record.keywords, "Keys");
  // In "AC1015" drawings last saved by lands in text_11304, not manager as in later versions.
  EXPECT_STREQ(record.text_11304, "Saver");
}

// A one-character summary text is a text: its stored terminator is not counted.
TEST(ReadDwgProperties, OneCharacterTextsAreKept) {
  for (const char* version : {"AC1018", "AC1021"}) {
    SCOPED_TRACE(version);
    SummaryInfo s = sample_info();
    s.texts[0] = "T";
    s.texts[2] = "A";
    PropertyRecord record;
    ASSERT_EQ(read(summary_file(version, vx::test::summary_block(s, std::strcmp(version, "AC1018") != 0)), record), 0);
    EXPECT_STREQ(record.title, "T");
    EXPECT_STREQ(record.author, "A");
    EXPECT_STREQ(record.subject, "Subject");
  }
  PropertyRecord record;
  ASSERT_EQ(read(r2000_file({"T", "", "", "", "", "S"}), record), 0);
  EXPECT_STREQ(record.title, "T");
  EXPECT_STREQ(record.text_11304, "S");
}

using vx::test::XrecordItems;

TEST(ReadDwgProperties, ReadsTheRevisionAndCustomTextsOfTheR2000Record) {
  XrecordItems items;
  // Code 9 is the revision and codes 300 to 309 are custom texts split at the first '='.
  // "Phase=2=b" keeps "2=b" as its value. "=" (empty name) and "no equals" give no pair. The
  // numbers and code 1 text after them are walked past.
  items.text(9, "C").text(300, "Client=ACME").text(301, "=").text(302, "Phase=2=b").text(303, "no equals");
  for (uint16_t code = 304; code <= 309; ++code) items.text(code, "=");
  items.number(40, 8).number(41, 8).number(42, 8).text(1, "http://base").number(90, 4);
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* what;
    Bytes after;
    int expected;
    const char* revision;
    Pairs custom;
  };
  const Bytes whole = items.bytes;
  // Cutting the record at 26 bytes leaves a text running past its end, so the read reports an
  // invalid drawing but keeps "C" and the Client pair read before. An item of kind 1000 stops the
  // walk with success, so "A=1" is never read. Empty or one-byte records give nothing.
  const Case cases[] = {
      {"the record as written", whole, 0, "C", {{"Client", "ACME"}, {"Phase", "2=b"}}},
      {"a text running past the record is damage; what came before stays", Bytes(whole.begin(), whole.begin() + 26),
       OVK_ERR_INVALID_DRAWING, "C", {{"Client", "ACME"}}},
      {"an unknown item kind ends the walk", XrecordItems{}.text(9, "D").number(1000, 2).text(300, "A=1").bytes, 0,
       "D", {}},
      {"nothing after last saved by", Bytes{}, 0, "", {}},
      {"a lone byte after last saved by", Bytes{9}, 0, "", {}},
  };
  for (const Case& c : cases) {
    PropertyRecord record;
    ASSERT_EQ(read(r2000_file({"T", "", "", "", "", "Saver"}, 13, "acad", c.after), record), c.expected) << c.what;
    EXPECT_STREQ(record.text_11304, "Saver") << c.what;
    EXPECT_STREQ(record.revision, c.revision) << c.what;
    EXPECT_EQ(custom_of(record), c.custom) << c.what;
  }
}

TEST(ReadDwgProperties, FindsTheR2000RecordThroughTheObjectMapWhenTheHeaderNamesNone) {
  XrecordItems cookie;
  cookie.text(1, "DWGPROPS COOKIE");
  XrecordItems summary = cookie;
  summary.text(2, "Map title").text(9, "R2").text(300, "Zone=B").number(90, 4);
  XrecordItems decoy = cookie;
  decoy.text(2, "not an XRECORD");
  vx::test::R2000Writer writer;
  // The first XRECORD has no "DWGPROPS COOKIE" text, and the decoy has the cookie but is written
  // with the extra argument 1. Only the object at 0x12 is expected to fill the record.
  writer.add_object(0x10, vx::test::xrecord_object(XrecordItems{}.text(2, "another XRECORD")));
  writer.add_object(0x11, vx::test::xrecord_object(decoy, 1));
  writer.add_object(0x12, vx::test::xrecord_object(summary));
  Bytes file = writer.build();
  // Both values are expected to count as no record named at 0x6C: all bits set, and a position
  // past the file.
  for (uint32_t unset : {0xFFFFFFFFu, 0x7FFFFFF0u}) {
    vx::test::put_le32(file, 0x6C, unset);
    PropertyRecord record;
    ASSERT_EQ(read(file, record), 0);
    EXPECT_STREQ(record.title, "Map title");
    EXPECT_STREQ(record.revision, "R2");
    EXPECT_EQ(custom_of(record), (std::vector<std::pair<std::string, std::string>>{{"Zone", "B"}}));
  }
  // A drawing without the record: nothing, and no failure.
  vx::test::R2000Writer plain;
  plain.add_object(0x10, vx::test::xrecord_object(XrecordItems{}.text(2, "another XRECORD")));
  Bytes none = plain.build();
  vx::test::put_le32(none, 0x6C, 0xFFFFFFFFu);
  PropertyRecord record;
  ASSERT_EQ(read(none, record), 0);
  EXPECT_EQ(record.title[0], 0);
}

TEST(ReadDwgProperties, EightBitTextsInThePageOfTheFileHeader) {
  // The code-page index at byte 0x13 names the page of the texts of "AC1015" and "AC1018" files,
  // whatever the caller's language; an index that names no page leaves the language's page.
  for (const vx::test::CodePageSample& s : vx::test::kCodePageSamples) {
    for (const char* version : {"AC1015", "AC1018"}) {
      SCOPED_TRACE(std::string(s.page) + " " + version);
      Bytes file;
      if (std::strcmp(version, "AC1015") == 0) {
        file = r2000_file({s.bytes, "", s.bytes, "", "", ""});
      } else {
        SummaryInfo info = sample_info();
        info.texts[0] = info.texts[2] = s.bytes;
        file = summary_file(version, vx::test::summary_block(info, false));
      }
      // The index is written after the file is built, since both builders leave byte 0x13 zero.
      file[0x13] = static_cast<uint8_t>(s.dwg_index);
      // The page comes from the file, so both caller languages must give the same UTF-8 text.
      for (uint16_t language : {OVK_LANG_WESTERN, OVK_LANG_JAPANESE}) {
        PropertyRecord record;
        ASSERT_EQ(read(file, record, kAll, language), 0);
        EXPECT_STREQ(record.title, s.utf8);
        EXPECT_STREQ(record.author, s.utf8);
      }
      vx::dwg::MemorySource source(file.data(), file.size());
      ExtractOptions options{};
      std::strcpy(options.target_charset, "UTF-16");
      SourceInfo info{};
      info.language_code = OVK_LANG_WESTERN;
      PropertyRecord record;
      ASSERT_TRUE(read_dwg_properties(source, &options, &info, &record, reading(kAll)).ok());
      const std::string want = vx::test::utf16le_of(s.utf8);
      // The title holds a 2-byte byte-order mark before the UTF-16LE text. want.size() + 2 bytes
      // are taken and the mark stripped before comparing.
      EXPECT_EQ(vx::test::without_bom(std::string(record.title, want.size() + 2)).substr(0, want.size()), want);
    }
  }
  // Western signs of 0x80-0x9F with no page named: code page 1252, not ISO-8859-1.
  Bytes file = r2000_file({"\x80 \x93x\x94", "", "", "", "", ""});
  PropertyRecord record;
  ASSERT_EQ(read(file, record), 0);
  EXPECT_STREQ(record.title, "\xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D");
}

TEST(ReadDwgProperties, FindsTheR2000SummaryMarkerWithinTenBytes) {
  struct Case {
    size_t marker_at;
    int expected;
  };
  // Markers at 11, 13 and 21 are found, while 22 and 5 are refused with OVK_ERR_OTHER.
  const Case cases[] = {{11, 0}, {13, 0}, {21, 0}, {22, OVK_ERR_OTHER}, {5, OVK_ERR_OTHER}};
  for (const Case& c : cases) {
    PropertyRecord record;
    EXPECT_EQ(read(r2000_file({"T", "", "", "", "", "S"}, c.marker_at), record), c.expected) << c.marker_at;
  }
  // No block at all (-1), or a position outside the file: the dates alone.
  for (uint32_t position : {0xFFFFFFFFu, 0x10000000u}) {
    Bytes f = r2000_file({"T"});
    vx::test::put_le32(f, 0x6C, position);
    PropertyRecord record;
    // Without the block the read still succeeds, with the header dates filled and the title empty.
    EXPECT_EQ(read(f, record), 0);
    EXPECT_STREQ(record.created, "2010-1-1 0:0:0 ");
    EXPECT_EQ(record.title[0], 0);
  }
}

std::vector<uint8_t> read_corpus(const fs::path& path) {
  // An unreadable file or a short read gives an empty vector, which the corpus tests take as a
  // drawing to skip.
  std::vector<uint8_t> bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fseek(f, 0, SEEK_END);
    bytes.resize(static_cast<size_t>(std::ftell(f)));
    std::fseek(f, 0, SEEK_SET);
    if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) bytes.clear();
    std::fclose(f);
  }
  return bytes;
}

TEST(CorpusProperties, ReadsTheSummaryOfEveryVersion) {
  // VX_CORPUS_DIR is set at build time, and the test is skipped when the directory does not exist.
  const fs::path corpus = VX_CORPUS_DIR;
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  struct Drawing {
    const char* path;
    const char* saved_by;
    const char* saved_by_field;  // "manager" or "text_11304" ("AC1015")
  };
  const Drawing drawings[] = {
      {"acadsharp/sample_AC1015.dwg", "alber", "text_11304"}, {"acadsharp/sample_AC1018.dwg", "alber", "manager"},
      {"acadsharp/sample_AC1021.dwg", "alber", "manager"},    {"acadsharp/sample_AC1024.dwg", "alber", "manager"},
      {"libredwg/example_2000.dwg", "rurban", "text_11304"},  {"libredwg/example_2004.dwg", "rurban", "manager"},
      {"libredwg/example_2007.dwg", "rurban", "manager"},     {"libredwg/example_2010.dwg", "rurban", "manager"},
  };
  std::string created_1018;
  for (const Drawing& d : drawings) {
    SCOPED_TRACE(d.path);
    const std::vector<uint8_t> bytes = read_corpus(corpus / d.path);
    // A missing or unreadable drawing is skipped, so the test passes with any subset of the
    // corpus.
    if (bytes.empty()) continue;
    PropertyRecord record;
    ASSERT_EQ(read(bytes, record), 0);
    // The expected last saved by name is read from manager or text_11304, whichever field the
    // drawing's version fills.
    const char* saved = std::strcmp(d.saved_by_field, "manager") == 0 ? record.manager : record.text_11304;
    EXPECT_STREQ(saved, d.saved_by);
    // Dates of drawings saved in this century.
    EXPECT_EQ(std::string(record.created).substr(0, 2), "20") << record.created;
    EXPECT_EQ(std::string(record.texts_15444[OVK_PROP_MODIFIED_INDEX]).substr(0, 2), "20")
        << record.texts_15444[OVK_PROP_MODIFIED_INDEX];
    EXPECT_NE(record.editing_time[0], 0);
    // The printed values give a record of the dates read from each drawing, since only their first
    // digits are checked.
    std::printf("%s: created %s, modified %s, editing %s\n", d.path, record.created,
                record.texts_15444[OVK_PROP_MODIFIED_INDEX], record.editing_time);
  }
}

TEST(CorpusProperties, RevisionAndCustomPropertiesOfTheR2000SummaryRecord) {
  const fs::path corpus = VX_CORPUS_DIR;
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  struct Drawing {
    const char* path;
    const char* title;
    const char* revision;
    Pairs custom;
  };
  const Drawing drawings[] = {
      // Written by the CAD program: the file header gives the record; its ten custom entries are unused.
      {"acadsharp/sample_AC1015.dwg", "", "", {}},
      {"libredwg/example_2000.dwg", "", "", {}},
      // Written by another program, which leaves that field unset: the record is found through the map.
      {"synth-dwg/ver_R2000_AC1015.dwg", "Synthetic Title", "7", {{"Client", "ACME Synthetic"}}},
      {"synth-dwg/cp_ANSI_932_R2000.dwg", "Synthetic Title", "7", {{"Client", "ACME Synthetic"}}},
      {"synth-cp-dwg/cp_ANSI_1251_R2000.dwg", "Synthetic Title", "7", {{"Client", "ACME Synthetic"}}},
  };
  for (const Drawing& d : drawings) {
    SCOPED_TRACE(d.path);
    const std::vector<uint8_t> bytes = read_corpus(corpus / d.path);
    if (bytes.empty()) continue;
    PropertyRecord record;
    ASSERT_EQ(read(bytes, record), 0);
    // An empty expected title or revision also checks that nothing was filled in.
    EXPECT_STREQ(record.title, d.title);
    EXPECT_STREQ(record.revision, d.revision);
    EXPECT_EQ(custom_of(record), d.custom);
  }
}

}  // namespace
