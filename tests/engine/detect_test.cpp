// Format detection on small byte fixtures: which row, version, language and protection each kind
// of file start gives, and how a DXF header that runs past the bytes read is handled.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <string>
#include <vector>

#include "engine/detect.hpp"
#include "engine/language.hpp"

using namespace vx::engine;

namespace {

std::vector<uint8_t> bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

Detection detect(const std::string& text, bool complete = true) {
  const std::vector<uint8_t> b = bytes(text);
  return detect_bytes(b.data(), b.size(), complete);
}

// A DWG file header: version string, code page at 0x13, security flags at 0x18; from 2004 on the
// header block's place (0x80) at 0x28 and the block scrambled at 0x80, starting with its file id.
std::string dwg_header(const char* version, uint16_t code_page, uint32_t security = 0) {
  std::string h(0x100, '\0');
  h.replace(0, 6, version);
  h[0x13] = static_cast<char>(code_page & 0xff);
  h[0x14] = static_cast<char>(code_page >> 8);
  for (int i = 0; i < 4; ++i) h[0x18 + i] = static_cast<char>((security >> (8 * i)) & 0xff);
  h[0x28] = static_cast<char>(0x80);
  const char id[12] = "AcFssFcAJMB";
  uint32_t state = 1;
  for (size_t i = 0; i < 0x80; ++i) {
    state = state * 214013u + 2531011u;
    const uint8_t plain = i < sizeof id ? static_cast<uint8_t>(id[i]) : 0;
    h[0x80 + i] = static_cast<char>(plain ^ ((state >> 16) & 0xFF));
  }
  return h;
}

std::string ascii_dxf(const std::string& header_pairs) {
  return "  0\nSECTION\n  2\nHEADER\n" + header_pairs + "  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n";
}

const std::string kSentinel("AutoCAD Binary DXF\r\n\x1a\0", 22);

// Binary DXF pairs: R12 files have one-byte group codes, later ones two bytes.
struct BinaryWriter {
  bool wide;
  std::string out = kSentinel;
  BinaryWriter& code(int c) {
    if (wide) {
      out.push_back(static_cast<char>(c & 0xff));
      out.push_back(static_cast<char>((c >> 8) & 0xff));
    } else if (c < 255) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('\xff');
      out.push_back(static_cast<char>(c & 0xff));
      out.push_back(static_cast<char>((c >> 8) & 0xff));
    }
    return *this;
  }
  BinaryWriter& text(int c, const std::string& value) {
    code(c);
    out += value;
    out.push_back('\0');
    return *this;
  }
  BinaryWriter& raw(int c, size_t size) {
    code(c);
    out.append(size, '\x01');
    return *this;
  }
};

}  // namespace

// A version string followed by bytes that are no header: the bytes at 0x18 say nothing, so the file
// is a drawing to read (which then finds it damaged), never a protected one.
TEST(DetectDwg, SecurityFlagsOnlyInASoundHeader) {
  for (const char* version : {"AC1018", "AC1021", "AC1024", "AC1027", "AC1032"}) {
    SCOPED_TRACE(version);
    std::string junk(0x400, '\xff');
    junk.replace(0, 6, version);
    EXPECT_FALSE(detect(junk).is_protected);
    std::string block_lost = dwg_header(version, 30, 1);
    block_lost[0x28] = 0;
    EXPECT_FALSE(detect(block_lost).is_protected);
    EXPECT_TRUE(detect(dwg_header(version, 30, 1)).is_protected);
  }
  // The 2004-format versions check the scrambled block's file id as well.
  std::string id_lost = dwg_header("AC1018", 30, 1);
  id_lost[0x81] ^= 1;
  EXPECT_FALSE(detect(id_lost).is_protected);
}

TEST(DetectDwg, VersionsNameProtectionAndCodePage) {
  struct Case {
    const char* version;
    uint16_t code_page;
    uint32_t security;
    DetectStatus status;
    const char* name;
    const char* plugin;
    bool is_protected;
    uint16_t language;
  };
  const Case cases[] = {
      {"AC1012", 38, 0, DetectStatus::drawing, "AutoCAD R13/LT95 DWG", "OvkDwg14", false, OVK_LANG_JAPANESE},
      {"AC1014", 30, 0, DetectStatus::drawing, "AutoCAD R14/LT97 DWG", "OvkDwg14", false, OVK_LANG_WESTERN},
      // Before 2004 the bytes at 0x18 are something else; they never mean protection.
      {"AC1015", 39, 3, DetectStatus::drawing, "AutoCAD 2000/2002/2004/2005/2006 DWG", "OvkDwg15", false,
       OVK_LANG_SIMPLIFIED_CHINESE},
      {"AC1018", 40, 1, DetectStatus::drawing, "AutoCAD 2000/2002/2004/2005/2006 DWG", "OvkDwg15", true, OVK_LANG_KOREAN},
      {"AC1018", 30, 2, DetectStatus::drawing, "AutoCAD 2000/2002/2004/2005/2006 DWG", "OvkDwg15", true, OVK_LANG_WESTERN},
      // Signed or time-stamped only: readable without a password.
      {"AC1018", 30, 0x30, DetectStatus::drawing, "AutoCAD 2000/2002/2004/2005/2006 DWG", "OvkDwg15", false,
       OVK_LANG_WESTERN},
      {"AC1021", 41, 1, DetectStatus::drawing, "AutoCAD 2010 DWG", "OvkDwg24", true, OVK_LANG_TRADITIONAL_CHINESE},
      {"AC1024", 0, 0, DetectStatus::drawing, "AutoCAD 2010 DWG", "OvkDwg24", false, 0},
      {"AC1027", 30, 0, DetectStatus::drawing, "AutoCAD 2013 DWG", "OvkDwg32", false, OVK_LANG_WESTERN},
      {"AC1032", 38, 1, DetectStatus::drawing, "AutoCAD 2018 DWG", "OvkDwg32", true, OVK_LANG_JAPANESE},
      {"AC1040", 30, 0, DetectStatus::unsupported_version, nullptr, nullptr, false, OVK_LANG_WESTERN},
      // Older headers have other things at 0x13; the code page of R11/R12 lies elsewhere.
      {"AC1009", 30, 0, DetectStatus::drawing, "AutoCAD R12 DWG", "OvkDwg12", false, 0},
      {"AC1006", 30, 0, DetectStatus::drawing, "AutoCAD R10 DWG", "OvkDwg12", false, 0},
      {"AC1004", 30, 0, DetectStatus::drawing, "AutoCAD R9 DWG", "OvkDwg12", false, 0},
      {"AC1003", 30, 0, DetectStatus::drawing, "AutoCAD R2.x DWG", "OvkDwg12", false, 0},
      {"AC2.10", 30, 0, DetectStatus::drawing, "AutoCAD R2.x DWG", "OvkDwg12", false, 0},
      {"AC1.50", 30, 0, DetectStatus::drawing, "AutoCAD R2.x DWG", "OvkDwg12", false, 0},
      // The first releases: R1.4 and R1.2 (five characters and a zero); a dotted version of no
      // release is a DWG drawing that no plug-in reads.
      {"AC1.40", 30, 0, DetectStatus::drawing, "AutoCAD R1.x DWG", "OvkDwg12", false, 0},
      {"AC1.2", 30, 0, DetectStatus::drawing, "AutoCAD R1.x DWG", "OvkDwg12", false, 0},
      {"AC1.1", 30, 0, DetectStatus::unsupported_version, nullptr, nullptr, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " security " + std::to_string(c.security));
    const Detection d = detect(dwg_header(c.version, c.code_page, c.security));
    EXPECT_EQ(d.status, c.status);
    EXPECT_STREQ(d.version, c.version);
    EXPECT_EQ(d.is_protected, c.is_protected);
    EXPECT_EQ(d.declared_language, c.language);
    EXPECT_FALSE(d.utf8);
    if (c.name) {
      ASSERT_NE(d.row, nullptr);
      EXPECT_STREQ(d.row->name, c.name);
      EXPECT_STREQ(d.row->plugin, c.plugin);
    } else {
      EXPECT_EQ(d.row, nullptr);
    }
  }
}

// R11/R12 keep the code page index among the header variables, which end where the entities begin.
TEST(DetectDwg, OldDrawingCodePageFromTheHeaderVariables) {
  struct Case {
    uint32_t entities_start;
    uint16_t code_page;
    uint16_t language;
  };
  const Case cases[] = {
      {0x6CF, 38, OVK_LANG_JAPANESE},
      {0x6CF, 30, OVK_LANG_WESTERN},
      {0x6CF, 0, 0},
      {0x3F0, 38, 0},  // a header that ends before the field
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code_page);
    std::string h(0x700, '\0');
    h.replace(0, 6, "AC1009");
    for (int i = 0; i < 4; ++i) h[0x14 + i] = static_cast<char>((c.entities_start >> (8 * i)) & 0xff);
    h[0x3F9] = static_cast<char>(c.code_page & 0xff);
    h[0x3FA] = static_cast<char>(c.code_page >> 8);
    const Detection d = detect(h);
    ASSERT_EQ(d.status, DetectStatus::drawing);
    EXPECT_EQ(d.declared_language, c.language);
  }
  EXPECT_EQ(detect("AC1.2").status, DetectStatus::unknown);  // too short for a version string
  EXPECT_EQ(detect(std::string("AC1.2\0\0\0", 8)).status, DetectStatus::drawing);
  EXPECT_EQ(detect(std::string("AC1.1\0\0\0", 8)).status, DetectStatus::unsupported_version);
}

TEST(DetectDwg, ShortHeaderStillNamesTheVersion) {
  const Detection d = detect("AC1015");
  EXPECT_EQ(d.status, DetectStatus::drawing);
  EXPECT_EQ(d.declared_language, 0);
  EXPECT_FALSE(d.is_protected);
  EXPECT_EQ(detect("AC10").status, DetectStatus::unknown);
  EXPECT_EQ(detect("ACx015").status, DetectStatus::unknown);
}

TEST(DetectAsciiDxf, EraLanguageAndUtf8FromHeader) {
  struct Case {
    std::string text;
    const char* name;
    const char* plugin;
    uint16_t language;
    bool utf8;
  };
  const Case cases[] = {
      {ascii_dxf("  9\n$ACADVER\n  1\nAC1009\n  9\n$DWGCODEPAGE\n  3\nANSI_936\n"), "AutoCAD GX-5/R12 DXF", "OvkDxf14",
       OVK_LANG_SIMPLIFIED_CHINESE, false},
      {ascii_dxf("  9\n$ACADVER\n  1\nAC1006\n"), "AutoCAD GX-III DXF", "OvkDxf14", 0, false},
      {ascii_dxf("  9\n$ACADVER\n  1\nAC1012\n  9\n$DWGCODEPAGE\n  3\nansi_1252\n"), "AutoCAD R13/LT95 DXF", "OvkDxf14",
       OVK_LANG_WESTERN, false},
      {ascii_dxf("  9\n$ACADVER\n  1\nAC1014\n  9\n$DWGCODEPAGE\n  3\nANSI_950\n"), "AutoCAD R14/LT97 DXF", "OvkDxf14",
       OVK_LANG_TRADITIONAL_CHINESE, false},
      {ascii_dxf("  9\n$ACADVER\n  1\nAC1015\n  9\n$ACADMAINTVER\n 70\n    20\n  9\n$DWGCODEPAGE\n  3\nANSI_932\n"),
       "AutoCAD 2000 DXF", "OvkDxf15", OVK_LANG_JAPANESE, false},
      {ascii_dxf("  9\n$ACADVER\n  1\nAC1018\n  9\n$DWGCODEPAGE\n  3\nANSI_949\n"), "AutoCAD 2004 DXF", "OvkDxf15",
       OVK_LANG_KOREAN, false},
      {ascii_dxf("  9\n$ACADVER\n  1\nAC1021\n  9\n$DWGCODEPAGE\n  3\nANSI_1252\n"), "AutoCAD 2007 DXF", "OvkDxf15",
       OVK_LANG_WESTERN, true},
      {ascii_dxf("  9\n$ACADVER\n  1\nAC1024\n"), "AutoCAD 2010 DXF", "OvkDxf15", 0, true},
      {ascii_dxf("  9\n$ACADVER\n  1\nAC1027\n"), "AutoCAD 2013 DXF", "OvkDxf15", 0, true},
      {ascii_dxf("  9\n$ACADVER\n  1\nAC1032\n"), "AutoCAD 2018 DXF", "OvkDxf15", 0, true},
      // A version between two releases, or past the last, takes the release before it.
      {ascii_dxf("  9\n$ACADVER\n  1\nAC1016\n"), "AutoCAD 2000 DXF", "OvkDxf15", 0, false},
      {ascii_dxf("  9\n$ACADVER\n  1\nAC1040\n"), "AutoCAD 2018 DXF", "OvkDxf15", 0, true},
      // Variables before $ACADVER, CRLF line ends, a comment and a byte-order mark in front.
      {"\xEF\xBB\xBF" "999\r\nwritten by hand\r\n  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$INSBASE\r\n 10\r\n0.0\r\n"
       " 20\r\n0.0\r\n  9\r\n$DWGCODEPAGE\r\n  3\r\nANSI_932\r\n  9\r\n$ACADVER\r\n  1\r\nAC1014\r\n  0\r\nENDSEC\r\n",
       "AutoCAD R14/LT97 DXF", "OvkDxf14", OVK_LANG_JAPANESE, false},
      // No HEADER section at all: R12 and older writers often leave it out.
      {"0\nSECTION\n2\nENTITIES\n0\nTEXT\n1\nhello\n0\nENDSEC\n0\nEOF\n", "AutoCAD GX-5/R12 DXF", "OvkDxf14", 0, false},
      // A header without $ACADVER.
      {ascii_dxf("  9\n$DWGCODEPAGE\n  3\nANSI_1252\n"), "AutoCAD GX-5/R12 DXF", "OvkDxf14", OVK_LANG_WESTERN, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 120));
    const Detection d = detect(c.text);
    ASSERT_EQ(d.status, DetectStatus::drawing);
    EXPECT_STREQ(d.row->name, c.name);
    EXPECT_STREQ(d.row->plugin, c.plugin);
    EXPECT_EQ(d.declared_language, c.language);
    EXPECT_EQ(d.utf8, c.utf8);
    EXPECT_FALSE(d.is_protected);
  }
}

TEST(DetectAsciiDxf, NotDrawings) {
  const char* cases[] = {
      "hello world\n",
      "0\nSECTIONS\n",
      "SECTION\n0\n",
      "abc\nSECTION\n",
      "  0\n",  // a lone code line, no value
      "12345678\nSECTION\n",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(detect(text).status, DetectStatus::unknown);
  }
}

TEST(DetectAsciiDxf, HeaderCutByTheReadAsksForMore) {
  const std::string full = ascii_dxf("  9\n$ACADVER\n  1\nAC1015\n");
  for (size_t cut = 1; cut < full.find("ENDSEC"); ++cut) {
    SCOPED_TRACE(cut);
    const Detection partial = detect(full.substr(0, cut), false);
    EXPECT_EQ(partial.status, DetectStatus::need_more);
    // Judged on the bytes alone (the read limit was reached), the answer is final.
    EXPECT_NE(detect(full.substr(0, cut), true).status, DetectStatus::need_more);
  }
  EXPECT_EQ(detect(full, false).status, DetectStatus::drawing);
}

TEST(DetectBinaryDxf, OneAndTwoByteGroupCodes) {
  struct Case {
    bool wide;
    const char* version;
    const char* code_page;
    const char* name;
    const char* plugin;
    uint16_t language;
    bool utf8;
  };
  const Case cases[] = {
      {false, "AC1009", "ANSI_936", "AutoCAD GX-5/R12 DXF BIN", "OvkDxf14B", OVK_LANG_SIMPLIFIED_CHINESE, false},
      {true, "AC1012", "ansi_1252", "AutoCAD R13/LT95 DXF BIN", "OvkDxf14B", OVK_LANG_WESTERN, false},
      {true, "AC1014", "ANSI_949", "AutoCAD R14/LT97 DXF BIN", "OvkDxf14B", OVK_LANG_KOREAN, false},
      {true, "AC1015", "ANSI_932", "AutoCAD 2000 DXF BIN", "OvkDxf15B", OVK_LANG_JAPANESE, false},
      {true, "AC1018", "ANSI_1252", "AutoCAD 2004 DXF BIN", "OvkDxf15B", OVK_LANG_WESTERN, false},
      {true, "AC1021", "ANSI_1252", "AutoCAD 2007 DXF BIN", "OvkDxf15B", OVK_LANG_WESTERN, true},
      {true, "AC1024", "ANSI_1252", "AutoCAD 2010 DXF BIN", "OvkDxf15B", OVK_LANG_WESTERN, true},
      {true, "AC1027", "ANSI_1252", "AutoCAD 2013 DXF BIN", "OvkDxf15B", OVK_LANG_WESTERN, true},
      {true, "AC1032", "ANSI_1252", "AutoCAD 2018 DXF BIN", "OvkDxf15B", OVK_LANG_WESTERN, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    BinaryWriter w{c.wide};
    // Values of several kinds between the two variables, as real headers have them.
    w.text(0, "SECTION").text(2, "HEADER").text(9, "$ACADVER").text(1, c.version);
    w.text(9, "$ACADMAINTVER").raw(70, 2).text(9, "$INSBASE").raw(10, 8).raw(20, 8).raw(30, 8);
    w.text(9, "$TDCREATE").raw(40, 8).text(9, "$HANDSEED").text(5, "20F").text(9, "$PLINEGEN").raw(290, 1);
    w.text(9, "$UNDEFINED_LONG").raw(1071, 4);
    w.text(9, "$DWGCODEPAGE").text(3, c.code_page).text(0, "ENDSEC").text(0, "EOF");
    const Detection d = detect(w.out);
    ASSERT_EQ(d.status, DetectStatus::drawing);
    EXPECT_STREQ(d.row->name, c.name);
    EXPECT_STREQ(d.row->plugin, c.plugin);
    EXPECT_STREQ(d.version, c.version);
    EXPECT_EQ(d.declared_language, c.language);
    EXPECT_EQ(d.utf8, c.utf8);
  }
}

TEST(DetectBinaryDxf, DamagedHeadersStayWithinTheBytes) {
  BinaryWriter w{true};
  w.text(0, "SECTION").text(2, "HEADER").text(9, "$ACADVER").text(1, "AC1018").text(9, "$X").raw(5000, 3);
  w.text(9, "$DWGCODEPAGE").text(3, "ANSI_932");
  // An unknown group code ends the walk: the version found before it stands, the code page after it is not seen.
  Detection d = detect(w.out);
  ASSERT_EQ(d.status, DetectStatus::drawing);
  EXPECT_STREQ(d.row->name, "AutoCAD 2004 DXF BIN");
  EXPECT_EQ(d.declared_language, 0);
  // Every cut of a valid header is judged without reading past the end (ASan checks the reads).
  BinaryWriter full{false};
  full.text(0, "SECTION").text(2, "HEADER").text(9, "$ACADVER").text(1, "AC1009").text(9, "$DWGCODEPAGE");
  full.text(3, "ANSI_950").text(0, "ENDSEC");
  for (size_t cut = 0; cut <= full.out.size(); ++cut) {
    std::vector<uint8_t> part(full.out.begin(), full.out.begin() + cut);
    const Detection partial = detect_bytes(part.data(), part.size(), true);
    if (cut >= kSentinel.size() + 9) {
      ASSERT_EQ(partial.status, DetectStatus::drawing) << cut;
    }
  }
  // The sentinel alone, or one byte short of it, is no drawing.
  EXPECT_EQ(detect(kSentinel).status, DetectStatus::unknown);
  EXPECT_EQ(detect(kSentinel.substr(0, 21)).status, DetectStatus::unknown);
}

TEST(DetectFile, ReadsFurtherWhenTheHeaderIsLong) {
  // The version, or only the code page, after more header variables than one read holds: the
  // answer is the one the whole header gives.
  for (size_t before : {kDetectHeadRead - 100, kDetectHeadRead + 1000, kDetectFirstRead + 1000}) {
    for (bool version_first : {false, true}) {
      SCOPED_TRACE(std::to_string(before) + (version_first ? " version first" : " version later"));
      std::string filler;
      while (filler.size() < before) filler += "  9\n$FILLER\n 40\n1.000000000000\n";
      const std::string version = "  9\n$ACADVER\n  1\nAC1014\n", page = "  9\n$DWGCODEPAGE\n  3\nANSI_932\n";
      const std::string text = ascii_dxf(version_first ? version + filler + page : filler + version + page);
      char path[] = "/tmp/vx_detect_long_XXXXXX";
      const int fd = mkstemp(path);
      ASSERT_GE(fd, 0);
      std::FILE* f = fdopen(fd, "wb");
      std::fwrite(text.data(), 1, text.size(), f);
      std::fclose(f);
      const FileDetection found = detect_file(path);
      std::remove(path);
      EXPECT_EQ(found.file, FileStatus::ok);
      ASSERT_EQ(found.detection.status, DetectStatus::drawing);
      EXPECT_STREQ(found.detection.row->name, "AutoCAD R14/LT97 DXF");
      EXPECT_EQ(found.detection.declared_language, OVK_LANG_JAPANESE);
    }
  }
}

TEST(DetectFile, MissingDirectoryAndEmpty) {
  EXPECT_EQ(detect_file("/nonexistent/vx/file.dwg").file, FileStatus::missing);
  EXPECT_EQ(detect_file("/tmp").file, FileStatus::not_regular);
  EXPECT_EQ(detect_file("/dev/zero").file, FileStatus::not_regular);
  EXPECT_EQ(detect_file("").file, FileStatus::cant_open);
  EXPECT_EQ(detect_file(nullptr).file, FileStatus::cant_open);
  char path[] = "/tmp/vx_detect_empty_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_EQ(detect_file(path).file, FileStatus::empty);
  std::remove(path);
}

TEST(Language, DwgCodePages) {
  const std::pair<uint16_t, uint16_t> cases[] = {
      {30, OVK_LANG_WESTERN},  {28, OVK_LANG_WESTERN},  {2, OVK_LANG_WESTERN},
      {38, OVK_LANG_JAPANESE}, {22, OVK_LANG_JAPANESE}, {39, OVK_LANG_SIMPLIFIED_CHINESE},
      {31, OVK_LANG_SIMPLIFIED_CHINESE}, {41, OVK_LANG_TRADITIONAL_CHINESE}, {24, OVK_LANG_TRADITIONAL_CHINESE},
      {40, OVK_LANG_KOREAN},   {42, OVK_LANG_KOREAN},   {0, 0}, {255, 0}, {45, 0},
      {26, OVK_LANG_KOREAN},   {29, OVK_LANG_WESTERN},  {32, OVK_LANG_WESTERN}, {37, OVK_LANG_WESTERN},
      {43, OVK_LANG_WESTERN},  {44, OVK_LANG_WESTERN},  {23, OVK_LANG_WESTERN}, {0xFFFF, 0},
  };
  for (auto [code_page, language] : cases) EXPECT_EQ(language_of_dwg_code_page(code_page), language) << code_page;
}

TEST(Language, DxfCodePageNamesAndOptionNames) {
  EXPECT_EQ(language_of_dxf_code_page("ANSI_932"), OVK_LANG_JAPANESE);
  EXPECT_EQ(language_of_dxf_code_page("ansi_936"), OVK_LANG_SIMPLIFIED_CHINESE);
  EXPECT_EQ(language_of_dxf_code_page(" ANSI_950 "), OVK_LANG_TRADITIONAL_CHINESE);
  EXPECT_EQ(language_of_dxf_code_page("ANSI_949"), OVK_LANG_KOREAN);
  EXPECT_EQ(language_of_dxf_code_page("ANSI_1251"), OVK_LANG_WESTERN);
  EXPECT_EQ(language_of_dxf_code_page(""), 0);
  // Through the shared code-page table: other writers' spellings, and declared pages it does not
  // know (read as Western).
  EXPECT_EQ(language_of_dxf_code_page("CP932"), OVK_LANG_JAPANESE);
  EXPECT_EQ(language_of_dxf_code_page("DOS932"), OVK_LANG_JAPANESE);
  EXPECT_EQ(language_of_dxf_code_page("GB2312"), OVK_LANG_SIMPLIFIED_CHINESE);
  EXPECT_EQ(language_of_dxf_code_page("BIG5"), OVK_LANG_TRADITIONAL_CHINESE);
  EXPECT_EQ(language_of_dxf_code_page("johab"), OVK_LANG_KOREAN);
  EXPECT_EQ(language_of_dxf_code_page("ANSI_1253"), OVK_LANG_WESTERN);
  EXPECT_EQ(language_of_dxf_code_page("ANSI_9999"), OVK_LANG_WESTERN);
  EXPECT_EQ(language_of_dxf_code_page("UTF-7"), OVK_LANG_WESTERN);

  const std::pair<const char*, uint16_t> options[] = {
      {"Japanese", OVK_LANG_JAPANESE}, {"Simplified Chinese", OVK_LANG_SIMPLIFIED_CHINESE},
      {"Traditional Chinese", OVK_LANG_TRADITIONAL_CHINESE}, {"Korean", OVK_LANG_KOREAN},
      {"English", OVK_LANG_WESTERN}, {"", OVK_LANG_WESTERN}, {"Klingon", OVK_LANG_WESTERN},
  };
  for (auto [name, language] : options) {
    ExtractOptions o{};
    std::snprintf(o.language, sizeof(o.language), "%s", name);
    EXPECT_EQ(language_of_option(o), language) << name;
  }
  // A language field without a terminating NUL is read within its bounds.
  ExtractOptions full;
  std::memset(&full, 'x', sizeof(full));
  EXPECT_EQ(language_of_option(full), OVK_LANG_WESTERN);
}
