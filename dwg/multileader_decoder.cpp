#include "dwg/multileader_decoder.h"

#include <vector>

#include "dwg/text_value.h"

namespace vx::dwg {
namespace {

// Upper bounds of the counts read from the leader roots: anything larger is damage, and reading
// on would only walk over garbage.
constexpr uint32_t kMaxRoots = 4096;
constexpr uint32_t kMaxLines = 4096;
constexpr uint32_t kMaxPoints = 1u << 16;

bool past_data(const BitCursor& c, const FramedObject& o) { return c.bit_position() > o.bit_size || c.consumed() > o.size; }

void skip_3bd(BitCursor& c) {
  c.skip_bd();
  c.skip_bd();
  c.skip_bd();
}

// A colour value (2004 format on): index, RGB, flags, then a name and a book name when the flags
// say so. The names are strings; from the 2007 format they lie in the string stream.
void skip_colour(BitCursor& c, BitCursor& strings, bool string_stream) {
  c.skip_bs();
  c.skip_bl();
  uint8_t flags = c.read_rc();
  std::vector<uint8_t> name;
  bool early = false;
  BitCursor& s = string_stream ? strings : c;
  if (flags & 1) read_raw_text(s, string_stream, name, early);
  if (flags & 2) read_raw_text(s, string_stream, name, early);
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
bool skip_leader_roots(DwgContext& ctx, const FramedObject& o, BitCursor& strings, bool string_stream) {
  BitCursor& c = ctx.cursor;
  uint32_t roots = c.read_bl();
  if (roots > kMaxRoots) return false;
  for (uint32_t r = 0; r < roots; ++r) {
    c.read_b();  // content valid
    c.read_b();
    skip_3bd(c);  // connection point
    skip_3bd(c);  // direction
    uint32_t breaks = c.read_bl();
    if (breaks > kMaxPoints) return false;
    for (uint32_t i = 0; i < breaks && !past_data(c, o); ++i) skip_3bd(c), skip_3bd(c);
    c.skip_bl();  // leader index
    c.skip_bd();  // landing distance
    uint32_t lines = c.read_bl();
    if (lines > kMaxLines) return false;
    for (uint32_t l = 0; l < lines; ++l) {
      uint32_t points = c.read_bl();
      if (points > kMaxPoints) return false;
      for (uint32_t i = 0; i < points && !past_data(c, o); ++i) skip_3bd(c);
      uint32_t break_infos = c.read_bl();
      if (break_infos > kMaxPoints) return false;
      for (uint32_t i = 0; i < break_infos && !past_data(c, o); ++i) {
        c.skip_bl();  // segment index
        uint32_t pairs = c.read_bl();
        if (pairs > kMaxPoints) return false;
        for (uint32_t k = 0; k < pairs && !past_data(c, o); ++k) skip_3bd(c), skip_3bd(c);
      }
      c.skip_bl();  // leader line index
      if (ctx.version >= 24) {
        c.skip_bs();  // leader type
        skip_colour(c, strings, string_stream);
        c.skip_bl();  // line weight
        c.skip_bd();  // arrow size
        c.skip_bl();  // flags
      }
      if (past_data(c, o)) return false;
    }
    if (ctx.version >= 24) c.skip_bs();  // attachment direction
    if (past_data(c, o)) return false;
  }
  return true;
}

}  // namespace

int decode_multileader(DwgContext& ctx, const FramedObject& o) {
  if (static_cast<int64_t>(o.bit_size) / 8 >= static_cast<int64_t>(o.size)) return 0;
  EntityPrefix p;
  read_entity_prefix(ctx, o, p);
  BitCursor& c = ctx.cursor;
  const bool string_stream = ctx.utf16();
  BitCursor strings = c;
  if (string_stream && !locate_strings(strings, o.bit_size)) return 0;
  if (ctx.version >= 24) c.skip_bs();  // object version
  if (!skip_leader_roots(ctx, o, strings, string_stream)) return 0;
  c.skip_bd();  // overall scale
  double bx, by, bz;
  c.read_3bd(bx, by, bz);  // content base point
  c.skip_bd();  // text height
  c.skip_bd();  // arrow head size
  c.skip_bd();  // landing gap
  for (int i = 0; i < 4; ++i) c.skip_bs();  // attachment kinds and text alignment
  if (past_data(c, o) || c.read_b() == 0) return 0;  // no text content
  TextCleaner cleaner;
  cleaner.form = ctx.utf16() ? TextForm::kUtf16 : TextForm::kCodePage;
  cleaner.language = ctx.language;
  cleaner.multibyte_escapes = true;
  std::vector<uint8_t> text;
  bool wide = false;
  if (int rc = read_text_value(string_stream ? strings : c, cleaner, TextMode::kMText, text, &wide)) return rc;
  if (text.empty()) return 0;
  skip_3bd(c);  // normal
  double x = bx, y = by, z = bz;
  double lx, ly, lz;
  c.read_3bd(lx, ly, lz);  // label location
  if (!past_data(c, o)) x = lx, y = ly, z = lz;
  TextItem t;
  t.text = std::move(text);
  t.utf16 = wide;
  t.kind = kKindMText;
  t.handle = p.handle;
  t.x = x;
  t.y = y;
  t.z = z;
  t.index = static_cast<int32_t>(ctx.tables.texts.size());
  ctx.tables.texts.push_back(std::move(t));
  return 0;
}

}  // namespace vx::dwg
