// Every DWG drawing of the shared corpus through the plug-in that reads its version, judged against
// the expected texts per version, and one drawing cut short or damaged.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "common/plugin_abi.h"
#include "dwg/driver.h"
#include "dwg/sources.h"
#include "tests/support/corpus_judge.h"

namespace fs = std::filesystem;
namespace corpus = vx::test::corpus;

namespace {

std::vector<uint8_t> slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// The caller's language for a drawing whose header names an East Asian code page (the engine makes
// the same choice when it dispatches).
uint16_t language_of(const std::string& file) {
  if (file.size() < 0x15) return OVK_LANG_WESTERN;
  switch (static_cast<uint8_t>(file[0x13]) | (static_cast<uint8_t>(file[0x14]) << 8)) {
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

// One version read by one plug-in, and the least share of each tier it must find. The shares below
// one are what the readers cannot give: one text of synth-dwg/ver_R2000_AC1015.dwg, whose list has
// "Ø" for the diameter sign the readers give as "⌀".
struct VersionRow {
  const char* magic;
  const char* plugin;
  corpus::Thresholds least;
};
const VersionRow kVersions[] = {
    {"AC2.10", VX_OVKDWG12_PATH, {}},
    {"AC1006", VX_OVKDWG12_PATH, {}},
    {"AC1009", VX_OVKDWG12_PATH, {}},
    {"AC1012", VX_OVKDWG14_PATH, {}},
    {"AC1014", VX_OVKDWG14_PATH, {}},
    {"AC1015", VX_OVKDWG15_PATH, {.core = 0.98}},
    {"AC1018", VX_OVKDWG15_PATH, {}},
    {"AC1021", VX_OVKDWG21_PATH, {}},
    {"AC1021", VX_OVKDWG24_PATH, {}},
    {"AC1024", VX_OVKDWG24_PATH, {}},
    {"AC1027", VX_OVKDWG32_PATH, {}},
    {"AC1032", VX_OVKDWG32_PATH, {}},
};

TEST(DwgCorpus, EveryVersionGivesTheExpectedTexts) {
  if (!corpus::present()) GTEST_SKIP() << "no corpus at " << corpus::shared_dir();
  for (const VersionRow& row : kVersions) {
    SCOPED_TRACE(std::string(row.magic) + " through " + row.plugin);
    void* h = dlopen(row.plugin, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(h, nullptr) << dlerror();
    auto fn = reinterpret_cast<GetTextStreamWithErrCallbackFn>(dlsym(h, "GetTextStreamWithErrCallback"));
    ASSERT_NE(fn, nullptr);
    corpus::Judge judge(row.least);
    for (const std::string& rel : corpus::drawings_opening_with(row.magic, ".dwg")) {
      SCOPED_TRACE(rel);
      const fs::path src = corpus::shared_dir() / "corpus" / rel;
      ExtractOptions o{};
      std::strcpy(o.target_charset, "UTF-8");
      SourceInfo info{};
      info.language_code = language_of(corpus::read_drawing(rel));
      std::string text;
      OvkOutStream stream{collect, &text};
      EXPECT_EQ(fn(src.c_str(), &stream, &o, &info, nullptr), 0);
      judge.compare(rel, text);
    }
    judge.finish();
    dlclose(h);
  }
}

// The multi-line attribute of the acadsharp sample: its 2018 save holds the multi-line text in the
// attribute, the older saves a one-line attribute and the original in an ACAD_MLATT record. Every
// save gives the item of the 2018 one: its tag, text and point.
struct AttributeItem {
  std::string text, tag;
  double x = 0, y = 0;
};

int collect_attribute(void* context, const OvkTextItem* item) {
  if (item->kind == OVK_ITEM_ATTRIBUTE && item->tag != nullptr &&
      std::string_view(item->tag, item->tag_length).starts_with("MULTI_LINE_ATT"))
    static_cast<std::vector<AttributeItem>*>(context)->push_back(
        {std::string(item->text, item->text_length), std::string(item->tag, item->tag_length), item->x, item->y});
  return 0;
}

TEST(DwgCorpus, EverySaveGivesTheMultilineAttributeOfThe2018One) {
  constexpr vx::dwg::DwgVariant kVariant{"OvkDwg24", vx::dwg::kOvkDwg15 | vx::dwg::kOvkDwg24 | vx::dwg::kOvkDwg32,
                                         "dwg2007", true};
  auto attributes = [&](const char* version) {
    std::vector<AttributeItem> found;
    const fs::path src = corpus::shared_dir() / "corpus/acadsharp" / (std::string("sample_") + version + ".dwg");
    if (!fs::exists(src)) return found;
    const std::vector<uint8_t> bytes = slurp(src);
    ExtractOptions o{};
    std::strcpy(o.target_charset, "UTF-8");
    SourceInfo info{};
    std::string text;
    OvkOutStream stream{collect, &text};
    const OvkItemSink items{collect_attribute, &found};
    vx::dwg::MemorySource source(bytes.data(), bytes.size());
    EXPECT_EQ(vx::dwg::extract_to_stream(kVariant, source, &stream, &o, &info, nullptr, nullptr, &items), 0);
    return found;
  };
  const std::vector<AttributeItem> newest = attributes("AC1032");
  if (newest.empty()) GTEST_SKIP() << "no acadsharp sample in the corpus";
  ASSERT_EQ(newest.size(), 1u);
  EXPECT_EQ(newest[0].tag, "MULTI_LINE_ATT");
  for (const char* version : {"AC1015", "AC1018", "AC1021", "AC1024", "AC1027"}) {
    SCOPED_TRACE(version);
    const std::vector<AttributeItem> older = attributes(version);
    ASSERT_EQ(older.size(), 1u);
    EXPECT_EQ(older[0].tag, newest[0].tag);
    EXPECT_EQ(older[0].text, newest[0].text);
    EXPECT_NEAR(older[0].x, newest[0].x, 1e-9);
    EXPECT_NEAR(older[0].y, newest[0].y, 1e-9);
  }
}

// Cut short at many lengths and damaged at random places, a drawing ends with a code of its own;
// the sanitizer build checks that no read leaves its buffer.
TEST(DwgCorpus, CutAndDamagedDrawingsEndWithACode) {
  fs::path src = corpus::shared_dir() / "corpus/libredwg/2000/Text.dwg";
  if (!fs::exists(src)) GTEST_SKIP() << "no corpus drawing " << src;
  std::vector<uint8_t> whole = slurp(src);
  constexpr vx::dwg::DwgVariant kVariant{"OvkDwg15", vx::dwg::kOvkDwg15, "dwg2004", false};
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
