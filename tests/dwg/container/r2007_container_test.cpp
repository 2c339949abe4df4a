// The 2007-format container on fixtures: the three images, stored pages, negative page ids,
// correction factors, and the ways a damaged or protected file must end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/contract.h"
#include "dwg/container/r2007_container.h"
#include "dwg/sources.h"
#include "tests/support/dwg_container_writer.h"

namespace {

using vx::dwg::load_r2007_sections;
using vx::dwg::MemorySource;
using vx::dwg::SectionImages;
using vx::test::Bytes;
using vx::test::R2007Writer;

Bytes pattern(size_t n, uint8_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * seed + (i >> 7) + seed);
  return b;
}

Bytes bytes_of(const vx::dwg::SectionImage& image) { return Bytes(image.bytes.begin(), image.bytes.end()); }

R2007Writer writer_with(size_t classes, size_t handles, size_t objects, size_t page_size = 0x7400) {
  R2007Writer w;
  w.add_section({"AcDb:AppInfo", pattern(50, 1), page_size});
  w.add_section({"AcDb:Classes", pattern(classes, 3), page_size});
  w.add_section({"AcDb:Handles", pattern(handles, 5), page_size});
  w.add_section({"AcDb:AcDbObjects", pattern(objects, 7), page_size});
  return w;
}

int load(const Bytes& file, SectionImages& images) {
  MemorySource source(file.data(), file.size());
  return load_r2007_sections(source, images).code();
}

TEST(LoadR2007Sections, LoadsTheThreeSectionsInEveryPageForm) {
  struct Case {
    const char* what;
    bool raw;
    bool negative_ids;
    uint32_t correction;
    size_t page_size;
  };
  const Case cases[] = {
      {"compressed pages", false, false, 1, 0x7400},
      {"pages stored without compression are copied as they stand", true, false, 1, 0x7400},
      {"negative page ids are filed under the positive id", false, true, 1, 0x7400},
      {"a correction factor enlarges the coded system areas", false, false, 3, 0x7400},
      {"many small pages, the last one shorter than 8 bytes", false, false, 1, 0x400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    R2007Writer w = writer_with(300, 0x7400 + 3, 3 * 0x400 + 5, c.page_size);
    w.set_store_raw(c.raw);
    w.set_negative_ids(c.negative_ids);
    w.set_correction_factor(c.correction);
    SectionImages images;
    ASSERT_EQ(load(w.build(), images), 0);
    EXPECT_EQ(bytes_of(images[vx::dwg::kSectionClasses]), pattern(300, 3));
    EXPECT_EQ(bytes_of(images[vx::dwg::kSectionHandles]), pattern(0x7400 + 3, 5));
    EXPECT_EQ(bytes_of(images[vx::dwg::kSectionObjects]), pattern(3 * 0x400 + 5, 7));
    EXPECT_TRUE(images[vx::dwg::kSectionHeader].bytes.empty());
    EXPECT_TRUE(images[vx::dwg::kSectionAuxHeader].bytes.empty());
  }
}

// Offset in the decoded section map of the first page entry of the named section.
size_t first_page_entry(const Bytes& map, const std::string& name) {
  std::string utf16;
  for (char c : name) utf16 += {c, '\0'};
  utf16 += {'\0', '\0'};
  auto it = std::search(map.begin(), map.end(), utf16.begin(), utf16.end());
  return static_cast<size_t>(it - map.begin()) + utf16.size();
}

TEST(LoadR2007Sections, FindsEachSectionByItsDescriptionWhateverTheBytesBesideItsName) {
  // The description fields before a name (here encryption and encoding, 48 and 16 bytes before
  // it) may hold bytes equal to the name's own; and a section whose name starts with a wanted name
  // is another section. The walk over the descriptions finds the right one in both cases.
  struct Case {
    const char* what;
    bool longer_name_first;
    uint8_t field_byte;
  };
  const Case cases[] = {
      {"description fields equal to the name's first letters", false, 'A'},
      {"description fields equal to the name's second letters", false, 'c'},
      {"a section named with a wanted name and more, listed first", true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    R2007Writer w;
    w.add_section({"AcDb:AppInfo", pattern(50, 1)});
    if (c.longer_name_first) {
      w.add_section({"AcDb:HandlesBackup", pattern(90, 9)});
      w.add_section({"AcDb:AcDbObjectsOld", pattern(80, 11)});
    }
    w.add_section({"AcDb:Classes", pattern(100, 3)});
    w.add_section({"AcDb:Handles", pattern(110, 5)});
    w.add_section({"AcDb:AcDbObjects", pattern(120, 7)});
    w.set_section_map_edit([&c](Bytes& map) {
      for (const char* name : {"AcDb:Handles", "AcDb:AcDbObjects"}) {
        const size_t name_at = first_page_entry(map, name) - 2 * std::strlen(name) - 2;
        map[name_at - 48 + 2] = c.field_byte;  // encryption
        map[name_at - 16] = c.field_byte;      // encoding
      }
    });
    SectionImages images;
    ASSERT_EQ(load(w.build(), images), 0);
    EXPECT_EQ(bytes_of(images[vx::dwg::kSectionClasses]), pattern(100, 3));
    EXPECT_EQ(bytes_of(images[vx::dwg::kSectionHandles]), pattern(110, 5));
    EXPECT_EQ(bytes_of(images[vx::dwg::kSectionObjects]), pattern(120, 7));
  }
}

// Replaces the coded header with one whose decoded fields are patched.
Bytes with_header(const Bytes& file, size_t field, uint64_t value, bool compressed_length = false) {
  Bytes data(717, 0);
  EXPECT_TRUE(vx::dwg::rs_deinterleave(file.data() + 0x80, 0x400, data.data(), 3, 717, 239));
  if (compressed_length) {
    vx::test::put_le64(data, 0x18, value);
  } else {
    // The header is one literal run: 0x0F, the extra count, then 0x110 bytes in literal order.
    Bytes header(0x110, 0);
    EXPECT_EQ(vx::dwg::decompress_r2007(data.data() + 0x20, 0x112, header.data(), header.size()), 0x110u);
    vx::test::put_le64(header, field, value);
    const Bytes comp = vx::test::lz2007_literals(header);
    std::copy(comp.begin(), comp.end(), data.begin() + 0x20);
  }
  Bytes out = file;
  const Bytes coded = vx::test::rs_interleave(data, 3, 239);
  std::copy(coded.begin(), coded.end(), out.begin() + 0x80);
  return out;
}

TEST(LoadR2007Sections, EndsCleanlyOnDamagedOrProtectedFiles) {
  const R2007Writer base = writer_with(100, 100, 100);
  const Bytes good = base.build();
  struct Case {
    const char* what;
    Bytes file;
    int expected;
  };
  std::vector<Case> cases;
  {
    R2007Writer w = writer_with(100, 100, 100);
    w.set_security_flags(0x02);
    cases.push_back({"a protected drawing (byte 0x18 not 0)", w.build(), OVK_ERR_CANT_READ});
  }
  cases.push_back({"a file of 0x18 bytes", Bytes(good.begin(), good.begin() + 0x18), OVK_ERR_CANT_READ});
  cases.push_back({"a file cut inside the coded header", Bytes(good.begin(), good.begin() + 0x300),
                   OVK_ERR_INVALID_DRAWING});
  cases.push_back({"a header whose compressed length is 0", with_header(good, 0, 0, true), OVK_ERR_INVALID_DRAWING});
  cases.push_back({"a header whose compressed length is negative", with_header(good, 0, 0xFFFFFFF0u, true),
                   OVK_ERR_INVALID_DRAWING});
  cases.push_back({"a header whose compressed length passes its data", with_header(good, 0, 700, true),
                   OVK_ERR_INVALID_DRAWING});
  cases.push_back({"a section map page id missing from the page map", with_header(good, 0xC0, 999),
                   OVK_ERR_INVALID_DRAWING});
  cases.push_back({"a page map outside the file", with_header(good, 0x38, 0x7FFF0000), OVK_ERR_INVALID_DRAWING});
  cases.push_back({"a page map coded area larger than the file", with_header(good, 0x18, 0x10000),
                   OVK_ERR_INVALID_DRAWING});
  cases.push_back({"a page map claiming far more than the file can hold", with_header(good, 0x58, 0x7FFFFFFF),
                   OVK_ERR_INVALID_DRAWING});
  // Only the parity bytes of the last codeword may be missing; data bytes may not.
  cases.push_back({"a file cut inside the page map's data bytes",
                   Bytes(good.begin(), good.begin() + static_cast<ptrdiff_t>(base.page_map_at + 10)),
                   OVK_ERR_INVALID_DRAWING});
  {
    R2007Writer w;
    w.add_section({"AcDb:Classes", pattern(10, 1)});
    w.add_section({"AcDb:AcDbObjects", pattern(10, 1)});
    cases.push_back({"a section missing from the section map", w.build(), OVK_ERR_INVALID_DRAWING});
  }
  for (const Case& c : cases) {
    SectionImages images;
    EXPECT_EQ(load(c.file, images), c.expected) << c.what;
  }
}

TEST(LoadR2007Sections, RefusesSectionDescriptionsTheFileCannotBack) {
  struct Case {
    const char* what;
    size_t field;  // from the first page entry of the objects section; SIZE_MAX: the page count
    uint64_t value;
  };
  const Case cases[] = {
      {"a page id missing from the page map", 16, 999},
      {"a page id beyond 32 bits", 16, uint64_t{1} << 40},
      {"a page claiming more than a page can hold", 24, 0x100000},
      {"more pages than the map holds", SIZE_MAX, 1000},
  };
  for (const Case& c : cases) {
    R2007Writer w = writer_with(100, 100, 100);
    w.set_section_map_edit([&c](Bytes& map) {
      const size_t entry = first_page_entry(map, "AcDb:AcDbObjects");
      if (c.field == SIZE_MAX) {
        vx::test::put_le64(map, entry - 2 - 32 - 8, c.value);
      } else {
        vx::test::put_le64(map, entry + c.field, c.value);
      }
    });
    SectionImages images;
    EXPECT_EQ(load(w.build(), images), OVK_ERR_INVALID_DRAWING) << c.what;
  }
  // A page whose coded bytes run past the end of the file: the objects page is pointed at the last
  // page of the file (the page map, id 6) with a compressed size far beyond it.
  R2007Writer w = writer_with(100, 100, 100);
  w.set_section_map_edit([](Bytes& map) {
    const size_t entry = first_page_entry(map, "AcDb:AcDbObjects");
    vx::test::put_le64(map, entry + 16, 6);
    vx::test::put_le64(map, entry + 24, 0x5000);
    vx::test::put_le64(map, entry + 32, 0x5000);
  });
  SectionImages images;
  EXPECT_EQ(load(w.build(), images), OVK_ERR_INVALID_DRAWING);
}

// Fills a block of memory with non-zero bytes and frees it, for the next allocation of that size.
TEST(LoadR2007Sections, APageThatDecodesShortIsDamage) {
  // The objects page claims 16 bytes more than its data decode to: the drawing is damaged and says
  // so, instead of giving an image whose end is zeros.
  R2007Writer w = writer_with(100, 100, 200);
  w.set_section_map_edit([](Bytes& map) {
    const size_t entry = first_page_entry(map, "AcDb:AcDbObjects");
    vx::test::put_le64(map, entry + 24, 200 + 16);
  });
  SectionImages images;
  EXPECT_EQ(load(w.build(), images), OVK_ERR_INVALID_DRAWING);
}

}  // namespace
