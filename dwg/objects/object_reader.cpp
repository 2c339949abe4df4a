#include "dwg/objects/object_reader.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "common/limit_tick.h"
#include "dwg/base/byte_reader.h"
#include "dwg/base/file_locators.h"
#include "dwg/objects/decoders.h"
#include "dwg/objects/multiline_original.h"
#include "dwg/text/text_clean.h"
#include "dwg/objects/text_value.h"

namespace vx::dwg {

namespace {

// Room for any drawing whose objects lie at file offsets; a larger file is refused rather than read
// into memory.
constexpr int64_t kMaxFileImage = int64_t{1} << 31;

// R13/R14 object types: a BS whose 16-bit form of 255 or less, or whose 8-bit form of 0, is followed
// by the real type as a raw 16-bit value.
uint32_t read_r13_type(BitCursor& c) {
  switch (c.read_bb()) {
    case 0: {
      const uint32_t v = c.read_rs();
      return v <= 255 ? c.read_rs() : v;
    }
    case 1: {
      const uint32_t v = c.read_rc();
      return v == 0 ? c.read_rs() : v;
    }
    case 2: return 0;
    default: return 256;
  }
}

// 2000 and 2004: a BS type; a 16-bit form naming a type from 257 to 499 stands for the signed byte
// that follows (some writers' fixed types).
uint32_t read_r2000_type(BitCursor& c) {
  const uint32_t form = c.read_bb();
  c.seek_bit(0);
  uint32_t type = c.read_bs();
  if (form == 0 && type >= 257 && type <= 499) type = static_cast<uint32_t>(static_cast<int8_t>(c.read_rc()));
  return type;
}

// True when the bits of the current byte that follow the type are all zero.
bool rest_of_byte_clear(const BitCursor& c) {
  const int n = c.pending_count();
  if (n == 0 || n == 8) return true;
  const uint8_t b = c.byte_at(c.next_index() - 1);
  return (b & ((1u << n) - 1u)) == 0;
}

}  // namespace

// The size checks of a file whose sections are read from it.
Status check_file_size(int64_t size) {
  if (size < static_cast<int64_t>(kFileLocatorBytes)) return OVK_ERR_CANT_READ;
  if (size > kMaxFileImage) return OVK_ERR_NO_MEMORY;
  return OVK_OK;
}

// Reads [offset, offset + length) of the source, all of it (25 when it reads short).
Status read_range(Source& source, uint64_t offset, uint64_t length, ByteBuffer& out) {
  (void)OvkLimitCharge(length);
  out.resize(static_cast<size_t>(length));
  size_t done = 0;
  while (done < out.size()) {
    const size_t got = source.read_at(static_cast<int64_t>(offset + done), out.data() + done, out.size() - done);
    if (got == 0) return OVK_ERR_CANT_READ;
    done += got;
  }
  return OVK_OK;
}

// Whether the map takes the objects about in file order, so that a window that moves on reads the
// file about once: every step back may cost a window's read, and those may add up to a quarter of
// the file (plus a few).
bool in_file_order(const ObjectMap& map, uint64_t file_size) {
  constexpr uint64_t kWindow = uint64_t{256} << 10;
  const uint64_t allowed = 16 + file_size / 4 / kWindow;
  uint64_t back = 0;
  for (size_t i = 1; i < map.size(); ++i)
    if (map[i].offset < map[i - 1].offset && ++back > allowed) return false;
  return true;
}

Status load_file_sections(DwgContext& ctx, FileImage& image) {
  int64_t size = ctx.source->size();
  if (Status s = check_file_size(size); s.failed()) return s;
  if (Status s = read_file_image(*ctx.source, image); s.failed()) return s;
  Result<FileLocators> found = read_file_locators(image.bytes());
  if (!found.ok()) return found.status();
  ctx.locators = found.value();
  return OVK_OK;
}

Status load_file_parts(DwgContext& ctx, ObjectBytes& objects) {
  Source& source = *ctx.source;
  const int64_t size = source.size();
  if (Status s = check_file_size(size); s.failed()) return s;
  const auto file_size = static_cast<uint64_t>(size);
  ByteBuffer bytes;
  if (Status s = read_range(source, 0, kFileLocatorBytes, bytes); s.failed()) return s;
  Result<FileLocators> found = read_file_locators({bytes.data(), bytes.size()});
  if (!found.ok()) return found.status();
  ctx.locators = found.value();
  const FileLocators& l = ctx.locators;
  // Class data: after the 16-byte sentinel and the size field, without CRC and end sentinel (see
  // read_file_drawing, which reads them from the whole image by the same rule).
  const bool classes_required = (ctx.flags & OVK_FLAG_EMBED_EXTRACT) != 0 && !r13_line(ctx.version);
  const uint64_t start = static_cast<uint64_t>(l.classes_seeker) + 20;
  const uint64_t length = l.classes_size >= 38 ? l.classes_size - 38 : 0;
  if (l.classes_size >= 38 && start <= file_size && length <= file_size - start) {
    if (Status s = read_range(source, start, length, bytes); s.failed()) return s;
    const Status s = read_class_section(ctx, {bytes.data(), bytes.size()});
    if (s.failed() && classes_required) return s;
  } else if (classes_required) {
    return OVK_ERR_CANT_READ;
  }
  if (l.map_seeker > file_size) return OVK_ERR_CANT_READ;
  // The map reader goes no further than its size and one section of at most 64 KiB beyond it, so
  // the bytes read for it answer as the rest of the file would.
  const uint64_t map_length = std::min<uint64_t>(file_size - l.map_seeker, uint64_t{l.map_size} + 0x10002);
  if (Status s = read_range(source, l.map_seeker, map_length, bytes); s.failed()) return s;
  if (Status s = read_object_map(ctx, {bytes.data(), bytes.size()}, l.map_seeker); s.failed()) return s;
  if (!in_file_order(ctx.map, file_size)) return objects.hold_all();
  objects.read_ahead_to(l.map_seeker);
  return OVK_OK;
}

// ---- classes ----

void note_class(ClassScan& classes, std::string_view cpp_name, uint32_t number) {
  // Some writers count the name's terminating zero in its length.
  cpp_name = cpp_name.substr(0, cpp_name.find('\0'));
  if (cpp_name.starts_with("AcDbArcDimension")) {
    classes.arc_dimension = true;
    classes.arc_dimension_class = number;
  } else if (cpp_name.starts_with("AcDbRadialDimensionLarge")) {
    classes.radial_large = true;
    classes.radial_large_class = number;
  } else if (cpp_name == "AcDbMLeader") {
    classes.multileader = true;
    classes.multileader_class = number;
  } else if (cpp_name == "AcDbTable") {
    classes.table = true;
    classes.table_class = number;
  } else if (cpp_name == "AcDbLayout") {
    classes.layout = true;
    classes.layout_class = number;
  } else if (cpp_name == "AcDbXrecord") {
    classes.xrecord = true;
    classes.xrecord_class = number;
  }
}

void read_class_data(const uint8_t* data, size_t length, ClassScan& classes) {
  BitCursor c(data, length, static_cast<uint32_t>(length));
  const uint64_t end_bits = static_cast<uint64_t>(length) * 8;
  std::vector<uint8_t> name;
  bool early;
  while (c.bit_position() < end_bits) {
    const uint32_t number = c.read_bs();
    c.skip_bs();  // proxy flags
    BitCursor probe = c;
    if (probe.read_rc() == 0) break;  // a zero byte under the cursor ends the list
    read_raw_text(c, TextRule::kThreeZeros, name, early);  // application name
    read_raw_text(c, TextRule::kThreeZeros, name, early);  // C++ class name
    note_class(classes, {reinterpret_cast<const char*>(name.data()), name.size()}, number);
    read_raw_text(c, TextRule::kThreeZeros, name, early);  // DXF name
    if (name.size() == 9) {
      char upper[9];
      for (int i = 0; i < 9; ++i) upper[i] = static_cast<char>(name[i] >= 'a' && name[i] <= 'z' ? name[i] - 32 : name[i]);
      if (std::memcmp(upper, "OLE2FRAME", 9) == 0) classes.ole_frame = true;
    }
    c.read_b();
    c.skip_bs();
  }
}

Status read_class_section(DwgContext& ctx, SectionView data) {
  read_class_data(data.data, data.length, ctx.classes);
  const bool refused = (ctx.flags & OVK_FLAG_EMBED_REFUSE) && !(ctx.flags & OVK_FLAG_EMBED_EXTRACT);
  return ctx.classes.ole_frame && refused ? OVK_ERR_OLE_OUT_OF_LIMIT : OVK_OK;
}

Status read_classes_image(DwgContext& ctx, SectionView img) {
  if (img.length < 24) return OVK_OK;
  uint32_t size = load_le32(img.data + 16);
  size_t start = ctx.version >= DwgVersion::kR2010 ? 24 : 20;
  if (start >= img.length) return OVK_OK;
  size_t length = img.length - start;
  if (size >= 4 && size - 4 < length) length = size - 4;
  if (length < 4) return OVK_OK;
  // The class data open with their own 32-bit bit count, which is passed over.
  BitCursor c(img.data + start + 4, length - 4, static_cast<uint32_t>(length - 4));
  uint64_t end_bits = static_cast<uint64_t>(length - 4) * 8;
  uint32_t max_class = c.read_bl();
  c.read_b();
  struct ClassRecord {
    uint32_t number = 0;
    uint32_t count = 0;
    std::u16string name;
  };
  std::vector<ClassRecord> records;
  // Each record takes at least a few bits, so the data bound the table as well as the maximum.
  while (c.bit_position() < end_bits) {
    if (records.size() >= max_class) return OVK_ERR_NO_MEMORY;
    ClassRecord r;
    r.number = c.read_bs();
    c.skip_bs();
    c.read_b();
    c.skip_bs();
    r.count = c.read_bl();
    for (int i = 0; i < 4; ++i) c.skip_bl();
    records.push_back(r);
    if (r.number == max_class) break;
  }
  for (auto& r : records) {
    for (int n = 0; n < 3 && c.bit_position() < end_bits; ++n) {
      uint32_t chars = c.read_bs();
      std::u16string s;
      for (uint32_t i = 0; i < chars && c.bit_position() < end_bits; ++i) {
        char16_t ch = static_cast<char16_t>(c.read_rs());
        if (i < 511) s.push_back(ch);
      }
      if (n == 1) r.name = std::move(s);
    }
  }
  std::string ascii;
  for (const auto& r : records) {
    if (r.count < 1) continue;
    // The class names the decoders know are ASCII; any other name matches none of them.
    ascii.clear();
    for (char16_t ch : r.name) ascii.push_back(ch < 0x80 ? static_cast<char>(ch) : '\0');
    note_class(ctx.classes, ascii, r.number);
  }
  return OVK_OK;
}

// ---- object map ----

Status read_object_map(DwgContext& ctx, SectionView map, uint64_t limit) {
  ctx.log_text("Loop Begin For Record Reading at ReadObjMap\r\n");
  const bool file_form = ctx.format->layout == FileLayout::kFileSections;
  uint64_t bound = file_form ? (ctx.locators.map_size >= 2 ? ctx.locators.map_size - 2 : 0)
                             : (map.length >= 2 ? map.length - 2 : 0);
  uint64_t running = 0;
  uint32_t sections = 0;
  while (running < bound) {
    if (ctx.loop_guard() && ++sections > OVK_LOOP_GUARD_ROUNDS) return OVK_ERR_MAX_LOOP;
    if (running + 2 > map.length) return file_form ? OVK_ERR_CANT_READ : OVK_OK;
    uint32_t size = (static_cast<uint32_t>(map.data[running]) << 8) | map.data[running + 1];
    if (size == 2) break;
    ctx.log_text("The recNum is 0x%x\r\n", static_cast<int>(running + 2));
    if (running + 2 + size > map.length) {
      if (file_form) return OVK_ERR_CANT_READ;
      size = static_cast<uint32_t>(map.length - running - 2);
    }
    const uint8_t* pairs = map.data + running + 2;
    size_t pairs_length = size >= 2 ? size - 2 : 0;
    size_t pos = 0;
    uint32_t handle = 0;
    int64_t offset = 0;
    uint32_t pair_count = 0;
    bool first = true;
    while (pos < pairs_length) {
      if (ctx.loop_guard() && ++pair_count > OVK_LOOP_GUARD_ROUNDS) return OVK_ERR_MAX_LOOP;
      uint32_t hoff;
      uint8_t b = pairs[pos];
      if (b >= 1 && b <= 127) {
        hoff = b;
        ++pos;
      } else {
        hoff = read_umc(pairs, pairs_length, pos).value;
      }
      int64_t loc;
      uint8_t b2 = pos < pairs_length ? pairs[pos] : 0;
      if (!first && b2 >= 1 && b2 <= 127) {
        loc = (b2 & 0x40) ? -static_cast<int64_t>(b2 & 0x3F) : static_cast<int64_t>(b2 & 0x3F);
        ++pos;
      } else {
        loc = as_signed(read_mc(pairs, pairs_length, pos).value);
      }
      first = false;
      handle += hoff;
      offset += loc;
      if (offset < 0 || static_cast<uint64_t>(offset) > limit) return OVK_ERR_INVALID_DRAWING;
      ctx.map.push_back({handle, static_cast<uint32_t>(offset)});
    }
    running += static_cast<uint64_t>(size) + 2;
  }
  ctx.log_text("Finished the object map section.\r\n");
  return OVK_OK;
}

// ---- objects ----

bool locate_object(SectionView objects, uint32_t offset, size_t& start, uint64_t& size) {
  if (offset >= objects.length) return false;
  start = offset;
  size = read_ms(objects.data, objects.length, start).value;
  return start <= objects.length && size <= objects.length - start;
}

Framing frame_object(DwgContext& ctx, SectionView objects, size_t start, uint64_t size, FramedObject& obj) {
  const uint8_t* data = objects.data + start;
  if (ctx.version >= DwgVersion::kR2010) {
    // The handle-stream size comes first; the object's size counts the bytes after it, from the
    // type field on (checked against the 2010 drawings of the corpus).
    size_t k = 0;
    ModularResult hs = read_umc(data, objects.length - start, k);
    if (k > objects.length - start) return Framing::kPassed;
    data += k;
    if (size > objects.length - start - k) return Framing::kCut;
    ctx.cursor.reset(data, static_cast<size_t>(size), static_cast<uint32_t>(size));
    obj.type = ctx.cursor.read_ot();
    int64_t b = static_cast<int64_t>(size) * 8 - static_cast<int64_t>(hs.value);
    obj.bit_size = b < 0 ? 0 : static_cast<uint64_t>(b);
  } else if (r13_line(ctx.version)) {
    // The cursor sees the object and its CRC; reads past them yield zero bits. The bit size is in
    // the object's prefix.
    const size_t with_crc = static_cast<size_t>(std::min<uint64_t>(size + 2, objects.length - start));
    ctx.cursor.reset(data, with_crc, static_cast<uint32_t>(size));
    obj.type = read_r13_type(ctx.cursor);
    // An attribute whose type leaves stray bits in its byte is not one.
    if ((obj.type == kTypeAttrib || obj.type == kTypeAttdef) && !rest_of_byte_clear(ctx.cursor))
      return Framing::kPassed;
  } else {
    ctx.cursor.reset(data, static_cast<size_t>(size), static_cast<uint32_t>(size));
    obj.type = read_r2000_type(ctx.cursor);
    obj.bit_size = ctx.cursor.read_rl();
  }
  obj.size = static_cast<uint32_t>(size);
  obj.after_type = ctx.cursor.bit_position();
  return Framing::kFramed;
}

Status read_objects(DwgContext& ctx, ObjectBytes& objects, bool short_is_read_error) {
  ctx.log_text("Starting to read objects.\r\n");
  uint32_t rounds = 0;
  // The objects of a drawing lie side by side, so decoding them all visits their bytes about once. A
  // map that sends the reader over the same bytes again and again (many entries naming one large
  // object) is damaged; the budget keeps such a file from taking quadratic time.
  const uint64_t budget = 2 * objects.length() + (1u << 20);
  uint64_t visited = 0;
  LimitTick limit;
  // Most objects give at most one text record: the table of texts gets room for one per object up
  // front, so that it is not moved (and its pages touched again) as it grows. Every object takes at
  // least its size field and its check sum, which bounds the room by the objects' bytes. Room that
  // no text takes (a drawing of mostly other objects) costs address space only: the table's large
  // storage is mapped on demand (LargeAllocator), so its untouched pages are never faulted in.
  constexpr uint64_t kSmallestObject = 4;
  ctx.tables.texts.reserve(
      static_cast<size_t>(std::min<uint64_t>(ctx.map.size(), objects.length() / kSmallestObject)));
  for (const MapEntry& e : ctx.map) {
    if (ctx.loop_guard() && ++rounds > OVK_LOOP_GUARD_ROUNDS) return OVK_ERR_MAX_LOOP;
    if (int reached = limit()) return reached;
    SectionView view;
    size_t start = 0;
    uint64_t size = 0;
    bool found = false;
    if (Status s = objects.locate(e.offset, view, start, size, found); s.failed()) return s;
    if (!found) {
      if (short_is_read_error) return OVK_ERR_CANT_READ;
      continue;
    }
    visited += size;
    if (visited > budget) return OVK_ERR_INVALID_DRAWING;
    FramedObject obj;
    switch (frame_object(ctx, view, start, size, obj)) {
      case Framing::kCut:
        if (short_is_read_error) return OVK_ERR_CANT_READ;
        continue;
      case Framing::kPassed: continue;
      case Framing::kFramed: break;
    }
    if (Status s = decode_object(ctx, obj); s.failed()) return s;
  }
  // The objects are in memory only now: the originals of multi-line attributes are read from them.
  return read_multiline_originals(ctx, objects);
}

}  // namespace vx::dwg
