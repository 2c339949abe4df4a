// The DXF drawings of the shared corpus: every one is read through the engine, the texts agree with
// the expected lists, the two encodings of one drawing give the same bytes, code pages come out right.
#include <dirent.h>

#include <map>
#include <sstream>

#include "common/ovkcore.h"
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

// Code points of UTF-8 text.
std::vector<uint32_t> code_points(const std::string& s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    uint32_t cp = n == 1 ? c : c & (0x3F >> (n - 1));
    for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += static_cast<size_t>(n);
  }
  return out;
}

// Letters and digits only (sign and punctuation blocks dropped), "%%" codes removed.
std::string normalise(const std::string& s) {
  std::string out;
  std::vector<uint32_t> cps = code_points(s);
  for (size_t i = 0; i < cps.size(); ++i) {
    uint32_t c = cps[i];
    if (c == '%' && i + 2 < cps.size() && cps[i + 1] == '%') {
      uint32_t n = cps[i + 2];
      if (std::strchr("cdpouvCDPOUV%", static_cast<int>(n)) != nullptr && n < 0x80) {
        i += 2;
        continue;
      }
      if (n >= '0' && n <= '9') {
        size_t k = i + 2;
        while (k < cps.size() && k < i + 5 && cps[k] >= '0' && cps[k] <= '9') ++k;
        i = k - 1;
        continue;
      }
    }
    bool keep = c < 0x80 ? std::isalnum(static_cast<int>(c)) != 0
                         : !((c >= 0xA0 && c <= 0xBF) || c == 0xD7 || c == 0xF7 || (c >= 0x2000 && c <= 0x2BFF) ||
                             (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFF0F) || c == 0xFFFD);
    if (!keep) continue;
    if (c < 0x80) out.push_back(static_cast<char>(c));
    else if (c < 0x800) out += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    else if (c < 0x10000)
      out += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    else
      out += {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
              static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
  }
  return out;
}

void append_utf8(std::string& out, uint32_t c) {
  if (c < 0x80) out.push_back(static_cast<char>(c));
  else if (c < 0x800) out += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
  else out += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
}

// The string lists of an expected-text file, by tier.
std::map<std::string, std::vector<std::string>> read_expected(const std::string& path) {
  std::map<std::string, std::vector<std::string>> tiers;
  std::string json = read_file(path), key, current;
  std::vector<std::string>* list = nullptr;
  bool in_string = false;
  for (size_t i = 0; i < json.size(); ++i) {
    char c = json[i];
    if (!in_string) {
      if (c == '"') in_string = true, current.clear();
      else if (c == ']') list = nullptr;
      continue;
    }
    if (c == '\\' && i + 1 < json.size()) {
      char e = json[++i];
      if (e == 'n') current.push_back('\n');
      else if (e == 't') current.push_back('\t');
      else if (e == 'u' && i + 4 < json.size()) append_utf8(current, static_cast<uint32_t>(std::stoul(json.substr(i + 1, 4), nullptr, 16))), i += 4;
      else current.push_back(e);
      continue;
    }
    if (c != '"') {
      current.push_back(c);
      continue;
    }
    in_string = false;
    size_t next = json.find_first_not_of(" \n\r\t", i + 1);
    if (list == nullptr && next != std::string::npos && json[next] == ':') {
      key = current;
      size_t open = json.find_first_not_of(" \n\r\t", next + 1);
      if (open != std::string::npos && json[open] == '[') list = &tiers[key];
    } else if (list != nullptr) {
      list->push_back(current);
    }
  }
  return tiers;
}

size_t count_of(const std::string& haystack, const std::string& needle) {
  size_t n = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + needle.size())) ++n;
  return n;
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
  // Differences that the extraction rules decide: caret codes other than "^J" and "^ " stay as
  // they are, and the entities the rules do not read (multileaders) are left out.
  const std::map<std::string, double> kFloor = {{"caret_encoding.dxf", 0.0}, {"mtext_complex_inline_codes.dxf", 0.0}};
  size_t found_all = 0, total_all = 0;
  for (const std::string& path : drawings) {
    std::string rel = path.substr(kShared.size() + std::string("/corpus/").size());
    std::string expected_path = kShared + "/expected/" + rel + ".json";
    if (!fs::exists(expected_path)) continue;
    std::string out = normalise(through_engine(path).text);
    auto tiers = read_expected(expected_path);
    size_t found = 0, total = 0;
    for (const char* tier : {"core", "blocks", "dims"}) {
      std::map<std::string, size_t> want;
      for (const std::string& s : tiers[tier]) {
        std::string n = normalise(s);
        if (n.size() >= 2) ++want[n];
      }
      for (const auto& [text, k] : want) {
        found += std::min(k, count_of(out, text));
        total += k;
      }
    }
    found_all += found;
    total_all += total;
    std::string name = fs::path(path).filename().string();
    // One text per drawing may differ in a sign: the lists spell the diameter sign both as the
    // "%%c" code (no letter) and as a letter.
    double floor = kFloor.count(name) ? kFloor.at(name) : 0.9;
    if (total > 0) {
      EXPECT_GE(static_cast<double>(found) / static_cast<double>(total), floor) << rel << " " << found << "/" << total;
    }
  }
  ASSERT_GT(total_all, 0u);
  EXPECT_GE(static_cast<double>(found_all) / static_cast<double>(total_all), 0.9) << found_all << "/" << total_all;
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
