#include "dwg/objects/multileader_decoder.h"

#include <string>
#include <vector>

#include "dwg/objects/text_value.h"

namespace vx::dwg {
namespace {

// Upper bounds of the counts read from the leader roots: anything larger is damage, and reading
// on would only walk over garbage.
constexpr uint32_t kMaxRoots = 4096;
constexpr uint32_t kMaxLines = 4096;
constexpr uint32_t kMaxPoints = 1u << 16;

// The multileader under reading: its data cursor, its string stream (2007 format on), its version
// and where its data end.
struct Reading {
  BitCursor& c;
  BitCursor& strings;
  bool string_stream;
  DwgVersion version;
  uint64_t bit_size;
  uint32_t size;
  bool past_data() const { return c.bit_position() > bit_size || c.consumed() > size; }
};

void skip_3bd(BitCursor& c) {
  c.skip_bd();
  c.skip_bd();
  c.skip_bd();
}

// A colour value (2004 format on): index, RGB, flags, then a name and a book name when the flags
// say so. The names are strings; from the 2007 format they lie in the string stream.
void skip_colour(Reading& m) {
  BitCursor& c = m.c;
  c.skip_bs();
  c.skip_bl();
  uint8_t flags = c.read_rc();
  std::vector<uint8_t> name;
  bool early = false;
  BitCursor& s = m.string_stream ? m.strings : c;
  if (flags & 1) read_raw_text(s, m.string_stream ? TextRule::kUtf16 : TextRule::kThreeZeros, name, early);
  if (flags & 2) read_raw_text(s, m.string_stream ? TextRule::kUtf16 : TextRule::kThreeZeros, name, early);
}

// The start of the string stream, from the size stored just before the handle stream.
bool locate_strings(BitCursor& c, uint64_t bit_size) {
  if (bit_size < 18) return false;
  c.seek_bit(bit_size - 1);
  if (c.read_b() == 0) return false;
  c.seek_bit(bit_size - 17);
  uint32_t d = c.read_rs();
  int64_t start;
  if (d & 0x8000) {
    if (bit_size < 34) return false;
    c.seek_bit(bit_size - 33);
    uint32_t hi = c.read_rs();
    start = static_cast<int64_t>(bit_size) - 33 - static_cast<int64_t>((d & 0x7FFF) | (static_cast<uint64_t>(hi) << 15));
  } else {
    start = static_cast<int64_t>(bit_size) - 17 - static_cast<int64_t>(d);
  }
  if (start < 0) return false;
  c.seek_bit(static_cast<uint64_t>(start));
  return true;
}

// Passes over the leader roots of the annotation context; false when a count is out of bounds or
// the data end.
bool skip_leader_roots(Reading& m) {
  BitCursor& c = m.c;
  uint32_t roots = c.read_bl();
  if (roots > kMaxRoots) return false;
  for (uint32_t r = 0; r < roots; ++r) {
    c.read_b();  // content valid
    c.read_b();
    skip_3bd(c);  // connection point
    skip_3bd(c);  // direction
    uint32_t breaks = c.read_bl();
    if (breaks > kMaxPoints) return false;
    for (uint32_t i = 0; i < breaks && !m.past_data(); ++i) skip_3bd(c), skip_3bd(c);
    c.skip_bl();  // leader index
    c.skip_bd();  // landing distance
    uint32_t lines = c.read_bl();
    if (lines > kMaxLines) return false;
    for (uint32_t l = 0; l < lines; ++l) {
      uint32_t points = c.read_bl();
      if (points > kMaxPoints) return false;
      for (uint32_t i = 0; i < points && !m.past_data(); ++i) skip_3bd(c);
      uint32_t break_infos = c.read_bl();
      if (break_infos > kMaxPoints) return false;
      for (uint32_t i = 0; i < break_infos && !m.past_data(); ++i) {
        c.skip_bl();  // segment index
        uint32_t pairs = c.read_bl();
        if (pairs > kMaxPoints) return false;
        for (uint32_t k = 0; k < pairs && !m.past_data(); ++k) skip_3bd(c), skip_3bd(c);
      }
      c.skip_bl();  // leader line index
      if (m.version >= DwgVersion::kR2010) {
        c.skip_bs();  // leader type
        skip_colour(m);
        c.skip_bl();  // line weight
        c.skip_bd();  // arrow size
        c.skip_bl();  // flags
      }
      if (m.past_data()) return false;
    }
    if (m.version >= DwgVersion::kR2010) c.skip_bs();  // attachment direction
    if (m.past_data()) return false;
  }
  return true;
}

}  // namespace

Status read_multileader(BitCursor& c, DwgVersion version, uint64_t bit_size, uint32_t size, TextFieldReader& label,
                        MultileaderPlace& at) {
  at.found = false;
  if (static_cast<int64_t>(bit_size) / 8 >= static_cast<int64_t>(size)) return OVK_OK;
  const bool string_stream = version >= DwgVersion::kR2007;
  BitCursor strings = c;
  if (string_stream && !locate_strings(strings, bit_size)) return OVK_OK;
  Reading m{c, strings, string_stream, version, bit_size, size};
  if (version >= DwgVersion::kR2010) c.skip_bs();  // object version
  if (!skip_leader_roots(m)) return OVK_OK;
  c.skip_bd();  // overall scale
  double bx, by, bz;
  c.read_3bd(bx, by, bz);  // content base point
  c.skip_bd();  // text height
  c.skip_bd();  // arrow head size
  c.skip_bd();  // landing gap
  for (int i = 0; i < 4; ++i) c.skip_bs();  // attachment kinds and text alignment
  if (m.past_data() || c.read_b() == 0) return OVK_OK;  // no text content
  if (Status s = label.text(string_stream ? strings : c, kTextValue, kNoFieldValues); s.failed()) return s;
  skip_3bd(c);  // normal
  at = {true, bx, by, bz};
  double lx, ly, lz;
  c.read_3bd(lx, ly, lz);  // label location
  if (!m.past_data()) at.x = lx, at.y = ly, at.z = lz;
  return OVK_OK;
}

namespace {

// The label of a multileader, cleaned as multi-line text.
class LabelText final : public TextFieldReader {
 public:
  explicit LabelText(const DwgContext& ctx) : cleaner_(ctx.text_cleaner()), rule_(text_rule(ctx.version)) {}
  Status text(BitCursor& c, uint8_t, const FieldValues&) override {
    return read_text_value(c, rule_, cleaner_, TextMode::kMText, bytes, &wide);
  }
  std::vector<uint8_t> bytes;
  bool wide = false;

 private:
  TextCleaner cleaner_;
  TextRule rule_;
};

}  // namespace

Status decode_multileader(DwgContext& ctx, FramedObject& o) {
  EntityPrefix p;
  if (!read_entity_head(ctx, o, p)) return OVK_OK;
  if (static_cast<int64_t>(o.bit_size) / 8 >= static_cast<int64_t>(o.size)) return OVK_OK;
  LabelText label(ctx);
  MultileaderPlace at;
  const Status status = read_multileader(ctx.cursor, ctx.version, o.bit_size, o.size, label, at);
  if (status.failed() || !at.found || label.bytes.empty()) return status;
  TextItem t;
  t.text = ctx.tables.text_bytes.keep(label.bytes);
  t.utf16 = label.wide;
  t.kind = kKindMText;
  t.item_kind = OVK_ITEM_MULTILEADER;
  t.handle = p.handle;
  t.x = at.x;
  t.y = at.y;
  t.z = at.z;
  t.index = static_cast<int32_t>(ctx.tables.texts.size());
  ctx.tables.texts.push_back(std::move(t));
  return OVK_OK;
}

namespace {

// A class name: BS length and that many bytes (the terminating NUL included by some writers).
bool read_name(BitCursor& c, uint64_t end_bits, std::string& out) {
  out.clear();
  uint32_t length = c.read_bs();
  if (length > 255 || c.bit_position() + 8ull * length > end_bits) return false;
  for (uint32_t i = 0; i < length; ++i) {
    char ch = static_cast<char>(c.read_rc());
    if (ch != '\0') out.push_back(ch);
  }
  return true;
}

bool plausible_name(const std::string& s) {
  if (s.empty()) return false;
  for (char ch : s)
    if (ch < 0x20 || ch > 0x7E) return false;
  return true;
}

// Whether a class record starts at the cursor: a number from `number` on (records that cannot be
// followed are passed over), proxy flags and an application name of printable characters.
bool record_starts(BitCursor probe, uint64_t end_bits, uint32_t number) {
  uint32_t n = probe.read_bs();
  if (n < number || n > number + 64) return false;
  probe.skip_bs();
  std::string name;
  return read_name(probe, end_bits, name) && plausible_name(name);
}

}  // namespace

void scan_multileader_class_r2004(DwgContext& ctx, const uint8_t* data, size_t length) {
  if (length < 24) return;
  uint32_t size = static_cast<uint32_t>(data[16]) | static_cast<uint32_t>(data[17]) << 8 |
                  static_cast<uint32_t>(data[18]) << 16 | static_cast<uint32_t>(data[19]) << 24;
  size_t body = length - 20;
  if (size < body) body = size;
  BitCursor c(data + 20, body, static_cast<uint32_t>(body));
  const uint64_t end_bits = static_cast<uint64_t>(body) * 8;
  c.read_bs();  // largest class number
  c.read_rc();
  c.read_rc();
  c.read_b();
  std::string app, cpp, dxf;
  uint32_t expected = 0;
  uint64_t search_budget = 1u << 20;
  for (int records = 0; records < 4096 && c.bit_position() < end_bits; ++records) {
    if (expected != 0 && !record_starts(c, end_bits, expected)) {
      // The fields after the names vary between writers; find the next record by its number and
      // names. The search is bounded over the whole section, whatever its content.
      BitCursor probe = c;
      bool found = false;
      for (uint64_t shift = 1; search_budget > 0 && c.bit_position() + shift < end_bits; ++shift, --search_budget) {
        probe.seek_bit(c.bit_position() + shift);
        if (record_starts(probe, end_bits, expected)) {
          c = probe;
          found = true;
          break;
        }
      }
      if (!found) return;
    }
    uint32_t number = c.read_bs();
    c.skip_bs();  // proxy flags
    if (!read_name(c, end_bits, app) || !read_name(c, end_bits, cpp) || !read_name(c, end_bits, dxf)) return;
    note_class(ctx.classes, cpp, number);
    if (ctx.classes.all_found()) return;
    c.read_b();   // zombie
    c.skip_bs();  // item class id
    c.skip_bl();  // instance count
    c.skip_bs();  // format version of the class
    c.skip_bs();  // maintenance version
    c.skip_bl();
    c.skip_bl();
    expected = number + 1;
  }
}

}  // namespace vx::dwg
