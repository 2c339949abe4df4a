// Every paged drawing of the shared corpus loads, and its images look like what they hold: the
// header and classes sections start with their sentinels, the object map parses and points inside
// the objects section, and the objects section starts with its signature.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "dwg/container/r2004_container.h"
#include "dwg/container/r2007_container.h"
#include "dwg/sources.h"

namespace {

namespace fs = std::filesystem;
using vx::dwg::SectionImages;

const fs::path kCorpus = VX_CORPUS_DIR;

std::vector<uint8_t> read_file(const fs::path& path) {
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

const uint8_t kHeaderSentinel[8] = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9};
const uint8_t kClassesSentinel[8] = {0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5};

bool starts_with(std::span<const uint8_t> image, const uint8_t (&bytes)[8]) {
  return image.size() >= 8 && std::equal(bytes, bytes + 8, image.begin());
}

// Object map: sections of a big-endian size (counting itself and the pairs), pairs of an unsigned
// and a signed modular number, and a CRC; a section of size 2 ends it. Returns the object count,
// or -1 when it does not parse or an offset leaves the objects section.
int64_t check_object_map(std::span<const uint8_t> map, size_t objects_size) {
  size_t at = 0;
  int64_t count = 0;
  auto modular = [&](size_t end, bool is_signed, int64_t& value) {
    uint64_t v = 0;
    int shift = 0;
    while (at < end) {
      const uint8_t b = map[at++];
      if ((b & 0x80) == 0) {
        const bool negative = is_signed && (b & 0x40) != 0;
        v |= static_cast<uint64_t>(is_signed ? (b & 0x3F) : (b & 0x7F)) << shift;
        value = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
        return true;
      }
      v |= static_cast<uint64_t>(b & 0x7F) << shift;
      shift += 7;
      if (shift > 56) return false;
    }
    return false;
  };
  int64_t location = 0;
  while (at + 2 <= map.size()) {
    const size_t size = (size_t{map[at]} << 8) | map[at + 1];
    if (size == 2) return count;
    const size_t end = at + size;
    if (size < 2 || end + 2 > map.size()) return -1;
    at += 2;
    location = 0;
    while (at < end) {
      int64_t handle = 0;
      int64_t offset = 0;
      if (!modular(end, false, handle) || !modular(end, true, offset)) return -1;
      location += offset;
      if (location < 0 || static_cast<size_t>(location) >= objects_size) return -1;
      ++count;
    }
    at = end + 2;
  }
  return -1;
}

struct Drawing {
  const char* path;
  bool r2007;
};

TEST(CorpusContainers, EveryPagedDrawingLoadsSoundImages) {
  if (!fs::is_directory(kCorpus)) GTEST_SKIP() << "no corpus at " << kCorpus;
  const Drawing drawings[] = {
      {"acadsharp/sample_AC1018.dwg", false}, {"acadsharp/sample_AC1021.dwg", true},
      {"acadsharp/sample_AC1024.dwg", false}, {"libredwg/example_2004.dwg", false},
      {"libredwg/example_2007.dwg", true},    {"libredwg/example_2010.dwg", false},
      {"libredwg/2004/Text.dwg", false},      {"libredwg/2007/Text.dwg", true},
      {"libredwg/2010/Text.dwg", false},
  };
  int seen = 0;
  for (const Drawing& d : drawings) {
    SCOPED_TRACE(d.path);
    const std::vector<uint8_t> bytes = read_file(kCorpus / d.path);
    if (bytes.empty()) continue;
    ++seen;
    vx::dwg::MemorySource source(bytes.data(), bytes.size());
    SectionImages images;
    ASSERT_EQ((d.r2007 ? vx::dwg::load_r2007_sections(source, images) : vx::dwg::load_r2004_sections(source, images)).code(), 0);
    if (d.r2007) {
      EXPECT_TRUE(images[vx::dwg::kSectionHeader].bytes.empty());
    } else {
      EXPECT_TRUE(starts_with(images[vx::dwg::kSectionHeader].bytes, kHeaderSentinel));
      EXPECT_FALSE(images[vx::dwg::kSectionAuxHeader].bytes.empty());
    }
    EXPECT_TRUE(starts_with(images[vx::dwg::kSectionClasses].bytes, kClassesSentinel));
    const auto& objects = images[vx::dwg::kSectionObjects].bytes;
    ASSERT_GE(objects.size(), 4u);
    EXPECT_EQ(objects[0] | (objects[1] << 8), 0x0DCA);
    EXPECT_GT(check_object_map(images[vx::dwg::kSectionHandles].bytes, objects.size()), 10);
  }
  if (seen == 0) GTEST_SKIP() << "no paged drawing in " << kCorpus;
}

}  // namespace
