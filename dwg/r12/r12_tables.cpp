/*
 * Reads one symbol table of a pre-R13 drawing into TableEntry values whose names are views into
 * the file. Entries are fixed-size records at the start, size and count the header gives, read in
 * order: flag byte, name, R11 use count, then a block's address or a layer's colour. The first
 * releases store no tables: only the block kind yields entries, gathered from the entity run.
 */
#include "dwg/r12/r12_tables.h"

#include <cstring>

#include "common/contract.h"
#include "dwg/r12/r12_bytes.h"
#include "dwg/r12/r12_first_records.h"

namespace vx::dwg::r12 {
namespace {

constexpr size_t kNameField = 32;
// The flag byte and the name field.
constexpr size_t kNamedEntry = 1 + kNameField;

// Bytes an entry needs for the fields read from it.
size_t needed(TableKind kind, bool use_count) {
  // An R11 block entry needs 1 + 32 + 2 + 4 = 39 bytes, an R12 layer entry 1 + 32 + 2 = 35; other
  // kinds read only 33.
  const size_t head = kNamedEntry + (use_count ? 2 : 0);
  if (kind == kBlockTable) return head + 4;
  if (kind == kLayerTable) return head + 2;
  return kNamedEntry;
}

}  // namespace

Status read_table(std::span<const uint8_t> file, const Header& header, TableKind kind, std::vector<TableEntry>& out) {
  out.clear();
  if (header.first_release()) return kind == kBlockTable ? list_first_release_blocks(file, header, out) : Status{OVK_OK};
  const TableDescriptor& d = header.tables[kind];
  if (!d.present || d.count == 0) return OVK_OK;
  const bool use_count = header.version->release == Release::r11;
  if (d.item_size < needed(kind, use_count)) return OVK_ERR_INVALID_DRAWING;
  const uint64_t length = static_cast<uint64_t>(d.item_size) * d.count;
  // The product is taken in 64 bits and compared with the bytes left after the start, so no
  // addition can overflow.
  if (d.start > file.size() || length > file.size() - d.start) return OVK_ERR_INVALID_DRAWING;

  out.reserve(d.count);
  for (size_t i = 0; i < d.count; ++i) {
    ByteReader r(file.subspan(d.start + i * d.item_size, d.item_size));
    TableEntry e;
    e.flags = r.u8();
    const std::string_view field = r.bytes(kNameField);
    // The name ends at the first zero, or after all 32 bytes when the field has none.
    e.name = field.substr(0, strnlen(field.data(), field.size()));
    if (use_count) r.skip(2);
    if (kind == kBlockTable) e.address = r.u32();
    if (kind == kLayerTable) e.color = static_cast<int16_t>(r.u16());
    out.push_back(e);
  }
  return OVK_OK;
}

}  // namespace vx::dwg::r12
