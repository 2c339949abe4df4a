#include "dwg/r12/r12_header.h"

#include <cstring>

#include "common/contract.h"
#include "dwg/r12/r12_bytes.h"

namespace vx::dwg::r12 {
namespace {

// "AC1.50" (R2.05) already has the layout of R2.10 to R2.6. "AC1.2" is five characters and a zero.
constexpr VersionInfo kVersions[] = {
    {std::string_view("AC1.2\0", 6), Release::r1x, false, 0x1D8}, {"AC1.40", Release::r1x, false, 0x202},
    {"AC1.50", Release::r2x, false, 0}, {"AC2.10", Release::r2x, false, 0}, {"AC2.21", Release::r2x, false, 0},
    {"AC2.22", Release::r2x, false, 0}, {"AC1001", Release::r2x, true, 0},  {"AC1002", Release::r2x, true, 0},
    {"AC1003", Release::r2x, true, 0},  {"AC1004", Release::r9, true, 0},   {"AC1006", Release::r10, true, 0},
    {"AC1009", Release::r11, true, 0},
};

// Fixed offsets of the header.
constexpr size_t kHeaderVarCount = 0x11;     // u16, number of header variables
constexpr size_t kSectionPointers = 0x14;    // entities start/end, blocks start/size, extra start/size
constexpr size_t kFirstTables = 0x2C;        // five descriptors of 10 bytes: blocks to views
constexpr size_t kHeaderVariables = 0x5E;    // the header variables start here
constexpr size_t kDates = 0x31F;             // six u32: TDCREATE, TDUPDATE, TDINDWG (day, ms)
constexpr size_t kUcsTableAt = 0x3EF;        // R10 on
constexpr size_t kCodePageAt = 0x3F9;        // R11 on, u16 index of the code page table
constexpr size_t kViewportTableAt = 0x500;   // R10 on
constexpr size_t kAppIdTableAt = 0x512;      // R11, and R10 drawings with 160 header variables
constexpr size_t kDimStyleTableAt = 0x522;   // R11 on
constexpr size_t kViewportEntityTableAt = 0x69F;  // R11 on
constexpr uint16_t kR10VarsWithAppIds = 160;
// The first releases: u32, the end of the entity records (the file's length as written).
constexpr size_t kFirstReleaseEntitiesEnd = 0x24;

constexpr Status kDamaged{OVK_ERR_INVALID_DRAWING};

// The header variables end where the entities begin; a field past that point is not there.
bool in_header(const Header& h, size_t offset, size_t length) {
  return offset + length <= h.entities.start;
}

TableDescriptor read_descriptor(std::span<const uint8_t> file, size_t offset) {
  ByteReader r(file, offset);
  TableDescriptor d;
  d.item_size = r.u16();
  d.count = r.u16();
  r.skip(2);  // flags of the table itself
  d.start = r.u32();
  d.present = r.ok();
  return d;
}

bool section_fits(const Section& s, size_t file_size) {
  return s.size == 0 || (s.start <= file_size && s.size <= file_size - s.start);
}

// The first releases: the header variables, then the entity records up to the end the header names.
// A file may be longer than that end (padding of old transfers), never shorter.
Status read_first_release_header(std::span<const uint8_t> file, Header& h) {
  const size_t start = h.version->header_end;
  if (file.size() < start) return kDamaged;
  const uint32_t end = ByteReader(file, kFirstReleaseEntitiesEnd).u32();
  if (end < start || end > file.size()) return kDamaged;
  h.entities = {static_cast<uint32_t>(start), static_cast<uint32_t>(end - start)};
  h.blocks = h.entities;
  return OVK_OK;
}

}  // namespace

const VersionInfo* find_version(std::span<const uint8_t> first_bytes) {
  if (first_bytes.size() < 6) return nullptr;
  for (const VersionInfo& v : kVersions)
    if (std::memcmp(first_bytes.data(), v.text.data(), 6) == 0) return &v;
  return nullptr;
}

Status read_header(std::span<const uint8_t> file, Header& h) {
  h = Header{};
  h.version = find_version(file);
  if (!h.version) return OVK_ERR_UNSUPPORTED_VERSION;
  if (h.version->release == Release::r1x) return read_first_release_header(file, h);
  if (file.size() < kHeaderVariables) return kDamaged;

  ByteReader r(file, kSectionPointers);
  const uint32_t entities_start = r.u32();
  const uint32_t entities_end = r.u32();
  h.blocks.start = r.u32();
  h.blocks.size = r.u32() & kAddressMask;
  h.extra.start = r.u32();
  h.extra.size = r.u32() & kAddressMask;
  if (entities_end < entities_start || entities_start < kHeaderVariables) return kDamaged;
  h.entities = {entities_start, entities_end - entities_start};
  if (!section_fits(h.entities, file.size()) || h.entities.start > file.size() || !section_fits(h.blocks, file.size()) ||
      !section_fits(h.extra, file.size()))
    return kDamaged;

  for (int i = 0; i < 5; ++i) h.tables[i] = read_descriptor(file, kFirstTables + 10 * static_cast<size_t>(i));

  const Release rel = h.version->release;
  auto optional_table = [&](TableKind kind, size_t at) {
    if (in_header(h, at, 10)) h.tables[kind] = read_descriptor(file, at);
  };
  if (rel == Release::r10 || rel == Release::r11) {
    optional_table(kUcsTable, kUcsTableAt);
    optional_table(kViewportTable, kViewportTableAt);
  }
  const uint16_t var_count = ByteReader(file, kHeaderVarCount).u16();
  if (rel == Release::r11 || (rel == Release::r10 && var_count >= kR10VarsWithAppIds))
    optional_table(kAppIdTable, kAppIdTableAt);
  if (rel == Release::r11) {
    optional_table(kDimStyleTable, kDimStyleTableAt);
    optional_table(kViewportEntityTable, kViewportEntityTableAt);
    if (in_header(h, kCodePageAt, 2)) h.code_page = ByteReader(file, kCodePageAt).u16();
  }
  if (h.version->has_dates && in_header(h, kDates, 24)) {
    ByteReader d(file, kDates);
    for (uint32_t& v : h.dates) v = d.u32();
    h.has_dates = d.ok();
  }
  return OVK_OK;
}

}  // namespace vx::dwg::r12
