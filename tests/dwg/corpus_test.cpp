// The 2000-format drawings of the shared corpus through the OvkDwg15 plug-in, compared with the
// expected texts (letters and digits only), and the same drawings cut short or damaged.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "common/plugin_abi.h"
#include "dwg/driver.h"
#include "dwg/sources.h"

namespace fs = std::filesystem;

namespace {

const fs::path kShared = VX_SHARED_DIR;

const char* const kDrawings[] = {
    "acadsharp/sample_AC1015.dwg",      "libredwg/example_2000.dwg",        "libredwg/2000/Text.dwg",
    "synth-dwg/ver_R2000_AC1015.dwg",   "synth-dwg/cp_ANSI_1252_R2000.dwg", "synth-dwg/cp_ANSI_932_R2000.dwg",
    "synth-dwg/cp_ANSI_936_R2000.dwg", "synth-dwg/cp_ANSI_949_R2000.dwg", "synth-dwg/cp_ANSI_950_R2000.dwg",
};

// Texts that other readers give differently: "%%c" is written as a diameter sign here; the dimension
// "2675,62" of example_2000 is not stored in that file at all.
bool known_difference(const std::string& raw, const std::u32string& s) {
  return raw.find("%%c") != std::string::npos || s.find(U'\u00D8') != std::u32string::npos || s == U"267562";
}

std::vector<uint8_t> slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

std::u32string decode_utf8(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
    char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += n;
  }
  return out;
}

// Letters and digits only; "%%" codes of other readers' raw texts are dropped first.
std::u32string normalise(const std::u32string& in) {
  std::u32string out;
  for (size_t i = 0; i < in.size(); ++i) {
    char32_t c = in[i];
    if (c == U'%' && i + 2 < in.size() && in[i + 1] == U'%') {
      size_t j = i + 2;
      if (in[j] >= U'0' && in[j] <= U'9') {
        while (j < in.size() && j < i + 5 && in[j] >= U'0' && in[j] <= U'9') ++j;
        i = j - 1;
        continue;
      }
      if (std::u32string(U"cdpouvCDPOUV%").find(in[j]) != std::u32string::npos) {
        i = j;
        continue;
      }
    }
    bool ascii_alnum = (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
    bool other_letter = c >= 0xC0 && c != 0xD7 && c != 0xF7 && !(c >= 0x2000 && c <= 0x2BFF) &&
                        !(c >= 0x3000 && c <= 0x303F) && !(c >= 0xFF00 && c <= 0xFF0F);
    if (ascii_alnum || other_letter) out.push_back(c);
  }
  return out;
}

// The strings of the tiers core, blocks and dims of an expected-texts file.
std::vector<std::string> expected_texts(const fs::path& p) {
  std::ifstream f(p);
  std::string j((std::istreambuf_iterator<char>(f)), {});
  std::vector<std::string> out;
  for (const char* tier : {"\"core\"", "\"blocks\"", "\"dims\""}) {
    size_t at = j.find(tier);
    if (at == std::string::npos) continue;
    size_t open = j.find('[', at), close = open;
    for (size_t i = open + 1; i < j.size(); ++i) {
      if (j[i] == ']') {
        close = i;
        break;
      }
      if (j[i] != '"') continue;
      std::string s;
      for (++i; i < j.size() && j[i] != '"'; ++i) {
        if (j[i] == '\\' && i + 1 < j.size()) {
          char e = j[++i];
          if (e == 'n') s += '\n';
          else if (e == 'u' && i + 4 < j.size()) {
            unsigned cp = std::stoul(j.substr(i + 1, 4), nullptr, 16);
            i += 4;
            if (cp < 0x80) s += static_cast<char>(cp);
            else if (cp < 0x800) {
              s += static_cast<char>(0xC0 | (cp >> 6));
              s += static_cast<char>(0x80 | (cp & 0x3F));
            } else {
              s += static_cast<char>(0xE0 | (cp >> 12));
              s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
              s += static_cast<char>(0x80 | (cp & 0x3F));
            }
          } else s += e;
        } else s += j[i];
      }
      out.push_back(s);
    }
    (void)close;
  }
  return out;
}

uint16_t language_of(const std::vector<uint8_t>& file) {
  if (file.size() < 0x15) return OVK_LANG_WESTERN;
  switch (file[0x13] | (file[0x14] << 8)) {
    case 38: return OVK_LANG_JAPANESE;
    case 39: return OVK_LANG_SIMPLIFIED_CHINESE;
    case 41: return OVK_LANG_TRADITIONAL_CHINESE;
    case 40: return OVK_LANG_KOREAN;
    default: return OVK_LANG_WESTERN;
  }
}

int collect(void* context, const void* data, size_t length) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), length);
  return 0;
}

TEST(DwgCorpus, DrawingsOf2000FormatGiveTheirTexts) {
  if (!fs::exists(kShared / "corpus")) GTEST_SKIP() << "no corpus at " << kShared;
  void* h = dlopen(VX_OVKDWG15_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(h, nullptr) << dlerror();
  auto fn = reinterpret_cast<GetTextStreamWithErrCallbackFn>(dlsym(h, "GetTextStreamWithErrCallback"));
  for (const char* rel : kDrawings) {
    SCOPED_TRACE(rel);
    fs::path src = kShared / "corpus" / rel;
    if (!fs::exists(src)) continue;
    ExtractOptions o{};
    std::strcpy(o.target_charset, "UTF-8");
    SourceInfo info{};
    info.language_code = language_of(slurp(src));
    std::string text;
    OvkOutStream stream{collect, &text};
    ASSERT_EQ(fn(src.c_str(), &stream, &o, &info, nullptr), 0);
    fs::path exp = kShared / "expected" / (std::string(rel) + ".json");
    if (!fs::exists(exp)) continue;
    std::u32string got = normalise(decode_utf8(text));
    for (const std::string& want : expected_texts(exp)) {
      std::u32string n = normalise(decode_utf8(want));
      if (n.size() < 2 || known_difference(want, n)) continue;
      EXPECT_NE(got.find(n), std::u32string::npos) << "missing: " << want;
    }
  }
  dlclose(h);
}

// Cut short at many lengths and damaged at random places, a drawing ends with a code of its own;
// the sanitizer build checks that no read leaves its buffer.
TEST(DwgCorpus, CutAndDamagedDrawingsEndWithACode) {
  fs::path src = kShared / "corpus/libredwg/2000/Text.dwg";
  if (!fs::exists(src)) GTEST_SKIP() << "no corpus drawing " << src;
  std::vector<uint8_t> whole = slurp(src);
  constexpr vx::dwg::DwgVariant kVariant{true, true, false, false, "dwg2004", true, false, 0};
  ExtractOptions o{};
  std::strcpy(o.target_charset, "UTF-8");
  o.flags = OVK_FLAG_LOOP_GUARD;
  SourceInfo info{};
  auto run = [&](const std::vector<uint8_t>& bytes) {
    std::string text;
    OvkOutStream stream{collect, &text};
    vx::dwg::MemorySource source(bytes.data(), bytes.size());
    return vx::dwg::extract_to_stream(kVariant, source, &stream, &o, &info, nullptr);
  };
  ASSERT_EQ(run(whole), 0);
  size_t step = whole.size() / 1500 + 1;
  for (size_t n = 0; n < whole.size(); n += (n < 512 ? 1 : step)) {
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
    int rc = run(cut);
    EXPECT_TRUE(rc == OVK_ERR_CANT_READ || rc == OVK_ERR_INVALID_DRAWING || rc == OVK_ERR_NO_TEXT ||
                rc == OVK_ERR_UNSUPPORTED_VERSION || rc == 0)
        << "length " << n << " gave " << rc;
  }
  std::mt19937 rng(1234);
  for (int i = 0; i < 1500; ++i) {
    std::vector<uint8_t> bad = whole;
    for (int k = 0; k < 4; ++k) bad[rng() % bad.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
    int rc = run(bad);
    EXPECT_NE(rc, OVK_ERR_NO_MEMORY);
  }
}

}  // namespace
