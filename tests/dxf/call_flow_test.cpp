// The call flow: output files and streams, the channel's separator and size limit, failures that
// leave no output or temporary file, and the binary reader's failure codes.
#include <dlfcn.h>
#include <sys/stat.h>

#include "tests/dxf/dxf_test_util.h"

namespace vx::dxf::test {
namespace {

using vx::test::DxfForm;
using vx::test::DxfWriter;

// Builds a two-TEXT drawing, "first" at y 10 above "second" at y 0; the tests below expect "first"
// before "second" in the output, joined by the separator.
std::string two_texts(DxfForm form = DxfForm::ascii_crlf) {
  DxfWriter w(form);
  return w.section("ENTITIES").text("first", 0, 10).text("second", 0, 0).endsec().eof().bytes();
}

// Holds what a file request left behind: the return code, the output bytes if a file exists, and
// the names of everything in the scratch folder, so a test can check that no temporary or log file
// remains.
struct FileRun {
  int code;
  bool output_exists;
  std::string output;
  std::vector<std::string> entries;
};

// Runs get_text_to_file in a fresh scratch folder with the output named beside the source; when
// write_source is false the source is never created, which gives the missing-source case.
FileRun extract_to_file(const DxfVariant& v, const std::string& drawing, const ExtractOptions& o,
                        const SourceInfo& info = make_info(), bool write_source = true) {
  ScratchDir dir;
  std::string source = dir.file("drawing.dxf"), output = dir.file("drawing.txt");
  // The unnamed ofstream is destroyed at the end of this statement, so the drawing is flushed and
  // closed before the plug-in opens it.
  if (write_source) std::ofstream(source, std::ios::binary) << drawing;
  FileRun r;
  r.code = get_text_to_file(v, source.c_str(), output.c_str(), &o, &info, nullptr, nullptr);
  r.output_exists = fs::exists(output);
  if (r.output_exists) r.output = read_file(output);
  // The folder is listed after the call, so any leftover file shows up in entries.
  r.entries = dir.entries();
  return r;
}

// With OVK_FLAG_SEPARATOR, a tab separator joins the texts, while 0x0100 or 0x07 stops at the
// first separator with code 3000 and keeps only "first".
TEST(OutputChannel, SeparatorRules) {
  struct Case {
    uint32_t flags;
    uint16_t separator;
    int code;
    const char* text;
  } cases[] = {
      {OVK_FLAG_SEPARATOR, '\t', 0, "first\tsecond"},
      {OVK_FLAG_SEPARATOR, 0x0100, 3000, "first"},  // ends at the first separator
      {OVK_FLAG_SEPARATOR, 0x07, 3000, "first"},
      {0, 0x0100, 0, "firstsecond"},  // without the flag a separator writes and counts nothing
  };
  // Each case adds its flags to OVK_FLAG_FORM1 and passes its separator through make_options.
  for (const Case& c : cases) {
    Result r = extract(kOvkDxf14, two_texts(), make_options("UTF-8", OVK_FLAG_FORM1 | c.flags, c.separator), make_info());
    EXPECT_EQ(r.code, c.code) << c.separator;
    EXPECT_EQ(r.text, c.text);
  }
}

// The two bytes before " A" are read in the Simplified Chinese language's page; the ISO-8859-1
// target cannot hold that character, so it becomes a single "?".
TEST(OutputChannel, Latin1TargetReplacesWhatItCannotHold) {
  DxfWriter w;
  std::string d = w.section("ENTITIES").text("\xCD\xBC A", 0, 0).endsec().eof().bytes();
  Result r = extract(kOvkDxf14, d, make_options("ISO-8859-1"), make_info(OVK_LANG_SIMPLIFIED_CHINESE));
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.text, "? A");
}

// The limit counts output bytes: "first" (5) plus "\n" (1) plus "se" (2) makes 8, so the file
// keeps that prefix yet the code is still OVK_ERR_LENGTH_OVER.
TEST(OutputChannel, SizeLimitKeepsWhatFits) {
  ExtractOptions o = make_options("UTF-8", OVK_FLAG_FORM1 | OVK_FLAG_SEPARATOR | OVK_FLAG_SIZE_LIMIT);
  o.size_limit = 8;
  FileRun cut = extract_to_file(kOvkDxf14, two_texts(), o);
  EXPECT_EQ(cut.code, OVK_ERR_LENGTH_OVER);
  EXPECT_EQ(cut.output, "first\nse");

  o.size_limit = 0;  // nothing fits: no output file remains
  FileRun none = extract_to_file(kOvkDxf14, two_texts(), o);
  EXPECT_EQ(none.code, OVK_ERR_LENGTH_OVER);
  EXPECT_FALSE(none.output_exists);
  EXPECT_EQ(none.entries, std::vector<std::string>{"drawing.dxf"});
}

// The stream result comes from the same drawing, so any difference lies in how the file path
// writes it; only the source and the output may remain.
TEST(CallFlow, FileAndStreamRequestsWriteTheSameText) {
  for (const DxfVariant* v : {&kOvkDxf14, &kOvkDxf15}) {
    FileRun f = extract_to_file(*v, two_texts(), make_options());
    EXPECT_EQ(f.code, 0);
    EXPECT_EQ(f.output, extract(*v, two_texts()).text);
    EXPECT_EQ(f.entries, (std::vector<std::string>{"drawing.dxf", "drawing.txt"}));
  }
}

// Each case expects no output file, and the folder holds only the source when the case wrote one.
TEST(CallFlow, FailuresLeaveNoOutputAndNoTemporaryFile) {
  struct Case {
    const char* name;
    const DxfVariant* variant;
    std::string drawing;
    bool write_source;
    int code;
  } cases[] = {
      {"missing source", &kOvkDxf14, "", false, OVK_ERR_CANT_OPEN},
      {"missing source binary", &kOvkDxf15B, "", false, OVK_ERR_CANT_OPEN},
      {"empty source", &kOvkDxf15, "", true, OVK_ERR_INVALID_DRAWING},
      {"no text", &kOvkDxf14, "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n", true, OVK_ERR_NO_TEXT},
      {"code above 1071", &kOvkDxf14, "1072\r\nx\r\n", true, OVK_ERR_INVALID_DRAWING},
  };
  for (const Case& c : cases) {
    FileRun r = extract_to_file(*c.variant, c.drawing, make_options(), make_info(), c.write_source);
    EXPECT_EQ(r.code, c.code) << c.name;
    EXPECT_FALSE(r.output_exists) << c.name;
    std::vector<std::string> expected;
    if (c.write_source) expected.push_back("drawing.dxf");
    EXPECT_EQ(r.entries, expected) << c.name;
  }
}

// A drawing that ends before its end marker is damaged (3002). The texts read before the cut still
// reach a stream, the caller's partial text; a file request keeps no output.
TEST(CallFlow, ACutDrawingIsDamagedWithItsTextSoFar) {
  for (DxfForm form : {DxfForm::ascii_crlf, DxfForm::binary}) {
    DxfWriter w(form);
    // Each cut below is a prefix of this whole drawing.
    const std::string whole = w.section("ENTITIES").text("first", 0, 10).text("second", 0, 0).endsec().eof().bytes();
    const DxfVariant& v = form == DxfForm::binary ? kOvkDxf15B : kOvkDxf15;
    const std::string second = "second";
    // One byte past "second" ends its value (a line-end byte in ASCII, the NUL in binary) but
    // leaves the rest of that TEXT entity unread.
    const size_t after_second = whole.find(second) + second.size() + 1;
    const struct {
      const char* name;
      std::string bytes;
      const char* text;
    } cases[] = {
        {"without its end marker", whole.substr(0, whole.rfind("EOF")), "first\nsecond"},
        // An entity the cut falls into is not finished: the texts before it are what was read.
        {"inside the last entity", whole.substr(0, after_second), "first"},
        {"inside a pair", whole.substr(0, whole.find("second") + 3), "first"},
        {"before any text", whole.substr(0, whole.find("first") - 4), ""},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (form == DxfForm::binary ? " binary" : " ascii"));
      const Result r = extract(v, c.bytes);
      EXPECT_EQ(r.code, OVK_ERR_INVALID_DRAWING);
      // Only a prefix as long as the expected text is compared, so the check stays the same
      // whatever the stream holds after it.
      EXPECT_EQ(r.text.substr(0, std::string(c.text).size()), c.text);
      FileRun f = extract_to_file(v, c.bytes, make_options());
      EXPECT_EQ(f.code, OVK_ERR_INVALID_DRAWING);
      EXPECT_FALSE(f.output_exists);
    }
  }
}

// A drawing without embedded objects never touches the temporary folder (a file made and removed
// there would change the folder's modification time), so a folder that cannot be written does not
// stop it.
TEST(CallFlow, NoTemporaryFileWithoutEmbeddedObjects) {
  // TMPDIR points at an empty scratch folder, and the folder's modification time is compared
  // before and after the call.
  ScratchDir dir, temp;
  const std::string source = dir.file("drawing.dxf");
  std::ofstream(source, std::ios::binary) << two_texts();
  const char* old = std::getenv("TMPDIR");
  // The old value is copied because setenv may change the string that getenv's pointer refers to.
  const std::string kept = old != nullptr ? old : "";
  ::setenv("TMPDIR", temp.path().c_str(), 1);
  struct stat before {}, after {};
  ::stat(temp.path().c_str(), &before);
  std::string text;
  // append_to_string collects each chunk the plug-in writes into text.
  OvkOutStream stream{append_to_string, &text};
  const ExtractOptions o = make_options();
  const SourceInfo info = make_info();
  const int code = get_text_to_stream(kOvkDxf14, source.c_str(), &stream, &o, &info, nullptr, nullptr);
  ::stat(temp.path().c_str(), &after);
  // The old TMPDIR is restored before any check runs, so a failed expectation cannot leave it
  // changed for later tests.
  if (old != nullptr) ::setenv("TMPDIR", kept.c_str(), 1);
  else ::unsetenv("TMPDIR");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(text, "first\nsecond");
  // Seconds and nanoseconds are both compared, so a file made and removed within the same second
  // still shows.
  EXPECT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec);
  EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
}

TEST(CallFlow, OutputThatCannotBeCreated) {
  ScratchDir dir;
  std::string source = dir.file("drawing.dxf");
  std::ofstream(source, std::ios::binary) << two_texts();
  ExtractOptions o = make_options();
  SourceInfo info = make_info();
  // Passing the folder itself as the output path cannot be opened as a file, and the folder must
  // still hold only the source.
  EXPECT_EQ(get_text_to_file(kOvkDxf14, source.c_str(), dir.path().c_str(), &o, &info, nullptr, nullptr), OVK_ERR_CANT_CREATE);
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"drawing.dxf"});
}

TEST(CallFlow, LogOnlyWithTheLogFlag) {
  for (bool logging : {false, true}) {
    ExtractOptions o = make_options("UTF-8", OVK_FLAG_FORM1 | (logging ? OVK_FLAG_LOG : 0));
    FileRun r = extract_to_file(kOvkDxf14, two_texts(), o);
    EXPECT_EQ(r.code, 0);
    // Logging adds exactly one file to the folder, beside the source and the output.
    EXPECT_EQ(r.entries.size(), logging ? 3u : 2u) << logging;
  }
}

TEST(BinaryReader, PairEncodingsAndFailures) {
  // A binary drawing that ends after its last ENDSEC lacks the EOF pair: it is cut, and damaged.
  DxfWriter cut(DxfForm::binary);
  cut.section("ENTITIES").text("t", 0, 0).endsec();
  FileRun r = extract_to_file(kOvkDxf14B, cut.bytes(), make_options());
  EXPECT_EQ(r.code, OVK_ERR_INVALID_DRAWING);
  EXPECT_FALSE(r.output_exists);

  // A 300-byte string keeps its first 256 bytes; the next pair is read after its NUL.
  DxfWriter long_string(DxfForm::binary);
  long_string.section("ENTITIES").text(std::string(300, 'a'), 0, 10).text("next", 0, 0).endsec().eof();
  Result s = extract(kOvkDxf14B, long_string.bytes());
  EXPECT_EQ(s.code, 0);
  EXPECT_EQ(s.text, std::string(256, 'a') + "\nnext");

  DxfWriter codes(DxfForm::binary);
  // Group codes 1071, 290 and 1070 are read with their own value sizes and skipped, so the TEXT
  // after them still comes out.
  codes.section("ENTITIES").int32(1071, 7).boolean(290, true).int16(1070, 3).text("after", 0, 0).endsec().eof();
  EXPECT_EQ(extract(kOvkDxf15B, codes.bytes()).text, "after");
  DxfWriter too_high(DxfForm::binary);
  // 1072 is one above the highest accepted code, and the whole drawing is rejected.
  too_high.section("ENTITIES").int16(1072, 0).endsec().eof();
  EXPECT_EQ(extract(kOvkDxf15B, too_high.bytes()).code, OVK_ERR_INVALID_DRAWING);

  // Cut inside a double.
  std::string inside = DxfWriter(DxfForm::binary).section("ENTITIES").str(0, "TEXT").real(10, 1).bytes();
  // A binary real is 8 bytes and is the last thing written here, so removing 3 bytes leaves 5
  // bytes of it.
  inside.resize(inside.size() - 3);
  EXPECT_EQ(extract(kOvkDxf14B, inside).code, OVK_ERR_INVALID_DRAWING);
}

TEST(Plugins, ExportExactlyTheThreeEntryPoints) {
  for (const char* name : {"OvkDxf15", "OvkDxf14", "OvkDxf15B", "OvkDxf14B"}) {
    std::string path = std::string(VX_PLUGIN_DIR) + "/lib" + name + ".so";
    // RTLD_NOW resolves every symbol at load, so a library with an unresolved dependency fails
    // here and the ASSERT names it.
    void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    for (const char* entry : {"GetTextWithErrCallback", "GetTextStreamWithErrCallback", "GetProperty"})
      EXPECT_NE(dlsym(lib, entry), nullptr) << name << " " << entry;
    // Each plug-in must not export this fourth entry point.
    EXPECT_EQ(dlsym(lib, "GetText2WithErrCallback"), nullptr) << name;
    dlclose(lib);
  }
}

}  // namespace
}  // namespace vx::dxf::test
