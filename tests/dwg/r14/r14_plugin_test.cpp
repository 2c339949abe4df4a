// OvkDwg14 through its exported entry points: results, output files on every path, the storage entry
// points and their callback, document properties, and the corpus drawings of the R13/R14 line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/ovkbase.h"
#include "common/plugin_abi.h"
#include "tests/support/cfb_writer.h"
#include "tests/support/dwg_r14_writer.h"
#include "tests/support/dwg_writer.h"

extern "C" {
// Declared with C linkage, so the calls bind to the unmangled names the plug-in exports.
int GetTextWithErrCallback(const char*, const char*, const ExtractOptions*, const SourceInfo*, ErrCallback);
int GetTextStreamWithErrCallback(const char*, OvkOutStream*, const ExtractOptions*, const SourceInfo*, ErrCallback);
int GetProperty(const char*, const ExtractOptions*, PropertyRecord*, const SourceInfo*);
int GetText2StreamWithErrCallback(OvkStorage*, OvkOutStream*, const ExtractOptions*, const SourceInfo*,
                                  EmbedContext*, ErrCallback);
}

namespace {

namespace fs = std::filesystem;
using namespace vx::test;

// Zeroes every field first, so any option a test doesn't set stays zero; only the charset and
// flags are filled in.
ExtractOptions utf8_options(uint32_t flags = OVK_FLAG_FORM1) {
  ExtractOptions o;
  std::memset(&o, 0, sizeof o);
  std::strcpy(o.target_charset, "UTF-8");
  o.flags = flags;
  return o;
}

SourceInfo western() {
  SourceInfo i{};
  i.language_code = OVK_LANG_WESTERN;
  return i;
}

// Stream callback that appends each chunk to the std::string passed as context and reports success
// every time, so extraction never sees a write failure.
int append(void* context, const void* data, size_t length) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), length);
  return 0;
}

// Each instance gets a fresh directory named by process id and a counter, so instances within one
// run and parallel test processes don't collide; the destructor removes it with its contents.
class TempDir {
 public:
  TempDir() {
    path_ = fs::temp_directory_path() / ("r14_plugin_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  // Counts top-level entries only; tests compare it with the files they wrote to show nothing else
  // was left behind.
  size_t entries() const { return static_cast<size_t>(std::distance(fs::directory_iterator(path_), fs::directory_iterator())); }

 private:
  // One counter shared by all instances, so each directory in a process gets its own number.
  static inline int counter_ = 0;
  fs::path path_;
};

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The second handle (code 5) names layer 0x10 whether or not the drawing defines that layer.
R14Text text_at(uint32_t handle, double x, double y, const std::string& s) {
  R14Text t;
  t.head.handle = handle;
  t.x = x;
  t.y = y;
  t.text = s;
  t.handles = {{3, 0}, {5, 0x10}};
  return t;
}

// The TEXT at y 10 is read before the MTEXT at y 0; the MTEXT loses its format group, \U+00F6
// becomes ö and \P becomes CRLF, giving "HelloWörld\r\nNext".
std::vector<uint8_t> two_texts() {
  R14FileWriter w;
  w.add_object(0x20, r14_text(text_at(0x20, 0, 10, "Hello")));
  w.add_object(0x21, r14_mtext(text_at(0x21, 0, 0, "{\\fArial|b0;W\\U+00F6rld}\\PNext")));
  return w.build();
}

// One output path serves all four cases and is removed after each, so a file from an earlier case
// can't satisfy a later one.
TEST(OvkDwg14, FileRequestResultsAndOutputFile) {
  TempDir dir;
  const std::string drawing = dir.file("a.dwg"), empty = dir.file("empty.dwg"), cut = dir.file("cut.dwg");
  write_file(drawing, two_texts());
  R14FileWriter no_text;
  no_text.add_object(0x10, r14_layer(0x10, "0", false));
  write_file(empty, no_text.build());
  std::vector<uint8_t> bytes = two_texts();
  // Dropping the last 30 bytes must give an invalid drawing, not a read error.
  bytes.resize(bytes.size() - 30);  // the map cut short
  write_file(cut, bytes);

  ExtractOptions o = utf8_options();
  SourceInfo info = western();
  struct Case {
    const char* name;
    std::string source;
    int want;
    const char* text;  // expected output file content, or null for no file
  };
  const Case cases[] = {
      {"a drawing with text", drawing, 0, "HelloWörld\r\nNext"},
      {"a drawing without text", empty, OVK_ERR_NO_TEXT, nullptr},
      {"a truncated drawing", cut, OVK_ERR_INVALID_DRAWING, nullptr},
      {"a missing drawing", dir.file("missing.dwg"), OVK_ERR_CANT_OPEN, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = dir.file("out.txt");
    // Failing cases must leave no output file at all, not even an empty one.
    EXPECT_EQ(GetTextWithErrCallback(c.source.c_str(), out.c_str(), &o, &info, nullptr), c.want);
    if (c.text) {
      EXPECT_EQ(read_file(out), c.text);
    } else {
      EXPECT_FALSE(fs::exists(out));
    }
    fs::remove(out);
  }
  // Three entries: the three drawings written above, since every output file was removed.
  EXPECT_EQ(dir.entries(), 3u);  // no temporary or log file left behind
}

// With a limit of 3 bytes only "Hel" fits; the call reports LENGTH_OVER yet keeps the part that
// fit.
TEST(OvkDwg14, SizeLimitKeepsWhatFits) {
  TempDir dir;
  const std::string drawing = dir.file("a.dwg"), out = dir.file("out.txt");
  write_file(drawing, two_texts());
  ExtractOptions o = utf8_options(OVK_FLAG_FORM1 | OVK_FLAG_SIZE_LIMIT);
  o.size_limit = 3;
  SourceInfo info = western();
  EXPECT_EQ(GetTextWithErrCallback(drawing.c_str(), out.c_str(), &o, &info, nullptr), OVK_ERR_LENGTH_OVER);
  EXPECT_EQ(read_file(out), "Hel");
}

// The separator follows every text, the last included, while the line break inside the MTEXT stays
// CRLF.
TEST(OvkDwg14, StreamWithSeparator) {
  TempDir dir;
  const std::string drawing = dir.file("a.dwg");
  write_file(drawing, two_texts());
  ExtractOptions o = utf8_options(OVK_FLAG_FORM1 | OVK_FLAG_SEPARATOR);
  o.separator = '|';
  SourceInfo info = western();
  std::string got;
  OvkOutStream stream{&append, &got};
  EXPECT_EQ(GetTextStreamWithErrCallback(drawing.c_str(), &stream, &o, &info, nullptr), 0);
  EXPECT_EQ(got, "Hello|Wörld\r\nNext|");
}

// The log goes beside the output as out.txt.dwg.log; the first run shows it is absent without the
// flag.
TEST(OvkDwg14, LogOnlyWithTheLogFlag) {
  TempDir dir;
  const std::string drawing = dir.file("a.dwg"), out = dir.file("out.txt");
  write_file(drawing, two_texts());
  SourceInfo info = western();
  ExtractOptions quiet = utf8_options();
  ASSERT_EQ(GetTextWithErrCallback(drawing.c_str(), out.c_str(), &quiet, &info, nullptr), 0);
  EXPECT_FALSE(fs::exists(out + ".dwg.log"));
  ExtractOptions logged = utf8_options(OVK_FLAG_FORM1 | OVK_FLAG_LOG);
  ASSERT_EQ(GetTextWithErrCallback(drawing.c_str(), out.c_str(), &logged, &info, nullptr), 0);
  const std::string log = read_file(out + ".dwg.log");
  // The expected lines keep their own endings (CRLF, LF or none), so each find checks the exact
  // text, endings included.
  for (const char* line : {"OvkDwg14 Begin Extracting Text From:", "Open Source file:", "Open TextFile:",
                           "Loop Begin For Record Reading at ReadObjMap\r\n", "Start Write Text File\n",
                           "Write Text File Completed \n", "GetDwgText Completed!\n", "Start Dwg_Close"})
    EXPECT_NE(log.find(line), std::string::npos) << line;
}

// The callback receives only the error record, so its result and the code it saw pass through
// globals reset before each case.
int g_reported = -1;
int g_answer = 1;
// Records the reported code and returns g_answer: 1 lets the failure stand as the result, 0 makes
// the call return 0.
int record_callback(OleErr* err) {
  g_reported = err->code;
  EXPECT_STREQ(err->engine, "dwg");
  return g_answer;
}

// The callback is expected even on success, then with code 0, which is why g_reported starts at
// -1.
TEST(OvkDwg14, StorageEntryPointReadsContentsAndReports) {
  TempDir dir;
  struct Case {
    const char* name;
    const char* stream_name;
    int answer;
    int want_reported;
    int want_result;
    const char* text;
  };
  const Case cases[] = {
      {"drawing in Contents", "Contents", 1, 0, 0, "HelloWörld\r\nNext"},
      {"no Contents, failure stands", "Other", 1, OVK_ERR_OLE_INVALID_FILE, OVK_ERR_OLE_INVALID_FILE, ""},
      {"no Contents, callback ignores it", "Other", 0, OVK_ERR_OLE_INVALID_FILE, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file("doc.cfb");
    // A compound file with one stream, named per case, holding the two-text drawing.
    ASSERT_TRUE(write_cfb_file(path, write_cfb({{c.stream_name, two_texts(), ""}}).bytes));
    OvkStorage* storage = OvkStgOpen(path.c_str());
    ASSERT_NE(storage, nullptr);
    ExtractOptions o = utf8_options();
    SourceInfo info = western();
    // Zeroed before use, with only the level set, so no other field carries stray bytes into the
    // call.
    EmbedContext level;
    std::memset(&level, 0, sizeof level);
    level.level = 2;
    std::string got;
    OvkOutStream stream{&append, &got};
    g_reported = -1;
    g_answer = c.answer;
    EXPECT_EQ(GetText2StreamWithErrCallback(storage, &stream, &o, &info, &level, &record_callback), c.want_result);
    EXPECT_EQ(g_reported, c.want_reported);
    EXPECT_EQ(got, c.text);
    // Closed per case, since each case rewrites the same path.
    OvkStgClose(storage);
  }
}

// Keys of the xrecord: 1 carries the marker text, 2 the title, 8 the last saver, 9 the revision;
// 300 "Site=North" splits at '=' into a name and a value in consecutive custom slots.
TEST(OvkDwg14, PropertiesOfTheSummaryRecord) {
  TempDir dir;
  const std::string drawing = dir.file("a.dwg");
  R14FileWriter w;
  R14Dates d;
  d.created_day = 2455198;
  w.set_dates(d);
  w.add_object(0x20, r14_text(text_at(0x20, 0, 0, "x")));
  XrecordItems items;
  items.text(1, "DWGPROPS COOKIE").text(2, "R14 title").text(8, "saver").text(9, "4").text(300, "Site=North");
  // An entry of "=" alone adds nothing, so the slot after North stays empty.
  items.text(301, "=").number(40, 8);
  w.add_object(0x21, xrecord_object(items));
  write_file(drawing, w.build());
  ExtractOptions o = utf8_options();
  SourceInfo info = western();
  PropertyRecord record;
  ASSERT_EQ(GetProperty(drawing.c_str(), &o, &record, &info), 0);
  // Created comes from the header date 2455198 even when a summary record is present.
  EXPECT_STREQ(record.created, "2010-1-1 0:0:0 ");
  EXPECT_STREQ(record.title, "R14 title");
  EXPECT_STREQ(record.text_11304, "saver");
  EXPECT_STREQ(record.revision, "4");
  EXPECT_STREQ(record.texts_15444[OVK_PROP_CUSTOM_FIRST_INDEX], "Site");
  EXPECT_STREQ(record.texts_15444[OVK_PROP_CUSTOM_FIRST_INDEX + 1], "North");
  EXPECT_EQ(record.texts_15444[OVK_PROP_CUSTOM_FIRST_INDEX + 2][0], 0);
}

TEST(OvkDwg14, PropertiesFromTheHeaderDates) {
  TempDir dir;
  const std::string drawing = dir.file("a.dwg");
  R14FileWriter w;
  R14Dates d;
  d.created_day = 2455198;  // 1 January 2010
  d.created_ms = 0;
  d.updated_day = 2455562;  // 31 December 2010
  // 3723000 ms is 3723 s, that is 1 h 2 min 3 s, giving "1:2:3".
  d.updated_ms = 3723000;
  d.editing_days = 2;
  // 2 days plus 3600000 ms is 48 + 1 hours, hence "49 hours 0 minutes".
  d.editing_ms = 3600000;
  w.set_dates(d);
  w.add_object(0x20, r14_text(text_at(0x20, 0, 0, "x")));
  write_file(drawing, w.build());
  ExtractOptions o = utf8_options();
  SourceInfo info = western();
  PropertyRecord record;
  // Filled with 0x5A so a field the call leaves unset would not read as empty; the empty title
  // shows the call clears it.
  std::memset(&record, 0x5A, sizeof record);
  ASSERT_EQ(GetProperty(drawing.c_str(), &o, &record, &info), 0);
  EXPECT_STREQ(record.created, "2010-1-1 0:0:0 ");
  EXPECT_STREQ(record.texts_15444[OVK_PROP_MODIFIED_INDEX], "2010-12-31 1:2:3 ");
  EXPECT_STREQ(record.editing_time, "49 hours 0 minutes ");
  EXPECT_EQ(record.title[0], 0);

  // A file too short for its header variables.
  std::vector<uint8_t> bytes = w.build();
  // 120 bytes can't hold the header variables, so the properties call fails as an invalid drawing.
  bytes.resize(120);
  write_file(drawing, bytes);
  EXPECT_EQ(GetProperty(drawing.c_str(), &o, &record, &info), OVK_ERR_INVALID_DRAWING);
}

// An OLE2FRAME holding a compound document whose "Contents" is another drawing of this line.
std::vector<uint8_t> drawing_with_embedded(const std::string& outer_text, const std::string& inner_text) {
  R14FileWriter inner;
  inner.add_object(0x20, r14_text(text_at(0x20, 0, 0, inner_text)));
  // A 5000-byte object of type 500 only adds bulk: class objects of that size count as no embedded
  // document.
  inner.add_object(0x21, r14_ole2frame(0x21, std::vector<uint8_t>(5000, 0x33), 500));  // bulk
  std::vector<uint8_t> document = write_cfb({{"Contents", inner.build(), ""}}).bytes;
  // The document starts after 32 zero bytes.
  std::vector<uint8_t> data(32 + document.size(), 0);  // the frame's placement header, then the document
  std::copy(document.begin(), document.end(), data.begin() + 32);
  R14FileWriter outer;
  outer.add_object(0x30, r14_ole2frame(0x30, data));
  // The outer text sits at y 100, above the inner one, yet the inner text is expected first.
  outer.add_object(0x31, r14_text(text_at(0x31, 0, 100, outer_text)));
  return outer.build();
}

TEST(OvkDwg14, EmbeddedDrawingTextComesFirst) {
  TempDir dir;
  const std::string drawing = dir.file("a.dwg");
  write_file(drawing, drawing_with_embedded("outer", "inner"));
  SourceInfo info = western();
  struct Case {
    const char* name;
    uint32_t flags;
    int want;
    const char* text;
  };
  const Case cases[] = {
      {"extracted", OVK_FLAG_FORM1 | OVK_FLAG_EMBED_EXTRACT, 0, "innerouter"},
      {"refused", OVK_FLAG_FORM1 | OVK_FLAG_EMBED_REFUSE, OVK_ERR_OLE_OUT_OF_LIMIT, ""},
      {"neither: passed over", OVK_FLAG_FORM1, 0, "outer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExtractOptions o = utf8_options(c.flags);
    o.placement = OVK_PLACEMENT_NEAR;
    const std::string out = dir.file("out.txt");
    // With the refusal flag the 4005 failure leaves no output, extraction puts the embedded
    // drawing's text first, and with neither flag the frame is passed over.
    EXPECT_EQ(GetTextWithErrCallback(drawing.c_str(), out.c_str(), &o, &info, nullptr), c.want);
    // A missing output file compares as an empty string, so the refused case accepts no file or an
    // empty one.
    EXPECT_EQ(fs::exists(out) ? read_file(out) : std::string(), c.text);
    fs::remove(out);
    // One entry, the drawing itself: the document extracted beside the output is gone, and so is
    // the output after its removal.
    EXPECT_EQ(dir.entries(), 1u);  // the temporary document beside the output is gone
  }
}

TEST(OvkDwg14, CorpusSummaryRecords) {
  // Corpus drawings live under VX_SHARED_DIR; without that folder the test is skipped, and each
  // absent drawing is passed over on its own.
  const fs::path corpus = fs::path(VX_SHARED_DIR) / "corpus";
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  // Saved by the CAD program with a summary record whose texts are empty but for the last saver
  // and whose ten custom entries are unused; the last drawing has no record.
  const std::pair<const char*, const char*> drawings[] = {{"acadsharp/sample_AC1014.dwg", "alber"},
                                                          {"libredwg/example_r14.dwg", "rurban"},
                                                          {"libredwg/example_r13.dwg", "rurban"},
                                                          {"libredwg/r14/v.dwg", ""}};
  for (const auto& [path, saver] : drawings) {
    const std::string drawing = (corpus / path).string();
    if (!fs::exists(drawing)) continue;
    ExtractOptions o = utf8_options();
    SourceInfo info = western();
    PropertyRecord record;
    ASSERT_EQ(GetProperty(drawing.c_str(), &o, &record, &info), 0) << path;
    EXPECT_STREQ(record.text_11304, saver) << path;
    EXPECT_EQ(record.title[0], 0) << path;
    EXPECT_EQ(record.revision[0], 0) << path;
    EXPECT_EQ(record.texts_15444[OVK_PROP_CUSTOM_FIRST_INDEX][0], 0) << path;
    // Created is filled for every drawing, even v.dwg, which has no summary record.
    EXPECT_NE(record.created[0], 0) << path;
  }
}

}  // namespace
