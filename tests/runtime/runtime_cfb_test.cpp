/*
 * Tests the runtime's compound-file reader, which opens a storage from a path, opens a root stream
 * by name, and reads, seeks and sizes it. Each test builds an image with write_cfb, often damages
 * it by patching bytes at known offsets, and writes it to a file in a per-test temporary
 * directory. read_stream runs the usual call order: open the storage, open the stream, close the
 * storage, read in chunks, check the size, close the stream. Damaged or truncated input must yield
 * no stream rather than wrong bytes, and null handles must be tolerated.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/ovkbase.h"
#include "tests/support/cfb_writer.h"

namespace {

namespace fs = std::filesystem;
using vx::test::CfbImage;
using vx::test::CfbOptions;
using vx::test::CfbStreamSpec;
using vx::test::write_cfb;

// The i >> 9 term keeps 512-byte blocks distinct: i * 7 repeats every 256 bytes, so without it
// byte 512 would equal byte 0. With it, byte 512 is seed + 3584 + 1, which is seed + 1 mod 256, so
// reading the wrong sector shows up as a mismatch.
std::vector<uint8_t> pattern(size_t size, uint8_t seed) {
  std::vector<uint8_t> data(size);
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 9));
  return data;
}

class Cfb : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the trailing XXXXXX in place, so the string's own buffer is passed; a null
    // result stops the test before dir_ is used.
    std::string p = (fs::temp_directory_path() / "ovk-cfb-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(p.data()), nullptr);
    dir_ = p;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string save(const std::vector<uint8_t>& bytes) {
    // count_ gives each saved image its own name, doc0.ole, doc1.ole and so on, so several images
    // in one test never overwrite each other.
    const std::string p = (dir_ / ("doc" + std::to_string(count_++) + ".ole")).string();
    EXPECT_TRUE(vx::test::write_cfb_file(p, bytes));
    return p;
  }

  // The whole stream read in pieces of `chunk` bytes, or nothing when the storage or the stream
  // does not open.
  std::optional<std::vector<uint8_t>> read_stream(const std::vector<uint8_t>& bytes, const char* name,
                                                  size_t chunk = 1000) {
    OvkStorage* storage = OvkStgOpen(save(bytes).c_str());
    if (storage == nullptr) return std::nullopt;
    OvkStream* stream = OvkStmOpen(storage, name);
    OvkStgClose(storage);  // the stream outlives its storage handle
    if (stream == nullptr) return std::nullopt;
    std::vector<uint8_t> data;
    std::vector<uint8_t> buffer(chunk);
    for (;;) {
      const size_t n = OvkStmRead(stream, buffer.data(), buffer.size());
      // A read of zero bytes ends the loop, so an empty stream returns an empty vector, not
      // nullopt; the "Empty" check relies on this.
      if (n == 0) break;
      data.insert(data.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
    }
    // This catches a reader that returns more or fewer bytes in total than the stream reports as
    // its size.
    EXPECT_EQ(static_cast<int64_t>(data.size()), OvkStmSize(stream));
    OvkStmClose(stream);
    return data;
  }

  fs::path dir_;
  int count_ = 0;
};

// Tests refer to entries 0 to 2 by position, so the order here matters. A stream of 4096 bytes or
// more goes to regular sectors, which is why 4095 is the mini-stream limit.
const std::vector<CfbStreamSpec> kStreams = {
    {"Contents", pattern(10000, 1), ""},       // regular sectors
    {"\x01" "CompObj", pattern(100, 2), ""},   // mini stream
    {"Small", pattern(4095, 3), ""},           // the largest mini-stream size
    {"Empty", {}, ""},
    {"Inner", pattern(50, 4), "Sub"},          // in a sub-storage: not a root stream
};

TEST_F(Cfb, ReadsRootStreamsWithBothSectorSizes) {
  // The two sector sizes are those of compound-file versions 3 and 4.
  for (uint32_t sector_size : {512u, 4096u}) {
    SCOPED_TRACE(sector_size);
    const CfbImage image = write_cfb(kStreams, CfbOptions{.sector_size = sector_size});
    // The chunk sizes cover one byte at a time, an odd size that never lines up with sectors,
    // exactly one large sector, and more than the whole stream in a single call.
    for (size_t chunk : {size_t{1}, size_t{63}, size_t{4096}, size_t{100000}}) {
      EXPECT_EQ(read_stream(image.bytes, "Contents", chunk), kStreams[0].data) << chunk;
      EXPECT_EQ(read_stream(image.bytes, "\x01" "CompObj", chunk), kStreams[1].data) << chunk;
    }
    EXPECT_EQ(read_stream(image.bytes, "Small"), kStreams[2].data);
    EXPECT_EQ(read_stream(image.bytes, "Empty"), std::vector<uint8_t>());
    // Names compare without regard to ASCII case, and only streams of the root storage count.
    EXPECT_EQ(read_stream(image.bytes, "CONTENTS"), kStreams[0].data);
    EXPECT_EQ(read_stream(image.bytes, "contents"), kStreams[0].data);
    // "Sub" names a storage, not a stream, and "Content" is only a prefix of a real name, so
    // neither may match.
    EXPECT_FALSE(read_stream(image.bytes, "Inner"));
    EXPECT_FALSE(read_stream(image.bytes, "Sub"));
    EXPECT_FALSE(read_stream(image.bytes, "Content"));
    EXPECT_FALSE(read_stream(image.bytes, ""));
  }
}

TEST_F(Cfb, FindsEveryStreamOfALargeDirectory) {
  std::vector<CfbStreamSpec> streams;
  // The sizes run from 70 to 5920 bytes. Streams 0 to 26 stay under 4096 bytes and land in the
  // mini stream; streams 27 (4120 bytes) to 39 land in regular sectors.
  for (int i = 0; i < 40; ++i) streams.push_back({"Stream" + std::to_string(i), pattern(70 + i * 150, uint8_t(i)), ""});
  const CfbImage image = write_cfb(streams);
  for (const auto& s : streams) EXPECT_EQ(read_stream(image.bytes, s.name.c_str()), s.data) << s.name;
}

TEST_F(Cfb, SeeksInsideTheStreamOnly) {
  const CfbImage image = write_cfb(kStreams);
  OvkStorage* storage = OvkStgOpen(save(image.bytes).c_str());
  ASSERT_NE(storage, nullptr);
  for (const char* name : {"Contents", "Small"}) {
    SCOPED_TRACE(name);
    OvkStream* stream = OvkStmOpen(storage, name);
    ASSERT_NE(stream, nullptr);
    const std::vector<uint8_t> expected = name[0] == 'C' ? kStreams[0].data : kStreams[2].data;
    const auto size = static_cast<int64_t>(expected.size());
    ASSERT_EQ(OvkStmSize(stream), size);
    uint8_t buf[130];
    // Whence 0, 1 and 2 count from the start, the current position and the end.
    ASSERT_EQ(OvkStmSeek(stream, 500, 0), 0);  // across a sector (or mini sector) boundary
    ASSERT_EQ(OvkStmRead(stream, buf, sizeof(buf)), sizeof(buf));
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + sizeof(buf)), std::vector<uint8_t>(expected.begin() + 500, expected.begin() + 630));
    // After reading 130 bytes from 500 the position is 630, so moving back 30 lands on byte 600.
    ASSERT_EQ(OvkStmSeek(stream, -30, 1), 0);
    ASSERT_EQ(OvkStmRead(stream, buf, 1), 1u);
    EXPECT_EQ(buf[0], expected[600]);
    ASSERT_EQ(OvkStmSeek(stream, -5, 2), 0);
    // Only the 5 bytes left before the end come back, although 130 were asked for.
    EXPECT_EQ(OvkStmRead(stream, buf, sizeof(buf)), 5u);
    EXPECT_EQ(OvkStmRead(stream, buf, sizeof(buf)), 0u);
    // Moving past the end, before the start, overflowing the position either way, and an unknown
    // whence are all refused.
    EXPECT_NE(OvkStmSeek(stream, 1, 2), 0);
    EXPECT_NE(OvkStmSeek(stream, -1, 0), 0);
    EXPECT_NE(OvkStmSeek(stream, INT64_MIN, 1), 0);
    EXPECT_NE(OvkStmSeek(stream, INT64_MAX, 1), 0);
    EXPECT_NE(OvkStmSeek(stream, 0, 3), 0);
    // Seeking exactly to the end is allowed.
    EXPECT_EQ(OvkStmSeek(stream, size, 0), 0);
    OvkStmClose(stream);
  }
  OvkStgClose(storage);
  // Every entry point must accept null handles without crashing.
  EXPECT_EQ(OvkStmOpen(nullptr, "Contents"), nullptr);
  EXPECT_EQ(OvkStmRead(nullptr, nullptr, 1), 0u);
  EXPECT_EQ(OvkStmSize(nullptr), -1);
  OvkStmClose(nullptr);
  OvkStgClose(nullptr);
}

// Enough FAT sectors that the header's 109 entries do not list them all.
TEST_F(Cfb, FollowsTheDifatBeyondTheHeader) {
  // Contents spans sector numbers beyond 109 * 128, whose FAT entries live in FAT sectors that
  // only a DIFAT sector lists.
  const std::vector<CfbStreamSpec> streams = {{"Contents", pattern(7300000, 9), ""}, {"Tiny", pattern(10, 5), ""}};
  // With 512-byte sectors, 7300000 bytes need about 14258 sectors. The header lists 109 FAT
  // sectors covering 109 * 128 = 13952 sectors, so at least 112 FAT sectors are needed.
  const CfbImage image = write_cfb(streams);
  ASSERT_GT(image.fat_sectors.size(), 109u);
  ASSERT_EQ(image.difat_sectors.size(), 1u);
  EXPECT_EQ(read_stream(image.bytes, "Contents", 65536), streams[0].data);
  EXPECT_EQ(read_stream(image.bytes, "Tiny"), streams[1].data);

  // Two DIFAT sectors; a second one that points back to the first is a cycle.
  CfbImage padded = write_cfb({{"Contents", pattern(5000, 1), ""}}, CfbOptions{.min_fat_sectors = 109 + 127 + 5});
  // Requesting 241 FAT sectors gives 109 in the header and 127 in the first DIFAT sector, whose
  // last slot links onward. The remaining 5 therefore need a second DIFAT sector.
  ASSERT_EQ(padded.difat_sectors.size(), 2u);
  EXPECT_EQ(read_stream(padded.bytes, "Contents"), pattern(5000, 1));
  // The copy is taken before the link is damaged, so the second check sees only its own damage.
  CfbImage missing = padded;
  // Bytes 508 to 511 are the next-sector link of a 512-byte DIFAT sector. Here the first DIFAT
  // sector is made to point at itself.
  padded.put_u32(padded.sector_offset(padded.difat_sectors[0]) + 508, padded.difat_sectors[0]);
  EXPECT_FALSE(read_stream(padded.bytes, "Contents"));
  // Header offset 68 holds the first DIFAT sector. Ending the chain there leaves the FAT sectors
  // beyond the header unlisted, although the header still counts them.
  missing.put_u32(68, vx::test::kCfbEndOfChain);
  EXPECT_FALSE(read_stream(missing.bytes, "Contents"));
}

TEST_F(Cfb, BrokenChainsAndSizesFailCleanly) {
  struct Case {
    const char* what;
    const char* stream;
    void (*damage)(CfbImage&);
  };
  // Directory entry offsets: 66 is the object type, 116 the start sector and 120 the size. Header
  // offsets: 30 and 32 are the sector and mini sector shifts, 44 the FAT sector count, 48 the
  // first directory sector and 76 the first FAT sector slot. The root entry's size is the mini
  // stream's length.
  const Case cases[] = {
      {"stream chain loops back", "Contents", [](CfbImage& im) { im.set_fat(im.stream_start[0] + 3, im.stream_start[0]); }},
      {"stream chain points at itself", "Contents", [](CfbImage& im) { im.set_fat(im.stream_start[0], im.stream_start[0]); }},
      {"stream chain leaves the file", "Contents", [](CfbImage& im) { im.set_fat(im.stream_start[0] + 1, 0x00FFFFFF); }},
      {"stream chain ends early", "Contents", [](CfbImage& im) { im.set_fat(im.stream_start[0] + 2, vx::test::kCfbEndOfChain); }},
      {"stream chain runs into free sectors", "Contents", [](CfbImage& im) { im.set_fat(im.stream_start[0] + 2, vx::test::kCfbFree); }},
      {"stream starts outside the file", "Contents", [](CfbImage& im) { im.put_u32(im.entry_offset(im.stream_entry[0]) + 116, 0x7FFFFFF0); }},
      {"stream larger than the file", "Contents", [](CfbImage& im) { im.put_u32(im.entry_offset(im.stream_entry[0]) + 120, 0x7FFFFFF0); }},
      {"mini chain loops", "\x01" "CompObj", [](CfbImage& im) { im.set_minifat(im.stream_start[1], im.stream_start[1]); }},
      {"mini sector beyond the mini stream", "\x01" "CompObj", [](CfbImage& im) { im.set_minifat(im.stream_start[1], 5000); }},
      {"mini stream shorter than its sectors", "\x01" "CompObj", [](CfbImage& im) { im.put_u32(im.entry_offset(0) + 120, 64); }},
      {"mini stream chain loops", "\x01" "CompObj", [](CfbImage& im) { im.set_fat(im.ministream_start, im.ministream_start); }},
      {"mini FAT chain loops", "\x01" "CompObj", [](CfbImage& im) { im.set_fat(im.minifat_start, im.minifat_start); }},
      {"directory chain loops", "Contents", [](CfbImage& im) { im.set_fat(im.directory_start + 1, im.directory_start); }},
      {"directory starts outside the file", "Contents", [](CfbImage& im) { im.put_u32(48, 0x10000); }},
      {"root entry is no root", "Contents", [](CfbImage& im) { im.bytes[im.entry_offset(0) + 66] = 1; }},
      {"FAT sector outside the file", "Contents", [](CfbImage& im) { im.put_u32(76, 0x10000); }},
      {"FAT sector count too large", "Contents", [](CfbImage& im) { im.put_u32(44, 0xFFFFFFFF); }},
      {"no FAT", "Contents", [](CfbImage& im) { im.put_u32(44, 0); }},
      {"bad signature", "Contents", [](CfbImage& im) { im.bytes[0] = 0; }},
      {"bad sector size", "Contents", [](CfbImage& im) { im.bytes[30] = 10; }},
      {"bad mini sector size", "Contents", [](CfbImage& im) { im.bytes[32] = 7; }},
      {"cut in the middle", "Contents", [](CfbImage& im) { im.bytes.resize(im.bytes.size() / 2); }},
      {"cut after the header", "Contents", [](CfbImage& im) { im.bytes.resize(512); }},
      {"cut inside the header", "Contents", [](CfbImage& im) { im.bytes.resize(300); }},
  };
  std::vector<CfbStreamSpec> streams = kStreams;
  for (int i = 0; i < 6; ++i) streams.push_back({"More" + std::to_string(i), pattern(30, 1), ""});  // two directory sectors
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CfbImage image = write_cfb(streams);
    // The undamaged image must read first, so that the later failure can only come from the
    // damage.
    ASSERT_TRUE(read_stream(image.bytes, c.stream).has_value());
    c.damage(image);
    EXPECT_FALSE(read_stream(image.bytes, c.stream).has_value());
  }
}

TEST_F(Cfb, DamageElsewhereLeavesAStreamReadable) {
  // A looping sibling tree is walked once; garbage in the high half of a version 3 size is ignored.
  CfbImage image = write_cfb(kStreams);
  // Offset 72 is an entry's right sibling. Pointing Small's right sibling at Contents closes a
  // loop in the sibling tree.
  image.put_u32(image.entry_offset(image.stream_entry[2]) + 72, image.stream_entry[0]);
  // Offset 124 holds the upper half of the 64-bit size.
  image.put_u32(image.entry_offset(image.stream_entry[0]) + 124, 0xDEADBEEF);
  EXPECT_EQ(read_stream(image.bytes, "Contents"), kStreams[0].data);
  // A name that is absent must still end the lookup despite the loop.
  EXPECT_FALSE(read_stream(image.bytes, "Missing"));
  // A broken mini stream does not hide a stream in regular sectors.
  image.set_fat(image.ministream_start, image.ministream_start);
  EXPECT_EQ(read_stream(image.bytes, "Contents"), kStreams[0].data);
}

TEST_F(Cfb, EveryTruncationIsSafe) {
  const CfbImage image = write_cfb(kStreams);
  // A step of 97 bytes does not divide the sector size, so cut points land at many offsets within
  // sectors and the header, starting from an empty file.
  for (size_t size = 0; size < image.bytes.size(); size += 97) {
    std::vector<uint8_t> cut(image.bytes.begin(), image.bytes.begin() + static_cast<std::ptrdiff_t>(size));
    for (const char* name : {"Contents", "Small"}) {
      const auto data = read_stream(cut, name);
      // Either the whole stream or nothing: bytes missing from the file never read as zeros.
      if (data) {
        EXPECT_EQ(*data, name[0] == 'C' ? kStreams[0].data : kStreams[2].data) << size;
      }
    }
  }
}

TEST_F(Cfb, WhatIsNoCompoundDocumentDoesNotOpen) {
  // The inputs are a null path, an empty path, a directory, a missing file, an empty file, and
  // 4096 zero bytes with no signature.
  EXPECT_EQ(OvkStgOpen(nullptr), nullptr);
  EXPECT_EQ(OvkStgOpen(""), nullptr);
  EXPECT_EQ(OvkStgOpen(dir_.c_str()), nullptr);
  EXPECT_EQ(OvkStgOpen((dir_ / "missing").c_str()), nullptr);
  EXPECT_EQ(OvkStgOpen(save({}).c_str()), nullptr);
  EXPECT_EQ(OvkStgOpen(save(std::vector<uint8_t>(4096, 0)).c_str()), nullptr);
  // A file too large to take into memory is refused before it is read (sparse: costs no disk).
  const std::string huge = save(write_cfb(kStreams).bytes);
  // Resizing to one byte past 2^30 extends the file without writing data.
  fs::resize_file(huge, (uint64_t{1} << 30) + 1);
  EXPECT_EQ(OvkStgOpen(huge.c_str()), nullptr);
}

}  // namespace
