// 2013 and 2018 drawings: the data-store flag of their objects, the multi-line attributes of 2018,
// and the plug-in OvkDwg32 over whole files (versions it takes and refuses, properties, damage).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "plugin_call.h"
#include "r2013_fixtures.h"
#include "tests/support/cfb_writer.h"

using namespace vx::test;
using namespace vx::test::r2013fx;
namespace fs = std::filesystem;

namespace {

// Gives each test its own directory under the system temp path, named by process id and test name,
// so that separate processes and different tests write to separate places; TearDown removes the
// directory with everything put there.
class TempFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vx_r2013_" + std::to_string(getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Writes the bytes to a file in the test directory, replacing any earlier file of that name. The
  // stream is a temporary, so the file is flushed and closed before its path is returned.
  std::string put(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string p = (dir_ / name).string();
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return p;
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

// One drawing of every object kind the decoders read: texts, a block placed by a reference with
// an attribute (written at its own point, above the block text), a dimension with its anonymous
// block. The attribute is multi-line in 2018.
Objects sample(int v) {
  Attribute a;
  a.handle = 0x40;
  a.owner = 0x30;
  a.x = 20;
  a.y = 5;
  a.tag = "ROOM";
  // From 2018 the attribute is of type 2, and its text sits only in the embedded multi-line text,
  // with value left empty. Earlier versions carry the same text as the single-line value, so every
  // version should yield Room, a line break and 101.
  if (v >= k2018) {
    a.type = 2;
    a.embedded = "Room\\P101";
  } else {
    a.value = "Room\\P101";
  }
  // The handles refer to each other: block header 0x23 lists text 0x22, reference 0x30 places
  // block 0x23 and owns attribute 0x40, and dimension 0x52 points at the anonymous block *D1
  // (0x51), which holds text 0x50.
  return {
      {0x20, dwgfx::text(v, 0x20, 0, 10, "Title")},
      {0x21, dwgfx::mtext(v, 0x21, 0, 8, "{\\fArial|b0;Notes}\\Pline two")},
      {0x22, dwgfx::text(v, 0x22, 1, 1, "in block")},
      {0x23, dwgfx::block_header(v, 0x23, "DOOR", {0x22})},
      {0x30, dwgfx::insert(v, 0x30, 100, 0, 0x23, {0x40})},
      {0x40, attribute(v, a)},
      {0x50, dwgfx::text(v, 0x50, 3, 0, "12.5")},
      {0x51, dwgfx::block_header(v, 0x51, "*D1", {0x50})},
      {0x52, dwgfx::dimension(v, 0x52, 3, 0, 0x51)},
  };
}

}  // namespace

TEST(R2013Objects, SameDrawingReadsTheSameInEveryLayoutFrom2010) {
  // Version 24 is the baseline. The expected text puts the attribute before the block text and the
  // dimension text last, drops the font group of the multi-line text, and turns each \P into CRLF.
  const dwgfx::Result base = dwgfx::run_images(24, sample(24));
  ASSERT_EQ(base.rc, 0);
  EXPECT_EQ(base.text, "Title|Notes\r\nline two|Room\r\n101|in block|12.5|");
  for (int v : {k2013, k2018}) {
    SCOPED_TRACE(v);
    const dwgfx::Result r = dwgfx::run_images(v, sample(v));
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.text, base.text);
  }
}

TEST(R2018Attributes, MultiLineAttributesGiveTheirEmbeddedText) {
  struct Case {
    const char* name;
    Attribute a;
    std::string text;
  };
  // Builds an attribute at (1, 2) with no owner, so attribute() writes it with entity mode 2 and
  // no owner handle; the prompt is written only when attrib is false.
  auto make = [](bool attrib, uint8_t type, std::string value, std::string embedded, std::string tag) {
    Attribute a;
    a.attrib = attrib;
    a.handle = 0x40;
    a.x = 1;
    a.y = 2;
    a.type = type;
    a.value = std::move(value);
    a.embedded = std::move(embedded);
    a.tag = std::move(tag);
    a.prompt = "Enter";
    return a;
  };
  // data_flags 0 writes every optional field before the text, and the generation and alignment
  // fields after it, so the type byte and embedded text are reached only if the reader steps over
  // all of them.
  Attribute all_fields = make(true, 2, "", "paragraph\\Ptwo", "T");
  all_fields.data_flags = 0x00;
  // The background adds a colour name and a book name as strings ahead of the tag, so the tag is
  // found only if both are skipped correctly.
  Attribute background = make(false, 4, "", "default", "DEF_TAG");
  background.background = true;
  Attribute single_all_fields = make(true, 1, "plain", "", "T");
  single_all_fields.data_flags = 0x00;
  const Case cases[] = {
      {"embedded text", make(true, 2, "", "first\\Psecond", "T"), "first\r\nsecond|"},
      {"embedded text with formatting", make(true, 2, "", "{\\fArial|b0;Hello}\\PWorld", "T"), "Hello\r\nWorld|"},
      {"every optional text field present", all_fields, "paragraph\r\ntwo|"},
      {"empty embedded text: the single-line value", make(true, 2, "single", "", "T"), "single|"},
      {"no text at all: the tag is kept but never written", make(true, 2, "", "", "T"), ""},
      {"definition: its tag", make(false, 4, "", "default", "DEF_TAG"), "DEF_TAG|"},
      {"definition: tag found behind the background colour names", background, "DEF_TAG|"},
      {"single-line attribute of 2018", single_all_fields, "plain|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case is a drawing that holds just this one attribute object, read as version 2018
    // through run_images rather than as a whole file.
    const dwgfx::Result r = dwgfx::run_images(k2018, {{0x40, attribute(k2018, c.a)}});
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.text, c.text);
  }
}

TEST(R2018Attributes, TheTypeByteExistsOnlyFrom2018) {
  // A 2013 attribute has no type byte: its single-line value is read as in 2010, even when every
  // optional text field is present.
  Attribute a;
  a.handle = 0x40;
  // data_flags 0 puts every optional field ahead of the version byte. attribute() writes no type
  // byte for 2013, so the tag follows that byte directly.
  a.data_flags = 0x00;
  a.value = "value 2013";
  a.tag = "T";
  const dwgfx::Result r = dwgfx::run_images(k2013, {{0x40, attribute(k2013, a)}});
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.text, "value 2013|");
}

using OvkDwg32 = TempFiles;

TEST_F(OvkDwg32, ReadsWholeDrawingsOfBothVersions) {
  Plugin plugin(VX_OVKDWG32_PATH);
  ASSERT_TRUE(plugin.ok());
  for (int v : {k2013, k2018}) {
    SCOPED_TRACE(version_text(v));
    const std::string src = put("in.dwg", drawing(v, sample(v)));
    std::string text;
    EXPECT_EQ(plugin.stream(src, text), 0);
    EXPECT_EQ(text, "Title|Notes\r\nline two|Room\r\n101|in block|12.5|");
    const std::string out = path("out.txt");
    EXPECT_EQ(plugin.file(src, out), 0);
    // The file entry point must write exactly the UTF-8 text that stream collected from the same
    // drawing.
    std::ifstream f(out, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), text);
  }
}

TEST_F(OvkDwg32, ExportsTheEntryPointsOfTheUtf16Plugins) {
  Plugin plugin(VX_OVKDWG32_PATH);
  ASSERT_TRUE(plugin.ok());
  for (const char* name : {"GetTextWithErrCallback", "GetTextStreamWithErrCallback", "GetProperty",
                           "GetText2WithErrCallback", "GetText2StreamWithErrCallback", "GetText5WithErrCallback"})
    EXPECT_NE(plugin.symbol(name), nullptr) << name;
}

TEST_F(OvkDwg32, EachPluginTakesOnlyItsVersions) {
  SummaryInfo summary;
  summary.texts[0] = "Plan";
  const Objects objects = {{0x20, dwgfx::text(24, 0x20, 0, 0, "x")}};
  // The 2010 file is a 2013 drawing whose first six bytes, the version text, are overwritten with
  // AC1024. Its content stays in the 2013 layout, so only the version check decides the result.
  std::vector<uint8_t> r2010 = drawing(k2013, objects, &summary);
  std::memcpy(r2010.data(), "AC1024", 6);
  const std::string src2013 = put("a.dwg", drawing(k2013, sample(k2013), &summary));
  const std::string src2018 = put("b.dwg", drawing(k2018, sample(k2018), &summary));
  const std::string src2010 = put("c.dwg", r2010);
  // source refers to the strings above, which outlive the loop over cases.
  struct Case {
    const char* plugin;
    const std::string& source;
    int rc;
  } cases[] = {
      {VX_OVKDWG32_PATH, src2013, 0},  {VX_OVKDWG32_PATH, src2018, 0},  {VX_OVKDWG32_PATH, src2010, -1},
      {VX_OVKDWG24_PATH, src2013, -1}, {VX_OVKDWG24_PATH, src2018, -1}, {VX_OVKDWG21_PATH, src2013, -1},
      {VX_OVKDWG21_PATH, src2018, -1}, {VX_OVKDWG15_PATH, src2013, -1}, {VX_OVKDWG15_PATH, src2018, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.plugin) + " " + c.source);
    Plugin plugin(c.plugin);
    ASSERT_TRUE(plugin.ok());
    std::string text;
    EXPECT_EQ(plugin.stream(c.source, text), c.rc);
    const std::string out = path("out.txt");
    EXPECT_EQ(plugin.file(c.source, out), c.rc);
    // A refused file must leave no output file, and out is removed after each case so the next
    // check starts clean.
    EXPECT_EQ(fs::exists(out), c.rc == 0);
    fs::remove(out);
    PropertyRecord record{};
    EXPECT_EQ(plugin.properties(c.source, record), c.rc);
    if (c.rc == 0) {
      EXPECT_STREQ(record.title, "Plan");
    }
  }
}

TEST_F(OvkDwg32, PropertiesOfBothVersions) {
  SummaryInfo summary;
  summary.texts = {"Floor plan", "Ground floor", "A. Architect", "plan, floor", "first issue", "B. Drafter", "3", ""};
  // Two days plus 3600000 ms, which is one hour, is expected to come back as 49 hours 0 minutes.
  summary.editing_days = 2;
  summary.editing_ms = 3600000;
  summary.created_day = 2455198;
  summary.modified_day = 2455199;
  Plugin plugin(VX_OVKDWG32_PATH);
  ASSERT_TRUE(plugin.ok());
  for (int v : {k2013, k2018}) {
    SCOPED_TRACE(version_text(v));
    const std::string src = put("p.dwg", drawing(v, sample(v), &summary));
    PropertyRecord record{};
    ASSERT_EQ(plugin.properties(src, record), 0);
    EXPECT_STREQ(record.title, "Floor plan");
    EXPECT_STREQ(record.subject, "Ground floor");
    EXPECT_STREQ(record.author, "A. Architect");
    EXPECT_STREQ(record.keywords, "plan, floor");
    EXPECT_STREQ(record.comments, "first issue");
    EXPECT_STREQ(record.editing_time, "49 hours 0 minutes ");
    EXPECT_STREQ(record.created, "2010-1-1 0:0:0 ");
  }
}

TEST_F(OvkDwg32, DamagedDrawingsFailCleanly) {
  Plugin plugin(VX_OVKDWG32_PATH);
  ASSERT_TRUE(plugin.ok());
  const std::vector<uint8_t> good = drawing(k2018, sample(k2018));
  // Bytes 0 to 5 hold the version text and byte 6 its zero. Replacing that zero, keeping only
  // those seven bytes, or giving an empty file must each be rejected as an invalid drawing without
  // leaving an output file.
  std::vector<uint8_t> no_zero = good;
  no_zero[6] = 'x';
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int rc;
  } cases[] = {
      {"version text without its zero", no_zero, OVK_ERR_INVALID_DRAWING},
      {"version text only", std::vector<uint8_t>(good.begin(), good.begin() + 7), OVK_ERR_INVALID_DRAWING},
      {"empty file", {}, OVK_ERR_INVALID_DRAWING},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string src = put("bad.dwg", c.bytes);
    const std::string out = path("out.txt");
    EXPECT_EQ(plugin.file(src, out), c.rc);
    EXPECT_FALSE(fs::exists(out));
  }
  // Cut anywhere: a failure code or an extraction, never a crash and never a partial file kept.
  for (size_t n = 8; n < good.size(); n += 97) {
    SCOPED_TRACE(n);
    // Cuts start at 8 bytes, past the version text and its zero, and step by 97 so the cut points
    // spread across the whole file.
    const std::string src = put("cut.dwg", std::vector<uint8_t>(good.begin(), good.begin() + n));
    const std::string out = path("out.txt");
    const int rc = plugin.file(src, out);
    EXPECT_EQ(fs::exists(out), rc == 0);
    fs::remove(out);
  }
}

namespace {
// Collects every OleErr the plug-in reports through a static function, so the test can inspect the
// records after the call. errors is static and shared, so it must be cleared before each use.
struct Reported {
  static inline std::vector<OleErr> errors;
  static int record(OleErr* e) {
    errors.push_back(*e);
    return 1;
  }
};
}  // namespace

TEST_F(OvkDwg32, EmbeddedDrawingsAreReadFromTheirStorage) {
  Plugin plugin(VX_OVKDWG32_PATH);
  ASSERT_TRUE(plugin.ok());
  auto fn = reinterpret_cast<GetText2StreamWithErrCallbackFn>(plugin.symbol("GetText2StreamWithErrCallback"));
  ASSERT_NE(fn, nullptr);
  const std::string doc = path("doc.cfb");
  // The 2018 drawing is stored as a stream named Contents in a compound file, and the plug-in is
  // handed the opened storage rather than a path.
  ASSERT_TRUE(write_cfb_file(doc, write_cfb({{"Contents", drawing(k2018, sample(k2018)), ""}}).bytes));
  OvkStorage* storage = OvkStgOpen(doc.c_str());
  ASSERT_NE(storage, nullptr);
  std::string text;
  OvkOutStream out{dwgfx::collect, &text};
  ExtractOptions options = dwgfx::utf8_options();
  SourceInfo info{};
  EmbedContext level{};
  // Level 2 is passed in. The plug-in must echo it in its error record and set written to the
  // number of bytes it produced.
  level.level = 2;
  Reported::errors.clear();
  EXPECT_EQ(fn(storage, &out, &options, &info, &level, Reported::record), 0);
  // The storage is closed only after the call returns, because the plug-in reads from it during
  // the call.
  OvkStgClose(storage);
  EXPECT_EQ(text, "Title|Notes\r\nline two|Room\r\n101|in block|12.5|");
  EXPECT_EQ(level.written, static_cast<int32_t>(text.size()));
  // Even on success exactly one record is reported: it carries code 0 and the engine name dwg2007.
  ASSERT_EQ(Reported::errors.size(), 1u);
  EXPECT_EQ(Reported::errors[0].level, 2);
  EXPECT_STREQ(Reported::errors[0].engine, "dwg2007");
  EXPECT_EQ(Reported::errors[0].code, 0);
}
