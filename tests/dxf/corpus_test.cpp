// The DXF drawings of the shared corpus: every one is read through the engine, the texts agree with
// the expected lists, the two encodings of one drawing give the same bytes, code pages come out right.
#include <dirent.h>

#include <map>
#include <sstream>

#include "common/ovkcore.h"
#include "tests/support/corpus_judge.h"
#include "tests/dxf/dxf_test_util.h"

namespace vx::dxf::test {
namespace {

const std::string kShared = VX_SHARED_DIR;

std::vector<std::string> corpus_drawings() {
  std::vector<std::string> found;
  std::error_code ec;
  fs::path root = fs::path(kShared) / "corpus";
  if (!fs::exists(root, ec)) return found;
  for (const auto& e : fs::recursive_directory_iterator(root, ec)) {
    std::string ext = e.path().extension().string();
    if (e.is_regular_file() && (ext == ".dxf" || ext == ".dxfb")) found.push_back(e.path().string());
  }
  std::sort(found.begin(), found.end());
  return found;
}

Result through_engine(const std::string& path) {
  ExtractOptions o = make_options();
  Result r;
  OvkOutStream stream{append_to_string, &r.text};
  r.code = GetTextStream_V4(path.c_str(), &stream, &o, nullptr);
  return r;
}

TEST(Corpus, EveryDrawingEndsWithSuccessOrNoText) {
  std::vector<std::string> drawings = corpus_drawings();
  if (drawings.empty()) GTEST_SKIP() << "no corpus at " << kShared;
  for (const std::string& path : drawings) {
    int code = through_engine(path).code;
    EXPECT_TRUE(code == 0 || code == OVK_ERR_NO_TEXT) << path << " " << code;
  }
}

TEST(Corpus, TextsAgreeWithTheExpectedLists) {
  std::vector<std::string> drawings = corpus_drawings();
  if (drawings.empty()) GTEST_SKIP() << "no corpus at " << kShared;
  // Below all: the entities the rules do not read (multileaders) are left out, and the lists spell
  // the diameter sign both as the "%%c" code (no letter) and as a letter.
  vx::test::corpus::Judge judge({.core = 0.9});
  for (const std::string& path : drawings) {
    const std::string rel = path.substr(kShared.size() + std::string("/corpus/").size());
    judge.compare(rel, through_engine(path).text);
  }
  judge.finish();
}

TEST(Corpus, TwoEncodingsOfOneDrawingGiveTheSameBytes) {
  struct Pair {
    const DxfVariant* ascii_variant;
    const char* ascii;
    const DxfVariant* binary_variant;
    const char* binary;
  } pairs[] = {
      {&kOvkDxf14, "acadsharp/sample_AC1009_ascii.dxf", &kOvkDxf14B, "acadsharp/sample_AC1009_binary.dxf"},
      // The 2000-era plug-ins, the ones the engine picks for these versions.
      {&kOvkDxf15, "acadsharp/sample_AC1015_ascii.dxf", &kOvkDxf15B, "acadsharp/sample_AC1015_binary.dxf"},
      {&kOvkDxf15, "acadsharp/sample_AC1018_ascii.dxf", &kOvkDxf15B, "acadsharp/sample_AC1018_binary.dxf"},
      {&kOvkDxf15, "acadsharp/sample_AC1021_ascii.dxf", &kOvkDxf15B, "acadsharp/sample_AC1021_binary.dxf"},
      {&kOvkDxf15, "acadsharp/sample_AC1024_ascii.dxf", &kOvkDxf15B, "acadsharp/sample_AC1024_binary.dxf"},
      {&kOvkDxf14, "synth/ver_R12_AC1009.dxf", &kOvkDxf14B, "synth/ver_R12_AC1009_bin.dxf"},
  };
  for (const Pair& p : pairs) {
    std::string a = read_file(kShared + "/corpus/" + p.ascii), b = read_file(kShared + "/corpus/" + p.binary);
    if (a.empty() || b.empty()) GTEST_SKIP() << "corpus drawing missing";
    // Drawings of 2007 on store UTF-8; the engine marks them so.
    const std::string name = p.ascii;
    const bool utf8 = name.find("AC1021") != std::string::npos || name.find("AC1024") != std::string::npos;
    const SourceInfo info = make_info(OVK_LANG_WESTERN, utf8);
    Result ra = extract(*p.ascii_variant, a, make_options(), info), rb = extract(*p.binary_variant, b, make_options(), info);
    EXPECT_EQ(ra.code, 0) << p.ascii;
    EXPECT_GT(ra.text.size(), 100u);
    EXPECT_EQ(ra.text, rb.text) << p.ascii << " / " << p.binary;
  }
}

TEST(Corpus, CodePageDrawingsInUtf8Utf16AndTheirOwnCharset) {
  struct Case {
    const char* file;
    const char* native;
    const char* sample;  // UTF-8 of a text the drawing holds
  } cases[] = {
      {"synth/cp_ANSI_932_R12.dxf", "WINDOWS31J", "図面 タイトル"},
      {"synth/cp_ANSI_932_R2000_bin.dxf", "WINDOWS31J", "図面 タイトル"},
      {"synth/cp_ANSI_936_R2000.dxf", "ChineseGBK", "图纸标题"},
      {"synth/cp_ANSI_936_R12_bin.dxf", "ChineseGBK", "图纸标题"},
      {"synth/cp_ANSI_950_R12.dxf", "ChineseBIG5", "圖紙標題"},
      {"synth/cp_ANSI_949_R2000.dxf", "KoreanKSC", "도면 제목"},
      {"synth/cp_ANSI_1252_R12_bin.dxf", "ISO-8859-1", "Straße Café Müller Øre"},
  };
  for (const Case& c : cases) {
    std::string path = kShared + "/corpus/" + c.file;
    if (!fs::exists(path)) GTEST_SKIP() << "corpus drawing missing";
    for (const char* charset : {"UTF-8", "UTF-16", c.native}) {
      ExtractOptions o = make_options(charset);
      o.byte_order = 0;
      std::string text;
      OvkOutStream stream{append_to_string, &text};
      ASSERT_EQ(GetTextStream_V4(path.c_str(), &stream, &o, nullptr), 0) << c.file << " " << charset;
      // Convert the sample to the same charset with the runtime's converter and look for it.
      OvkTargetDesc target{};
      target.one_a = target.one_b = target.encoding_form = 1;
      OvkSourceDesc source{};
      source.one = 1;
      std::strcpy(source.charset, "UTF-8");
      OvkConverter conv{};
      ASSERT_EQ(OvkConvOpen(&conv, &target, charset), 0);
      ASSERT_EQ(OvkConvSource(&conv, &source, "UTF-8"), 0);
      std::string sample = c.sample, converted(sample.size() * 6 + 16, '\0');
      conv.input = sample.data();
      conv.input_length = static_cast<int32_t>(sample.size());
      conv.output = converted.data();
      conv.output_capacity = static_cast<int32_t>(converted.size());
      ASSERT_EQ(OvkConvRun(&conv), 0);
      converted.resize(static_cast<size_t>(conv.output_length));
      EXPECT_NE(text.find(converted), std::string::npos) << c.file << " in " << charset;
    }
  }
}

}  // namespace
}  // namespace vx::dxf::test
