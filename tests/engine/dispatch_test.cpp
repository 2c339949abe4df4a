// GetText_V4, GetTextStream_V4, GetProperty_V4 and DetectFormat against stand-in plug-ins: which
// plug-in each kind of file reaches, the SourceInfo it gets, and the engine's own failures.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "common/ovkcore.h"
#include "engine/vellumex.hpp"
#include "tests/engine/scratch_dir.hpp"

namespace {

// A DWG file header with the 2004 format's header block (its place at 0x28, its scrambled file id
// at 0x80), so that security flags set at 0x18 count.
std::string dwg_header(const char* version, uint16_t code_page) {
  // A 256-byte zero buffer where only the version, code page, header-block place and scrambled id
  // are filled in, so every other header field, including the flags at 0x18, reads zero unless a
  // caller sets it afterwards. replace(0, 6, version) swaps in the whole C string, so the buffer
  // keeps its size only for six-character versions, which every caller passes.
  std::string h(0x100, '\0');
  h.replace(0, 6, version);
  // The code page is stored little-endian across 0x13 and 0x14: 38 gives 0x26 at 0x13 and 0 at
  // 0x14.
  h[0x13] = static_cast<char>(code_page & 0xff);
  h[0x14] = static_cast<char>(code_page >> 8);
  // Only the low byte of the header block's place is set and the bytes after it stay zero, so the
  // place reads as 0x80, where the loop below writes the block.
  h[0x28] = static_cast<char>(0x80);
  // Eleven letters plus the terminating NUL make 12 bytes, and sizeof id is 12, so the NUL is
  // scrambled as the twelfth byte.
  const char id[12] = "AcFssFcAJMB";
  // Each key byte is bits 16 to 23 of a 32-bit linear congruential state that wraps modulo 2^32
  // and is stepped before the byte is taken. From state 1 the first step gives 2745024, whose bits
  // 16 to 23 are 41 (0x29), so the first output byte is 'A' (0x41) XOR 0x29 = 0x68.
  uint32_t state = 1;
  for (size_t i = 0; i < 0x80; ++i) {
    state = state * 214013u + 2531011u;
    // Past the id the plain byte is zero, so bytes 0x8C to 0xFF hold the key bytes themselves.
    const uint8_t plain = i < sizeof id ? static_cast<uint8_t>(id[i]) : 0;
    h[0x80 + i] = static_cast<char>(plain ^ ((state >> 16) & 0xFF));
  }
  return h;
}

// Writes each group code and its value on separate lines, with codes right-aligned to three
// places. A null version or code page leaves that header variable out, so the r14.dxf and
// r2018.dxf cases have no $DWGCODEPAGE.
std::string ascii_dxf(const char* version, const char* code_page) {
  std::string s = "  0\nSECTION\n  2\nHEADER\n";
  if (version) s += std::string("  9\n$ACADVER\n  1\n") + version + "\n";
  if (code_page) s += std::string("  9\n$DWGCODEPAGE\n  3\n") + code_page + "\n";
  return s + "  0\nENDSEC\n  0\nEOF\n";
}

// Each group code is one byte, or two little-endian bytes when wide, and each value ends in a NUL.
// Unlike ascii_dxf, no EOF pair follows ENDSEC. Version and code page must not be null, since they
// are turned into std::string.
std::string binary_dxf(bool wide, const char* version, const char* code_page) {
  // The explicit length of 22 keeps the NUL after 0x1a, which the C-string constructor would drop:
  // 18 letters, CR, LF, 0x1a and that NUL.
  std::string s("AutoCAD Binary DXF\r\n\x1a\0", 22);
  auto pair = [&](int code, const std::string& value) {
    s.push_back(static_cast<char>(code));
    // Wide codes get a zero high byte, which is correct because every code passed is below 256.
    if (wide) s.push_back('\0');
    s += value;
    s.push_back('\0');
  };
  pair(0, "SECTION");
  pair(2, "HEADER");
  pair(9, "$ACADVER");
  pair(1, version);
  pair(9, "$DWGCODEPAGE");
  pair(3, code_page);
  pair(0, "ENDSEC");
  return s;
}

// Each test gets its own ScratchDir. The plug-in folder variable is set before each test and
// removed after it, so the engine loads the plug-ins in VX_FAKE_DIR and no test inherits another
// test's folder.
class EngineDispatch : public ::testing::Test {
 protected:
  void SetUp() override { setenv("VELLUMEX_PLUGIN_DIR", VX_FAKE_DIR, 1); }
  void TearDown() override { unsetenv("VELLUMEX_PLUGIN_DIR"); }

  vx::test::ScratchDir dir;
};

}  // namespace

// The expected lines fix the version ranges each plug-in takes. DWG AC1012 and AC1014 go to
// OvkDwg14, AC1015 and AC1018 to OvkDwg15, AC1021 and AC1024 to OvkDwg24, and AC1027 and AC1032 to
// OvkDwg32. ASCII DXF up to AC1014, or without a header, goes to OvkDxf14 and later versions to
// OvkDxf15. Binary DXF splits the same way between the B plug-ins.
TEST_F(EngineDispatch, EachKindReachesItsPluginWithItsSourceInfo) {
  struct Case {
    const char* file;
    std::string bytes;
    const char* language;  // ExtractOptions language name
    const char* expected;  // the stand-in's report line
  };
  const Case cases[] = {
      {"r13.dwg", dwg_header("AC1012", 38), "English", "OvkDwg14 lang=2000 utf8=0000"},
      {"r14.dwg", dwg_header("AC1014", 30), "Japanese", "OvkDwg14 lang=1000 utf8=0000"},
      {"r2000.dwg", dwg_header("AC1015", 39), "English", "OvkDwg15 lang=3000 utf8=0000"},
      {"r2004.dwg", dwg_header("AC1018", 0), "Korean", "OvkDwg15 lang=5000 utf8=0000"},
      {"r2007.dwg", dwg_header("AC1021", 41), "English", "OvkDwg24 lang=4000 utf8=0000"},
      {"r2010.dwg", dwg_header("AC1024", 0), "Simplified Chinese", "OvkDwg24 lang=3000 utf8=0000"},
      {"r2013.dwg", dwg_header("AC1027", 30), "English", "OvkDwg32 lang=1000 utf8=0000"},
      {"r2018.dwg", dwg_header("AC1032", 41), "English", "OvkDwg32 lang=4000 utf8=0000"},
      {"r12.dxf", ascii_dxf("AC1009", "ANSI_932"), "English", "OvkDxf14 lang=2000 utf8=0000"},
      {"noheader.dxf", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n", "Traditional Chinese",
       "OvkDxf14 lang=4000 utf8=0000"},
      {"r14.dxf", ascii_dxf("AC1014", nullptr), "Japanese", "OvkDxf14 lang=2000 utf8=0000"},
      {"r2000.dxf", ascii_dxf("AC1015", "ANSI_949"), "English", "OvkDxf15 lang=5000 utf8=0000"},
      {"r2007.dxf", ascii_dxf("AC1021", "ANSI_1252"), "Japanese", "OvkDxf15 lang=1000 utf8=4655"},
      {"r2018.dxf", ascii_dxf("AC1032", nullptr), "English", "OvkDxf15 lang=1000 utf8=4655"},
      {"r12b.dxf", binary_dxf(false, "AC1009", "ANSI_936"), "English", "OvkDxf14B lang=3000 utf8=0000"},
      {"r14b.dxf", binary_dxf(true, "AC1014", "ANSI_1252"), "Korean", "OvkDxf14B lang=1000 utf8=0000"},
      {"r2000b.dxf", binary_dxf(true, "AC1015", "ANSI_950"), "English", "OvkDxf15B lang=4000 utf8=0000"},
      {"r2010b.dxf", binary_dxf(true, "AC1024", "ANSI_932"), "English", "OvkDxf15B lang=2000 utf8=4655"},
      // Content that detection does not know, under a DXF name: the oldest ASCII reader judges it.
      {"odd.dxf", "this is not a drawing\n", "English", "OvkDxf14 lang=1000 utf8=0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string source = dir.write(c.file, c.bytes);
    vx::Options options;
    // The target charset is the same in every case, and it is appended to the expected line, so
    // each case also checks that the charset option reaches the plug-in.
    options.charset("EUC-JP").language(c.language);
    const std::string expected = std::string(c.expected) + " charset=EUC-JP";

    const std::string output = dir.path(std::string(c.file) + ".txt");
    // ASSERT returns from the whole test, so a failing case here skips every case after it. The
    // later checks use EXPECT and keep going.
    ASSERT_EQ(GetText_V4(source.c_str(), output.c_str(), &options.raw(), nullptr), 0);
    EXPECT_EQ(vx::test::ScratchDir::read(output), expected);

    // The C++ wrappers must give exactly the line that the file call wrote. read_properties
    // returns it through the record's title, so all three requests reach the same plug-in with the
    // same SourceInfo.
    const vx::Text text = vx::extract_text(source, options);
    EXPECT_EQ(text.error.code, 0);
    EXPECT_EQ(text.text, expected);

    const vx::Properties props = vx::read_properties(source, options);
    EXPECT_EQ(props.error.code, 0);
    EXPECT_EQ(std::string(props.record.title), expected);
  }
  // Checked once after all cases: none of the three request kinds leaves a temporary file behind.
  EXPECT_TRUE(dir.temp_listing().empty());
}

TEST_F(EngineDispatch, EngineFailuresLeaveNoOutput) {
  struct Case {
    const char* file;
    const char* bytes;  // null: the file does not exist
    int code;
  };
  // Empty content is an invalid drawing under either extension. Content no detector knows, under a
  // .txt name, cannot be detected at all, unlike odd.dxf above, which its name sends to a plug-in.
  // Versions below or above the read range are not supported.
  const Case cases[] = {
      {"empty.dxf", "", OVK_ERR_INVALID_DRAWING},
      {"empty.dwg", "", OVK_ERR_INVALID_DRAWING},
      {"notes.txt", "plain words\n", OVK_ERR_CANT_DETECT},
      {"r1.dwg", "AC1.10", OVK_ERR_NOT_SUPPORTED},
      {"future.dwg", "AC1040", OVK_ERR_NOT_SUPPORTED},
      {"missing.txt", nullptr, OVK_ERR_FILE_NOT_FOUND},
  };
  vx::Options options;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // With null bytes, only the path is built and nothing is written, which gives the missing-file
    // case.
    const std::string source = c.bytes ? dir.write(c.file, c.bytes) : dir.path(c.file);
    // The listing is taken before the requests, so the comparison at the end catches an output
    // file, or any other file, that a failed request left.
    const auto before = dir.listing();
    const std::string output = dir.path(std::string(c.file) + ".txt");
    EXPECT_EQ(GetText_V4(source.c_str(), output.c_str(), &options.raw(), nullptr), c.code);
    EXPECT_EQ(vx::extract_text(source, options).error.code, c.code);
    EXPECT_EQ(vx::read_properties(source, options).error.code, c.code);
    EXPECT_EQ(dir.listing(), before);
  }
  EXPECT_TRUE(dir.temp_listing().empty());
}

// A link that resolves to itself cannot be opened, yet the engine does not fail the request
// itself. The extension picks the plug-in, and loop.DXF shows that the extension is matched
// without regard to case.
TEST_F(EngineDispatch, UnreadableSourceGoesToThePluginOfItsName) {
  // The plug-in reports a source the system does not let us open in its own way (code and log
  // line); a link that leads to itself is one whatever the user's rights.
  vx::Options options;
  const std::string out = dir.path("out.txt");
  // Each link's target is its own bare name, which resolves against the link's folder, so each
  // link points at itself.
  for (const char* name : {"loop.dwg", "loop.DXF"}) std::filesystem::create_symlink(name, dir.path(name));
  ASSERT_EQ(GetText_V4(dir.path("loop.dwg").c_str(), out.c_str(), &options.raw(), nullptr), 0);
  // rfind with position 0 only tests whether the output starts with the plug-in's name.
  EXPECT_EQ(vx::test::ScratchDir::read(out).rfind("OvkDwg15 ", 0), 0u);
  ASSERT_EQ(GetText_V4(dir.path("loop.DXF").c_str(), out.c_str(), &options.raw(), nullptr), 0);
  EXPECT_EQ(vx::test::ScratchDir::read(out).rfind("OvkDxf15 ", 0), 0u);
  // A missing file is answered by the engine, a folder is no source either.
  EXPECT_EQ(GetText_V4(dir.path("gone.dwg").c_str(), out.c_str(), &options.raw(), nullptr), OVK_ERR_FILE_NOT_FOUND);
  // dir.files() is a folder, which gets its own code instead of being handed to a plug-in.
  EXPECT_EQ(GetText_V4(dir.files().c_str(), out.c_str(), &options.raw(), nullptr), OVK_ERR_NOT_A_FILE);
}

TEST_F(EngineDispatch, MissingPluginAndMissingEntryPoint) {
  const std::string source = dir.write("a.dxf", ascii_dxf("AC1015", nullptr));
  const std::string output = dir.path("a.txt");
  vx::Options options;
  // The variable changes between requests within one test and the results change with it, so the
  // plug-in folder is looked up on each request.
  setenv("VELLUMEX_PLUGIN_DIR", VX_FAKE_NONE_DIR, 1);
  EXPECT_EQ(GetText_V4(source.c_str(), output.c_str(), &options.raw(), nullptr), OVK_ERR_PLUGIN_MISSING);
  EXPECT_EQ(vx::extract_text(source, options).error.code, OVK_ERR_PLUGIN_MISSING);
  // This folder's library loads but lacks an entry point the engine asks for, which gives a
  // different code from the missing library above.
  setenv("VELLUMEX_PLUGIN_DIR", VX_FAKE_BROKEN_DIR, 1);
  EXPECT_EQ(GetText_V4(source.c_str(), output.c_str(), &options.raw(), nullptr), OVK_ERR_ENTRY_MISSING);
  EXPECT_EQ(vx::read_properties(source, options).error.code, OVK_ERR_ENTRY_MISSING);
  // Neither failure creates the output file.
  EXPECT_FALSE(std::filesystem::exists(output));
  // Back to the working folder: the loaded libraries of other folders do not get in the way.
  setenv("VELLUMEX_PLUGIN_DIR", VX_FAKE_DIR, 1);
  // Success after the two failing folders shows that nothing loaded from them is used for this
  // request.
  EXPECT_EQ(GetText_V4(source.c_str(), output.c_str(), &options.raw(), nullptr), 0);
}

TEST_F(EngineDispatch, NullArgumentsAreRefused) {
  const std::string source = dir.write("a.dxf", ascii_dxf("AC1015", nullptr));
  vx::Options options;
  PropertyRecord record;
  FormatInfo info;
  // A writer that accepts every byte, so only the null arguments decide the codes.
  OvkOutStream stream{[](void*, const void*, size_t) { return 0; }, nullptr};
  // Each null argument gets its own code. A null source gives CANT_OPEN and a null or empty output
  // path gives CANT_CREATE. Null options, or a null record to fill, give OTHER, and a null output
  // stream gives CANT_WRITE.
  EXPECT_EQ(GetText_V4(nullptr, "x", &options.raw(), nullptr), OVK_ERR_CANT_OPEN);
  EXPECT_EQ(GetText_V4(source.c_str(), nullptr, &options.raw(), nullptr), OVK_ERR_CANT_CREATE);
  EXPECT_EQ(GetText_V4(source.c_str(), "", &options.raw(), nullptr), OVK_ERR_CANT_CREATE);
  EXPECT_EQ(GetText_V4(source.c_str(), dir.path("o").c_str(), nullptr, nullptr), OVK_ERR_OTHER);
  EXPECT_EQ(GetTextStream_V4(source.c_str(), nullptr, &options.raw(), nullptr), OVK_ERR_CANT_WRITE);
  EXPECT_EQ(GetTextStream_V4(nullptr, &stream, &options.raw(), nullptr), OVK_ERR_CANT_OPEN);
  EXPECT_EQ(GetProperty_V4(source.c_str(), &options.raw(), nullptr), OVK_ERR_OTHER);
  EXPECT_EQ(GetProperty_V4(nullptr, &options.raw(), &record), OVK_ERR_CANT_OPEN);
  EXPECT_EQ(DetectFormat(source.c_str(), nullptr), OVK_ERR_OTHER);
  EXPECT_EQ(DetectFormat(nullptr, &info), OVK_ERR_CANT_OPEN);
  // Text, items and properties in one request: a missing record or code is refused, and the code
  // of a request that ends early is the properties' code too.
  OvkItemSink items{[](void*, const OvkTextItem*) { return 0; }, nullptr};
  int property_code = 0;
  // A null property code or a null record is refused with OTHER.
  EXPECT_EQ(GetTextItemsAndProperties_V4(source.c_str(), &stream, &items, &options.raw(), nullptr, nullptr, &property_code),
            OVK_ERR_OTHER);
  EXPECT_EQ(GetTextItemsAndProperties_V4(source.c_str(), &stream, &items, &options.raw(), nullptr, &record, nullptr),
            OVK_ERR_OTHER);
  // Once both are present, the request's own code is also stored in property_code, for a null
  // source as for a null item sink below.
  EXPECT_EQ(GetTextItemsAndProperties_V4(nullptr, &stream, &items, &options.raw(), nullptr, &record, &property_code),
            OVK_ERR_CANT_OPEN);
  EXPECT_EQ(property_code, OVK_ERR_CANT_OPEN);
  EXPECT_EQ(GetTextItemsAndProperties_V4(source.c_str(), &stream, nullptr, &options.raw(), nullptr, &record, &property_code),
            OVK_ERR_CANT_WRITE);
  EXPECT_EQ(property_code, OVK_ERR_CANT_WRITE);
  // Only the source is in the folder, so neither the "o" output, refused for its null options, nor
  // any other file was created.
  EXPECT_EQ(dir.listing(), std::set<std::string>{"a.dxf"});
}

TEST_F(EngineDispatch, DetectFormatCodesAndProtection) {
  std::string protected_dwg = dwg_header("AC1018", 30);
  // Setting the flags byte at 0x18 marks the AC1018 drawing as protected; dwg_header's header
  // block is what makes this byte count.
  protected_dwg[0x18] = 1;
  const struct {
    const char* file;
    std::string bytes;
    int code;
    const char* name;
    int is_protected;
  } cases[] = {
      {"p.dwg", protected_dwg, 0, "AutoCAD 2000/2002/2004/2005/2006 DWG", 1},
      {"r14.dwg", dwg_header("AC1014", 30), 0, "AutoCAD R14/LT97 DWG", 0},
      {"b.dxf", binary_dxf(false, "AC1009", "ANSI_1252"), 0, "AutoCAD GX-5/R12 DXF BIN", 0},
      {"new.dwg", dwg_header("AC1040", 30), OVK_ERR_NOT_SUPPORTED, "", 0},
      {"empty.dxf", "", OVK_ERR_CANT_DETECT, "", 0},
      {"words.dxf", "not a drawing", OVK_ERR_CANT_DETECT, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    FormatInfo info;
    // Bytes of 0x55 would fail the empty-name and zero checks, so the failing cases also prove
    // that DetectFormat clears the record.
    std::memset(&info, 0x55, sizeof(info));  // DetectFormat clears the record itself
    EXPECT_EQ(DetectFormat(dir.write(c.file, c.bytes).c_str(), &info), c.code);
    EXPECT_STREQ(info.name, c.name);
    EXPECT_EQ(info.is_protected, c.is_protected);
    // The C++ wrapper must agree with DetectFormat on both code and name for every case.
    const vx::Format f = vx::detect_format(dir.path(c.file));
    EXPECT_EQ(f.error.code, c.code);
    EXPECT_EQ(f.name, c.name);
  }
  FormatInfo info{};
  EXPECT_EQ(DetectFormat(dir.path("nothing.dwg").c_str(), &info), OVK_ERR_FILE_NOT_FOUND);
  // A path through a folder that does not exist gives the same code as a missing file in an
  // existing folder.
  EXPECT_EQ(DetectFormat(dir.path("nothing/x.dwg").c_str(), &info), OVK_ERR_FILE_NOT_FOUND);

  // Text requests for a protected drawing end with 3001 before any reader, and leave no output.
  ExtractOptions options{};
  OvkOutStream discard{[](void*, const void*, size_t) { return 0; }, nullptr};
  OvkItemSink items{[](void*, const OvkTextItem*) { return 0; }, nullptr};
  const std::string p = dir.path("p.dwg");
  // All four text entry points refuse the protected drawing with the same code, and the combined
  // request also stores that code in property_code.
  EXPECT_EQ(GetText_V4(p.c_str(), dir.path("p.txt").c_str(), &options, nullptr), OVK_ERR_ENCRYPTED);
  EXPECT_EQ(GetTextStream_V4(p.c_str(), &discard, &options, nullptr), OVK_ERR_ENCRYPTED);
  EXPECT_EQ(GetTextItems_V4(p.c_str(), &discard, &items, &options, nullptr), OVK_ERR_ENCRYPTED);
  PropertyRecord record;
  int property_code = 0;
  EXPECT_EQ(GetTextItemsAndProperties_V4(p.c_str(), &discard, &items, &options, nullptr, &record, &property_code),
            OVK_ERR_ENCRYPTED);
  EXPECT_EQ(property_code, OVK_ERR_ENCRYPTED);
  // No output file was created even though a path was given.
  EXPECT_FALSE(std::filesystem::exists(dir.path("p.txt")));
}

TEST(EngineErrorNames, EveryCodeHasItsName) {
  const std::pair<int, const char*> cases[] = {
      {OVK_ERR_NO_MEMORY, "Not enough memory!"},     {OVK_ERR_CANT_OPEN, "File can't be open!"},
      {OVK_ERR_CANT_CREATE, "FileCantCreate"},       {OVK_ERR_CANT_WRITE, "File can't be written!"},
      {OVK_ERR_CANT_READ, "File can't be read!"},    {OVK_ERR_PLUGIN_MISSING, "DllLoadFailed"},
      {OVK_ERR_ENTRY_MISSING, "DllFuncCantFound"},   {OVK_ERR_CANT_DETECT, "CantDetectFile"},
      {OVK_ERR_NOT_SUPPORTED, "NotSuppoted"},        {OVK_ERR_OTHER, "Other error!"},
      {OVK_ERR_INVALID_DRAWING, "Invalid AutoCAD file!"}, {OVK_ERR_NO_TEXT, "NoTextStringFound"},
      {OVK_ERR_LENGTH_OVER, "FileLengthOver"},       {OVK_ERR_MAX_LOOP, "MaxLoopCounts"},
      {OVK_ERR_OLE_UNKNOWN, "OleCantDetectFile"},    {OVK_ERR_OLE_NOT_SUPPORTED, "OleNotSuppoted"},
      {OVK_ERR_OLE_INVALID_FILE, "OleInvalidFile"},  {OVK_ERR_OLE_OUT_OF_LIMIT, "OleOutOfLimit"},
      {3001, "Encrypted"},                           {6006, "StoppedByCompressedFile"},
  };
  // << code puts the failing code into the failure message.
  for (auto [code, name] : cases) EXPECT_STREQ(OvkErrorName(code), name) << code;
  // -1 has a name of its own, and a code outside the table gets the generic name rather than null.
  EXPECT_STREQ(OvkErrorName(-1), "UnsupportedVersion");
  EXPECT_STREQ(OvkErrorName(424242), "Unknown error");
  // A vx::Error with a non-zero code converts to true, and name() gives the same string as
  // OvkErrorName.
  vx::Error e{OVK_ERR_NO_TEXT};
  EXPECT_TRUE(e);
  EXPECT_STREQ(e.name(), "NoTextStringFound");
}
