// The object map: handle and location offsets in their one-byte and modular forms, sections that
// start again from zero, and the bounds and loop guard.
#include <gtest/gtest.h>

#include "dwg/objects/object_reader.h"
#include "tests/support/dwg_writer.h"

namespace {

struct MapRun {
  int rc;
  std::vector<vx::dwg::MapEntry> entries;
};

MapRun run_map(const std::vector<std::vector<uint8_t>>& sections, uint64_t limit, uint32_t flags = 0) {
  std::vector<uint8_t> image;
  for (const auto& pairs : sections) {
    size_t size = pairs.size() + 2;
    image.push_back(static_cast<uint8_t>(size >> 8));
    image.push_back(static_cast<uint8_t>(size));
    image.insert(image.end(), pairs.begin(), pairs.end());
    image.push_back(0);
    image.push_back(0);
  }
  image.insert(image.end(), {0, 2, 0, 0});
  static const vx::dwg::DwgVariant variant{"OvkDwg24", vx::dwg::kOvkDwg15 | vx::dwg::kOvkDwg24, "dwg2007", true};
  vx::dwg::DwgContext ctx;
  ctx.variant = &variant;
  ctx.set_format(vx::dwg::version_row(static_cast<vx::dwg::DwgVersion>(21)));
  ctx.flags = flags;
  MapRun r;
  r.rc = vx::dwg::read_object_map(ctx, {image.data(), image.size()}, limit).code();
  r.entries.assign(ctx.map.begin(), ctx.map.end());
  return r;
}

TEST(ObjectMap, OffsetsInTheirForms) {
  // Handle +1 at 1000; handle gap 200 (two-byte UMC 0xC8 0x01) and location -1 as the byte 0x41;
  // a gap of 8321 handles takes bit 0x40 of its last byte as a value bit.
  std::vector<uint8_t> pairs = {0x01};
  vx::test::put_mc(pairs, 1000);
  pairs.insert(pairs.end(), {0xC8, 0x01, 0x41});
  pairs.insert(pairs.end(), {0x81, 0x41, 0x05});
  MapRun r = run_map({pairs}, 5000);
  ASSERT_EQ(r.rc, 0);
  ASSERT_EQ(r.entries.size(), 3u);
  EXPECT_EQ(r.entries[0].handle, 1u);
  EXPECT_EQ(r.entries[0].offset, 1000u);
  EXPECT_EQ(r.entries[1].handle, 201u);
  EXPECT_EQ(r.entries[1].offset, 999u);
  EXPECT_EQ(r.entries[2].handle, 201u + 8321u);
  EXPECT_EQ(r.entries[2].offset, 1004u);
}

TEST(ObjectMap, EachSectionStartsFromZero) {
  MapRun r = run_map({{0x05, 0x10}, {0x07, 0x20}}, 100);
  ASSERT_EQ(r.rc, 0);
  ASSERT_EQ(r.entries.size(), 2u);
  EXPECT_EQ(r.entries[1].handle, 7u);
  EXPECT_EQ(r.entries[1].offset, 0x20u);
}

TEST(ObjectMap, FirstSectionOfSizeTwoEndsTheMap) {
  MapRun r = run_map({}, 100);
  EXPECT_EQ(r.rc, 0);
  EXPECT_TRUE(r.entries.empty());
}

TEST(ObjectMap, OffsetsOutsideTheObjectsFail) {
  EXPECT_EQ(run_map({{0x05, 0x3F}}, 10).rc, OVK_ERR_INVALID_DRAWING);
  EXPECT_EQ(run_map({{0x05, 0x7F}}, 10).rc, OVK_ERR_INVALID_DRAWING);  // negative
}

TEST(ObjectMap, LoopGuardStopsLongSections) {
  std::vector<uint8_t> pairs;
  for (int i = 0; i < 0x1FFFF + 1; ++i) pairs.insert(pairs.end(), {0x01, 0x00});
  // One section cannot hold that many pairs (16-bit size), so the pairs are spread over sections.
  std::vector<std::vector<uint8_t>> sections;
  for (size_t at = 0; at < pairs.size(); at += 2000)
    sections.emplace_back(pairs.begin() + at, pairs.begin() + std::min(pairs.size(), at + 2000));
  EXPECT_EQ(run_map(sections, 100).rc, 0);
  EXPECT_EQ(run_map(sections, 100, OVK_FLAG_LOOP_GUARD).rc, 0);  // 131072 pairs but few per section
  std::vector<std::vector<uint8_t>> many(0x1FFFF + 1, std::vector<uint8_t>{0x01, 0x00});
  EXPECT_EQ(run_map(many, 100, OVK_FLAG_LOOP_GUARD).rc, OVK_ERR_MAX_LOOP);
}

}  // namespace
