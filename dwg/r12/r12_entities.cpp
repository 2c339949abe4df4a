#include "dwg/r12/r12_entities.h"

#include "dwg/r12/r12_bytes.h"
#include "dwg/r12/r12_first_records.h"

namespace vx::dwg::r12 {
namespace {

constexpr size_t kCrcSize = 2;

// Where the extended entity data sits among the optional head fields. The published descriptions
// disagree (after the thickness for most kinds, right after the extra flags for inserts); a record
// with extended data is decoded with the first placement and, when its fields then do not fit its
// length, with the second.
enum class EedPlace { after_thickness, after_extra_flags };

// Kinds whose flat flag means "points without z" rather than "an elevation in the head".
bool flat_drops_z(uint8_t kind) {
  return kind == kLine || kind == kPoint || kind == kLine3d || kind == kFace3d || kind == kDimension;
}

bool read_head(ByteReader& r, const Header& h, EntityHead& head, EedPlace place) {
  r.skip(4);  // kind, flags, length: already known
  head.layer = r.u16();
  head.options = r.u16();
  const uint8_t extra = (head.flags & kHasExtraFlags) ? r.u8() : 0;
  auto eed = [&] {
    if (extra & kExtraHasEed) r.skip(r.u16());
  };
  if (place == EedPlace::after_extra_flags) eed();
  if (head.flags & kHasColor) r.skip(1);
  if (head.flags & kHasLinetype) r.skip(header_linetype_size(h));
  if ((head.flags & kFlat) && !flat_drops_z(head.kind)) head.elevation = r.f64();
  if (head.flags & kHasThickness) r.skip(8);
  if (place == EedPlace::after_thickness) eed();
  if (head.flags & kHasHandle) r.skip(r.u8());
  if (extra & kExtraHasViewport) r.skip(2);
  return r.ok();
}

bool has_eed(std::span<const uint8_t> record, const EntityHead& head) {
  return (head.flags & kHasExtraFlags) && record.size() > kHeadSize && (record[kHeadSize] & kExtraHasEed);
}

// The optional fields that follow a kind's fixed ones, by option bit (R11 descriptions; the
// meaning of bits not listed is unknown).
struct OptionalField {
  uint16_t bit;
  uint8_t size;
};
constexpr OptionalField kTextTail[] = {{0x01, 8}, {0x02, 8}, {0x04, 8}, {0x08, 1},  {0x10, 1},
                                       {0x20, 1}, {0x40, 16}, {0x100, 1}};
constexpr OptionalField kAttributeTail[] = {{0x02, 8},   {0x04, 8},  {0x08, 8},   {0x10, 1}, {0x20, 1},
                                            {0x40, 1},   {0x80, 16}, {0x100, 24}, {0x200, 1}};
constexpr OptionalField kInsertTail[] = {{0x10, 2}, {0x20, 2}, {0x40, 8}, {0x80, 8}, {0x100, 24}};

// Whether the rest of the record is exactly the optional fields its option bits announce.
template <size_t N>
bool tail_fits(const ByteReader& r, uint16_t options, const OptionalField (&fields)[N]) {
  size_t announced = 0;
  for (const OptionalField& f : fields)
    if (options & f.bit) announced += f.size;
  return r.ok() && r.left() == announced;
}

bool tail_fits_kind(const ByteReader& r, const EntityHead& head) {
  switch (head.kind) {
    case kText: return tail_fits(r, head.options, kTextTail);
    case kAttDef:
    case kAttrib: return tail_fits(r, head.options, kAttributeTail);
    case kInsert: return tail_fits(r, head.options, kInsertTail);
    default: return r.ok();
  }
}

// Runs `body` on the fields after the head. With extended data, both placements are tried: the one
// after which the record holds exactly the announced fields wins, else the first that reads.
template <class Fields, class Body>
bool decode(std::span<const uint8_t> record, const Header& h, EntityHead& head, Fields& out, Body body) {
  const size_t tail = h.crc_tail() ? kCrcSize : 0;
  if (record.size() < kHeadSize + tail) return false;
  const std::span<const uint8_t> fields = record.first(record.size() - tail);
  bool found = false;
  Fields first_read{};
  EntityHead first_head;
  for (EedPlace place : {EedPlace::after_thickness, EedPlace::after_extra_flags}) {
    ByteReader r(fields);
    EntityHead attempt = head;
    Fields value{};
    if (read_head(r, h, attempt, place) && body(r, attempt, value) && r.ok()) {
      if (!has_eed(record, head) || tail_fits_kind(r, attempt)) {
        head = attempt;
        out = value;
        return true;
      }
      if (!found) {
        found = true;
        first_read = value;
        first_head = attempt;
      }
    }
    if (!has_eed(record, head)) break;
  }
  if (found) {
    head = first_head;
    out = first_read;
  }
  return found;
}

struct BasePoint {
  double x = 0, y = 0;
};

}  // namespace

size_t header_linetype_size(const Header& h) { return h.version->release == Release::r11 ? 2 : 1; }

bool peek_record(const Header& header, std::span<const uint8_t> from, EntityHead& head) {
  if (header.first_release()) return peek_first_release_record(from, head);
  if (from.size() < 4) return false;
  head = EntityHead{};
  head.kind = from[0] & static_cast<uint8_t>(~kErased);
  head.erased = (from[0] & kErased) != 0;
  head.flags = from[1];
  head.size = static_cast<uint16_t>(from[2] | (from[3] << 8));
  return true;
}

size_t minimum_size(const Header& header, const EntityHead& head) {
  if (header.first_release()) return kFirstReleaseHeadSize;
  if (head.kind == kJump) return kJumpSize;
  return kHeadSize + (header.crc_tail() ? kCrcSize : 0);
}

bool read_text_record(std::span<const uint8_t> record, const Header& h, EntityHead& head, TextFields& out) {
  if (h.first_release()) return read_first_release_text(record, out);
  return decode(record, h, head, out, [](ByteReader& r, const EntityHead& e, TextFields& f) {
    f.x = r.f64();
    f.y = r.f64();
    r.skip(8);  // height
    f.value = r.counted();
    if (e.kind == kAttDef) r.skip(r.u16());  // prompt
    if (e.kind == kAttDef || e.kind == kAttrib) {
      f.tag = r.counted();
      f.attribute_flags = r.u8();
    }
    return r.ok();
  });
}

bool read_insert_record(std::span<const uint8_t> record, const Header& h, EntityHead& head, InsertFields& out) {
  if (h.first_release()) return read_first_release_insert(record, out);
  return decode(record, h, head, out, [](ByteReader& r, const EntityHead& e, InsertFields& f) {
    f.block = r.u16();
    f.x = r.f64();
    f.y = r.f64();
    if (e.options & 0x01) f.scale_x = r.f64();
    if (e.options & 0x02) f.scale_y = r.f64();
    if (e.options & 0x04) f.rotation = r.f64();
    if (e.options & 0x08) r.skip(8);  // z scale
    return r.ok();
  });
}

bool read_block_begin_record(std::span<const uint8_t> record, const Header& h, EntityHead& head, double& base_x,
                        double& base_y) {
  if (h.first_release()) {
    std::string_view name;
    return read_first_release_block_begin(record, name, base_x, base_y);
  }
  BasePoint base;
  const bool ok = decode(record, h, head, base, [](ByteReader& r, const EntityHead&, BasePoint& p) {
    p.x = r.f64();
    p.y = r.f64();
    return r.ok();
  });
  base_x = base.x;
  base_y = base.y;
  return ok;
}

bool read_dimension_record(std::span<const uint8_t> record, const Header& h, EntityHead& head, uint16_t& block) {
  return decode(record, h, head, block, [](ByteReader& r, const EntityHead&, uint16_t& b) {
    b = r.u16();
    return r.ok();
  });
}

bool read_jump_record(std::span<const uint8_t> record, uint32_t& address) {
  ByteReader r(record, 4);
  address = r.u32();
  return r.ok();
}

}  // namespace vx::dwg::r12
