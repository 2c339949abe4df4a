// The 2004-format container on fixtures: the five images, page boundaries, page map quirks and every
// way a damaged file must end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/contract.h"
#include "dwg/container/r2004_container.h"
#include "dwg/sources.h"
#include "tests/support/dwg_container_writer.h"

namespace {

using vx::dwg::load_r2004_sections;
using vx::dwg::MemorySource;
using vx::dwg::SectionImages;
using vx::dwg::SectionIndex;
using vx::test::Bytes;
using vx::test::ContainerSection;
using vx::test::R2004Writer;

const char* const kNames[] = {"AcDb:Header", "AcDb:AuxHeader", "AcDb:Classes", "AcDb:Handles", "AcDb:AcDbObjects"};

Bytes pattern(size_t n, uint8_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * seed + (i >> 8) + seed);
  return b;
}

Bytes bytes_of(const vx::dwg::SectionImage& image) { return Bytes(image.bytes.begin(), image.bytes.end()); }

// A writer holding the five sections with the given sizes (in the order of kNames).
R2004Writer writer_with(const std::vector<size_t>& sizes) {
  R2004Writer w;
  for (size_t i = 0; i < 5; ++i) w.add_section({kNames[i], pattern(sizes[i], static_cast<uint8_t>(3 + 2 * i))});
  return w;
}

int load(const Bytes& file, SectionImages& images) {
  MemorySource source(file.data(), file.size());
  return load_r2004_sections(source, images).code();
}

TEST(LoadR2004Sections, LoadsEverySectionAcrossPageBoundaries) {
  // 0x7400 fits one page; 0x7401 needs a second page that gives 1 byte.
  const std::vector<size_t> sizes = {0x7400, 0x7401, 1, 3 * 0x7400 + 17, 100};
  for (size_t extra : {0u, 2u}) {
    R2004Writer w = writer_with(sizes);
    w.set_extra_page_entries(extra);  // listed pages beyond the section size are ignored
    const Bytes file = w.build();
    SectionImages images;
    ASSERT_EQ(load(file, images), 0);
    for (size_t i = 0; i < 5; ++i)
      EXPECT_EQ(bytes_of(images.images[i]), pattern(sizes[i], static_cast<uint8_t>(3 + 2 * i))) << kNames[i];
  }
}

TEST(LoadR2004Sections, FindsSectionsWhateverTheirNeighboursPageNumbers) {
  // 65 pages for the first section: its last page number, 65, is 0x41, the first byte of every
  // section name, and stands 48 bytes before the next description's name.
  const std::vector<size_t> sizes = {65 * 0x7400, 40, 40, 40, 40};
  const Bytes file = writer_with(sizes).build();
  SectionImages images;
  ASSERT_EQ(load(file, images), 0);
  for (size_t i = 0; i < 5; ++i)
    EXPECT_EQ(bytes_of(images.images[i]), pattern(sizes[i], static_cast<uint8_t>(3 + 2 * i))) << kNames[i];
}

TEST(LoadR2004Sections, NamesAreWholeFieldsOfTheirOwnDescription) {
  // A section called "AcDb:HeaderX" is not "AcDb:Header"; the header then is missing.
  R2004Writer w;
  w.add_section({"AcDb:HeaderX", pattern(40, 1)});
  for (size_t i = 1; i < 5; ++i) w.add_section({kNames[i], pattern(40, 2)});
  SectionImages images;
  EXPECT_EQ(load(w.build(), images), OVK_ERR_INVALID_DRAWING);
}

TEST(LoadR2004Sections, PageMapEntriesWithoutASlotStillMoveTheOffsets) {
  // Numbers 2048 and -5 get no slot but their sizes shift the pages behind them; a negative size
  // moves nothing. The writer leaves a gap of the non-negative sizes before the first real page.
  R2004Writer w = writer_with({40, 40, 40, 40, 40});
  w.add_leading_page_entry(2048, 0x30);
  w.add_leading_page_entry(-5, 0x10);
  w.add_leading_page_entry(7, -0x40);
  const Bytes file = w.build();
  SectionImages images;
  ASSERT_EQ(load(file, images), 0);
  EXPECT_EQ(bytes_of(images[vx::dwg::kSectionObjects]), pattern(40, 11));
}

TEST(LoadR2004Sections, EndsCleanlyOnDamagedFiles) {
  const R2004Writer base = writer_with({64, 64, 64, 64, 64});
  const Bytes good = base.build();
  struct Case {
    const char* what;
    Bytes file;
    int expected;
  };
  std::vector<Case> cases;
  cases.push_back({"fewer than 26 bytes", Bytes(good.begin(), good.begin() + 20), OVK_ERR_CANT_READ});
  {
    R2004Writer w = writer_with({64, 64, 64, 64, 64});
    w.set_security_flags(0x01);
    cases.push_back({"a drawing whose data are encrypted (password)", w.build(), OVK_ERR_CANT_READ});
  }
  {
    R2004Writer w;
    for (size_t i = 0; i < 4; ++i) w.add_section({kNames[i], pattern(64, 1)});
    cases.push_back({"a section missing from the section map", w.build(), OVK_ERR_INVALID_DRAWING});
  }
  cases.push_back({"a file cut before the header block ends", Bytes(good.begin(), good.begin() + 0xF0),
                   OVK_ERR_INVALID_DRAWING});
  cases.push_back({"a file cut inside the page map", Bytes(good.begin(), good.end() - 8), OVK_ERR_INVALID_DRAWING});
  {
    Bytes f = good;
    uint8_t block[0x80];
    std::copy(f.begin() + 0x80, f.begin() + 0x100, block);
    vx::test::r2004_scramble(block);
    block[0x54] = 0xF0;  // page map address far beyond the file
    block[0x57] = 0x7F;
    vx::test::r2004_scramble(block);
    std::copy(block, block + 0x80, f.begin() + 0x80);
    cases.push_back({"a page map address outside the file", f, OVK_ERR_INVALID_DRAWING});
  }
  {
    Bytes f = good;
    uint8_t block[0x80];
    std::copy(f.begin() + 0x80, f.begin() + 0x100, block);
    vx::test::r2004_scramble(block);
    block[0x5C] = 0xFF;  // section map page number 255: no slot
    vx::test::r2004_scramble(block);
    std::copy(block, block + 0x80, f.begin() + 0x80);
    cases.push_back({"a section map page number without a slot", f, OVK_ERR_INVALID_DRAWING});
  }
  {
    Bytes f = good;
    vx::test::put_le32(f, base.page_map_at + 8, 2);  // compressed size below the 3 end bytes
    cases.push_back({"a system page whose compressed size is below 3", f, OVK_ERR_INVALID_DRAWING});
  }
  {
    Bytes f = good;
    vx::test::put_le32(f, base.page_map_at + 8, 0x100000);
    cases.push_back({"a system page longer than the file", f, OVK_ERR_INVALID_DRAWING});
  }
  {
    Bytes f = good;
    vx::test::put_le32(f, base.page_map_at + 4, 0x7FFFFFF0);  // page map claims 2 GB decoded
    cases.push_back({"a system page claiming far more than the file can hold", f, OVK_ERR_INVALID_DRAWING});
  }
  for (const Case& c : cases) {
    SectionImages images;
    EXPECT_EQ(load(c.file, images), c.expected) << c.what;
  }
}

// The section map is compressed as literal runs, so its bytes lie in the file as they are decoded
// (after a 2- or 3-byte run header every 0x1000 bytes); the fixture patches them there.
size_t find_in(const Bytes& file, size_t from, const std::string& text) {
  auto it = std::search(file.begin() + static_cast<ptrdiff_t>(from), file.end(), text.begin(), text.end());
  return it == file.end() ? 0 : static_cast<size_t>(it - file.begin());
}

TEST(LoadR2004Sections, RefusesSectionDescriptionsTheFileCannotBack) {
  const R2004Writer base = writer_with({64, 64, 64, 64, 0x7400 + 8});
  const Bytes good = base.build();
  const size_t name_at = find_in(good, base.section_map_at, "AcDb:AcDbObjects");
  ASSERT_NE(name_at, 0u);
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
  };
  const Case cases[] = {
      {"a section size that the file cannot justify", name_at - 0x20, 0x7FFFFFFF},
      {"a section listing fewer pages than its size needs", name_at - 0x18, 1},
      {"a page number without a slot", name_at + 0x40, 300},
      {"a page number beyond the table", name_at + 0x40, 0x7FFFFFFF},
      {"a page whose data run past the file", name_at + 0x44, 0x01000000},
  };
  for (const Case& c : cases) {
    Bytes f = good;
    vx::test::put_le32(f, c.at, c.value);
    SectionImages images;
    EXPECT_EQ(load(f, images), OVK_ERR_INVALID_DRAWING) << c.what;
  }
}

class FailingSource : public vx::dwg::Source {
 public:
  FailingSource(const Bytes& bytes, int64_t size, size_t readable) : bytes_(bytes), size_(size), readable_(readable) {}
  int64_t size() const override { return size_; }
  size_t read_at(int64_t offset, void* buffer, size_t count) override {
    if (offset < 0 || static_cast<size_t>(offset) >= readable_) return 0;
    const size_t n = std::min(count, readable_ - static_cast<size_t>(offset));
    std::memcpy(buffer, bytes_.data() + offset, n);
    return n;
  }

 private:
  const Bytes& bytes_;
  int64_t size_;
  size_t readable_;
};

TEST(LoadR2004Sections, ReportsAnUnknownLengthAndShortReads) {
  const Bytes good = writer_with({64, 64, 64, 64, 64}).build();
  SectionImages images;
  FailingSource unknown(good, -1, good.size());
  EXPECT_EQ(load_r2004_sections(unknown, images).code(), OVK_ERR_OTHER);
  FailingSource short_read(good, static_cast<int64_t>(good.size()), good.size() / 2);
  EXPECT_EQ(load_r2004_sections(short_read, images).code(), OVK_ERR_CANT_READ);
}

}  // namespace
