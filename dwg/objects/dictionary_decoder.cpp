#include "dwg/objects/dictionary_decoder.h"

#include <vector>

#include "dwg/objects/handle_walk.h"
#include "dwg/objects/object_types.h"
#include "dwg/objects/text_value.h"

namespace vx::dwg {

namespace {

// Whether a stored name (`unit` bytes per character) is the ASCII name. Some writers count the
// name's terminating zero in its length: the name ends at its first zero character.
bool is_name(const std::vector<uint8_t>& stored, size_t unit, std::string_view name) {
  const size_t n = name.size() * unit;
  if (stored.size() < n) return false;
  for (size_t i = 0; i < name.size(); ++i)
    if (stored[i * unit] != static_cast<uint8_t>(name[i]) || (unit == 2 && stored[i * 2 + 1] != 0)) return false;
  return stored.size() == n || (stored[n] == 0 && (unit == 1 || stored[n + 1] == 0));
}

}  // namespace

uint32_t dictionary_entry(DwgContext& ctx, FramedObject& o, std::string_view name) {
  if (o.type != kTypeDictionary || ctx.version < DwgVersion::kR2000) return 0;
  const ObjectPrefix prefix = read_object_head(ctx, o);
  if (!prefix.complete || prefix.damaged) return 0;
  BitCursor& c = ctx.cursor;
  FieldValues f;
  if (read_fields(c, kDictionaryLayout, ctx.version, f, nullptr).failed()) return 0;
  const uint32_t count = f.whole[kSlotEntryCount];
  if (ctx.utf16() && !seek_string_stream(ctx, o)) return 0;

  // Every name takes at least its length field, so a count larger than the object ends with the
  // cursor past it.
  const TextRule rule = text_rule(ctx.version);
  const size_t unit = ctx.utf16() ? 2 : 1;
  std::vector<uint8_t> stored;
  bool stopped_early = false;
  uint32_t index = 0;
  for (;; ++index) {
    if (index >= count) return 0;
    read_raw_text(c, rule, stored, stopped_early);
    if (read_past(c, o)) return 0;
    if (is_name(stored, unit, name)) break;
  }

  WalkFlags flags = walk_flags(prefix);
  flags.owned = index + 1;
  HandleValues h;
  c.seek_bit(o.bit_size);
  walk_handles(c, o.size, kDictionaryWalk, ctx.version, flags, h);
  if (h.list.size() != flags.owned || read_past(c, o)) return 0;
  return h.list.back();
}

}  // namespace vx::dwg
