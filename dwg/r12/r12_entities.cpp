#include "dwg/r12/r12_entities.h"

#include "dwg/r12/r12_bytes.h"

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

// Runs `body` on the fields after the head; tries the second placement of extended data when the
// first does not fit.
template <class Body>
bool decode(std::span<const uint8_t> record, const Header& h, EntityHead& head, Body body) {
  const size_t tail = h.crc_tail() ? kCrcSize : 0;
  if (record.size() < kHeadSize + tail) return false;
  const std::span<const uint8_t> fields = record.first(record.size() - tail);
  for (EedPlace place : {EedPlace::after_thickness, EedPlace::after_extra_flags}) {
    ByteReader r(fields);
    if (read_head(r, h, head, place) && body(r) && r.ok()) return true;
    if (!has_eed(record, head)) break;
  }
  return false;
}

}  // namespace

size_t header_linetype_size(const Header& h) { return h.version->release == Release::r11 ? 2 : 1; }

bool peek_record(std::span<const uint8_t> from, EntityHead& head) {
  if (from.size() < 4) return false;
  head = EntityHead{};
  head.kind = from[0] & static_cast<uint8_t>(~kErased);
  head.erased = (from[0] & kErased) != 0;
  head.flags = from[1];
  head.size = static_cast<uint16_t>(from[2] | (from[3] << 8));
  return true;
}

size_t minimum_size(const Header& header, const EntityHead& head) {
  if (head.kind == kJump) return kJumpSize;
  return kHeadSize + (header.crc_tail() ? kCrcSize : 0);
}

bool decode_text(std::span<const uint8_t> record, const Header& h, EntityHead& head, TextFields& out) {
  return decode(record, h, head, [&](ByteReader& r) {
    out = TextFields{};
    out.x = r.f64();
    out.y = r.f64();
    r.skip(8);  // height
    out.value = r.counted();
    if (head.kind == kAttDef) r.skip(r.u16());  // prompt
    if (head.kind == kAttDef || head.kind == kAttrib) {
      out.tag = r.counted();
      out.attribute_flags = r.u8();
    }
    return r.ok();
  });
}

bool decode_insert(std::span<const uint8_t> record, const Header& h, EntityHead& head, InsertFields& out) {
  return decode(record, h, head, [&](ByteReader& r) {
    out = InsertFields{};
    out.block = r.u16();
    out.x = r.f64();
    out.y = r.f64();
    if (head.options & 0x01) out.scale_x = r.f64();
    if (head.options & 0x02) out.scale_y = r.f64();
    if (head.options & 0x04) out.rotation = r.f64();
    return r.ok();
  });
}

bool decode_block_begin(std::span<const uint8_t> record, const Header& h, EntityHead& head, double& base_x,
                        double& base_y) {
  return decode(record, h, head, [&](ByteReader& r) {
    base_x = r.f64();
    base_y = r.f64();
    return r.ok();
  });
}

bool decode_dimension(std::span<const uint8_t> record, const Header& h, EntityHead& head, uint16_t& block) {
  return decode(record, h, head, [&](ByteReader& r) {
    block = r.u16();
    return r.ok();
  });
}

bool decode_jump(std::span<const uint8_t> record, uint32_t& address) {
  ByteReader r(record, 4);
  address = r.u32();
  return r.ok();
}

}  // namespace vx::dwg::r12
