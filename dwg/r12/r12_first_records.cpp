#include "dwg/r12/r12_first_records.h"

#include <iterator>

#include "common/contract.h"
#include "dwg/r12/r12_bytes.h"

namespace vx::dwg::r12 {
namespace {

// The fields of one kind after the head: fixed bytes, then (for some kinds) a string of a 16-bit
// count and that many bytes, then more fixed bytes.
struct FirstReleaseLayout {
  bool known;      // a kind of these releases
  uint8_t before;  // bytes before the string, or all fixed bytes of a kind without one
  bool counted;    // a counted string follows
  uint8_t after;   // bytes after the string
};

// Indexed by kind.
constexpr FirstReleaseLayout kLayouts[] = {
    {false, 0, false, 0},
    {true, 32, false, 0},  // 1 line: two points
    {true, 16, false, 0},  // 2 point
    {true, 24, false, 0},  // 3 circle: centre, radius
    {true, 34, false, 0},  // 4 shape: point, height, rotation, shape number
    {true, 0, false, 0},   // 5 repeat begin
    {true, 20, false, 0},  // 6 repeat end: columns, rows, their distances
    {true, 32, true, 0},   // 7 text: point, height, rotation, then the text
    {true, 40, false, 0},  // 8 arc: centre, radius, two angles
    {true, 64, false, 0},  // 9 trace: four corners
    {true, 0, true, 0},    // 10 load: a shape file name
    {true, 64, false, 0},  // 11 solid: four corners
    {true, 0, true, 16},   // 12 block begin: the name, then the base point
    {true, 0, false, 0},   // 13 block end
    {true, 0, true, 40},   // 14 insert: the block's name, point, scales, rotation
};
constexpr int kKinds = static_cast<int>(std::size(kLayouts));

}  // namespace

bool peek_first_release_record(std::span<const uint8_t> from, EntityHead& head) {
  if (from.size() < kFirstReleaseHeadSize) return false;
  head = EntityHead{};
  const int kind = static_cast<int8_t>(from[0]);
  head.erased = kind < 0;
  const int positive = kind < 0 ? -kind : kind;
  if (positive >= kKinds || !kLayouts[positive].known) return false;
  head.kind = static_cast<uint8_t>(positive);
  head.flags = from[1];
  head.layer = from[2];
  const FirstReleaseLayout& l = kLayouts[positive];
  size_t size = kFirstReleaseHeadSize + l.before + l.after;
  if (l.counted) {
    ByteReader r(from, kFirstReleaseHeadSize + l.before);
    const uint16_t count = r.u16();
    if (!r.ok()) return false;
    size += 2 + size_t{count};
  }
  if (size > UINT16_MAX) return false;
  head.size = static_cast<uint16_t>(size);
  return true;
}

bool read_first_release_text(std::span<const uint8_t> record, TextFields& out) {
  ByteReader r(record, kFirstReleaseHeadSize);
  out = TextFields{};
  out.x = r.f64();
  out.y = r.f64();
  r.skip(16);  // height, rotation
  out.value = r.counted();
  return r.ok();
}

bool read_first_release_insert(std::span<const uint8_t> record, InsertFields& out) {
  ByteReader r(record, kFirstReleaseHeadSize);
  out = InsertFields{};
  out.block_name = r.counted();
  out.x = r.f64();
  out.y = r.f64();
  out.scale_x = r.f64();
  out.scale_y = r.f64();
  out.rotation = r.f64();
  return r.ok();
}

bool read_first_release_block_begin(std::span<const uint8_t> record, std::string_view& name, double& base_x,
                                    double& base_y) {
  ByteReader r(record, kFirstReleaseHeadSize);
  name = r.counted();
  base_x = r.f64();
  base_y = r.f64();
  return r.ok();
}

Status list_first_release_blocks(std::span<const uint8_t> file, const Header& header, std::vector<TableEntry>& out) {
  out.clear();
  const size_t start = header.blocks.start;
  const size_t end = start + header.blocks.size;  // the header reader checked it against the file
  // Block numbers are 16 bits wide and the last one means "no block"; further definitions are not placed.
  constexpr size_t kMostBlocks = UINT16_MAX;
  for (size_t pos = start; pos < end;) {
    EntityHead head;
    if (!peek_first_release_record(file.subspan(pos, end - pos), head) || head.size > end - pos)
      return OVK_ERR_INVALID_DRAWING;
    // A definition is addressed by 24 bits into the run, as block-section addresses are.
    const bool addressable = pos - start <= kAddressMask;
    if (head.kind == kBlockBegin && !head.erased && out.size() < kMostBlocks && addressable) {
      TableEntry e;
      double x = 0, y = 0;
      if (read_first_release_block_begin(file.subspan(pos, head.size), e.name, x, y)) {
        e.address = static_cast<uint32_t>(pos - start);
        out.push_back(e);
      }
    }
    pos += head.size;
  }
  return OVK_OK;
}

}  // namespace vx::dwg::r12
