/*
 * Reads an XRECORD's data bytes out of its object and walks them as groups, handing texts and
 * reals to the caller's XrecordGroups and passing over integers, handles and chunks. read_xrecord
 * checks the type and format, reads the object head and the data byte count, and copies the bytes.
 * A GroupReader then walks them, with xrecord_group_value choosing each value's form from its code
 * and number_size giving the width of skipped numbers. Each group is checked with has() before it
 * is consumed, and a short group or a code of unknown form ends the walk with false.
 */
#include "dwg/objects/xrecord_decoder.h"

#include <bit>
#include <cstring>
#include <vector>

#include "dwg/objects/object_types.h"

namespace vx::dwg {

namespace {

bool in(int code, int lo, int hi) { return code >= lo && code <= hi; }

// The data bytes and a position in them; every read is checked against their end.
class GroupReader {
 public:
  explicit GroupReader(const std::vector<uint8_t>& data) : data_(data) {}
  bool at_end() const { return at_ == data_.size(); }
  // The subtraction holds only while at_ never passes the end, so every caller checks has(n)
  // before reading or skipping n bytes.
  bool has(size_t n) const { return data_.size() - at_ >= n; }
  uint64_t little_endian(size_t n) {
    uint64_t v = 0;
    // Bytes 0x34 0x12 read with n = 2 give 0x1234.
    for (size_t i = 0; i < n; ++i) v |= static_cast<uint64_t>(data_[at_ + i]) << (8 * i);
    at_ += n;
    return v;
  }
  double real() { return std::bit_cast<double>(little_endian(8)); }
  std::string_view bytes(size_t n) {
    const std::string_view v(reinterpret_cast<const char*>(data_.data()) + at_, n);
    at_ += n;
    return v;
  }
  void skip(size_t n) { at_ += n; }

 private:
  const std::vector<uint8_t>& data_;
  size_t at_ = 0;
};

size_t number_size(GroupValue v) {
  switch (v) {
    case GroupValue::kInt8: return 1;
    case GroupValue::kInt16: return 2;
    case GroupValue::kInt32: return 4;
    case GroupValue::kInt64: case GroupValue::kHandle: case GroupValue::kReal: return 8;
    case GroupValue::kPoint: return 24;
    // Texts and chunks carry their own lengths and are measured where they are read, so they get
    // no fixed size here.
    default: return 0;
  }
}

}  // namespace

// The ranges are tried in order: 105 gives a text, 330 a handle, and a code in no range, such as
// 1004, gives kUnknown.
GroupValue xrecord_group_value(int code) {
  if (in(code, 0, 9) || in(code, 100, 102) || code == 105 || in(code, 300, 309) || in(code, 410, 419) ||
      in(code, 430, 439) || in(code, 470, 479) || code == 999)
    return GroupValue::kText;
  if (in(code, 10, 18) || in(code, 210, 219)) return GroupValue::kPoint;
  if (in(code, 38, 59) || in(code, 140, 149) || in(code, 460, 469)) return GroupValue::kReal;
  if (in(code, 60, 79) || in(code, 170, 179) || in(code, 270, 279) || in(code, 370, 389) || in(code, 400, 409))
    return GroupValue::kInt16;
  if (in(code, 90, 99) || in(code, 420, 429) || in(code, 440, 459)) return GroupValue::kInt32;
  if (in(code, 160, 169)) return GroupValue::kInt64;
  if (in(code, 280, 299)) return GroupValue::kInt8;
  if (in(code, 310, 319)) return GroupValue::kChunk;
  if (in(code, 320, 369) || in(code, 390, 399) || in(code, 480, 481)) return GroupValue::kHandle;
  return GroupValue::kUnknown;
}

bool read_xrecord(DwgContext& ctx, FramedObject& o, XrecordGroups& groups) {
  // Accepts the XRECORD type or a class registered as one, and only from the 2000 format on.
  if ((o.type != kTypeXrecord && !ctx.classes.is_xrecord(o.type)) || ctx.version < DwgVersion::kR2000) return false;
  const ObjectPrefix prefix = read_object_head(ctx, o);
  if (!prefix.complete || prefix.damaged) return false;
  BitCursor& c = ctx.cursor;
  FieldValues f;
  if (read_fields(c, kXrecordLayout, ctx.version, f, nullptr).failed()) return false;
  const uint64_t count = f.whole[kSlotDataBytes];
  const uint64_t left = o.size > c.consumed() ? o.size - c.consumed() : 0;
  // A count beyond the bytes left in the object is refused before anything is allocated.
  if (count > left) return false;
  std::vector<uint8_t> data(static_cast<size_t>(count));
  for (uint8_t& b : data) b = c.read_rc();
  if (read_past(c, o)) return false;

  // Texts: a 16-bit length, then up to the 2004 format a code-page byte and that many bytes, from
  // 2007 on that many UTF-16LE characters.
  const bool utf16 = ctx.utf16();
  GroupReader r(data);
  while (!r.at_end()) {
    if (!r.has(2)) return false;
    // The code is read as signed, so 0xFFFF becomes -1, which has no known form.
    const int code = static_cast<int16_t>(r.little_endian(2));
    const GroupValue value = xrecord_group_value(code);
    switch (value) {
      case GroupValue::kText: {
        // Up to 2004 a text needs at least its length and the code-page byte, and from 2007 just
        // its length.
        if (!r.has(utf16 ? 2 : 3)) return false;
        const size_t length = r.little_endian(2);
        if (!utf16) r.skip(1);
        // A UTF-16 length of 5 takes 10 bytes.
        const size_t bytes = utf16 ? 2 * length : length;
        if (!r.has(bytes)) return false;
        // The view points into `data`, so it is valid only during the call.
        groups.text(code, r.bytes(bytes));
        break;
      }
      case GroupValue::kPoint:
        if (!r.has(24)) return false;
        // A point under code 10 is handed over as three reals under 10, 20 and 30.
        for (int axis = 0; axis < 3; ++axis) groups.real(code + 10 * axis, r.real());
        break;
      case GroupValue::kReal:
        if (!r.has(8)) return false;
        groups.real(code, r.real());
        break;
      case GroupValue::kChunk: {
        if (!r.has(1)) return false;
        const size_t length = r.little_endian(1);
        if (!r.has(length)) return false;
        r.skip(length);
        break;
      }
      case GroupValue::kUnknown: return false;
      default:
        if (!r.has(number_size(value))) return false;
        r.skip(number_size(value));
        break;
    }
  }
  return true;
}

}  // namespace vx::dwg
