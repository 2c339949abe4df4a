#include "dwg/objects/multiline_original.h"

#include <algorithm>
#include <vector>

#include "common/limit_tick.h"
#include "common/multiline_attribute.h"
#include "dwg/objects/dictionary_decoder.h"
#include "dwg/objects/xrecord_decoder.h"

namespace vx::dwg {

namespace {

// The objects of the map by handle; of a handle the map names more than once, its last place. Like
// the object pass, the look-ups visit at most about twice the objects' bytes: attributes that all
// name one large dictionary cannot make them take quadratic time.
class ObjectsByHandle {
 public:
  ObjectsByHandle(const ObjectMap& map, const ObjectBytes& objects)
      : entries_(map), budget_(2 * objects.length() + (1u << 20)) {
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const MapEntry& a, const MapEntry& b) { return a.handle < b.handle; });
  }
  // Frames the object of `handle` in the cursor; false when the map has none or it cannot be framed.
  bool frame(DwgContext& ctx, ObjectBytes& objects, uint32_t handle, FramedObject& obj) {
    auto after = std::upper_bound(entries_.begin(), entries_.end(), handle,
                                  [](uint32_t h, const MapEntry& e) { return h < e.handle; });
    if (after == entries_.begin() || (after - 1)->handle != handle) return false;
    SectionView view;
    size_t start = 0;
    uint64_t size = 0;
    bool found = false;
    // The bytes are held in memory by now (see read_multiline_originals): locating cannot fail.
    if (objects.locate((after - 1)->offset, view, start, size, found).failed() || !found) return false;
    visited_ += size;
    if (exhausted()) return false;
    obj = FramedObject{};
    return frame_object(ctx, view, start, size, obj) == Framing::kFramed;
  }
  bool exhausted() const { return visited_ > budget_; }

 private:
  ObjectMap entries_;
  uint64_t budget_;
  uint64_t visited_ = 0;
};

class RecordGroups final : public XrecordGroups {
 public:
  explicit RecordGroups(MultilineRecord& record) : record_(record) {}
  void text(int code, std::string_view bytes) override {
    if (record_.wants(code)) record_.text(code, bytes);
  }
  void real(int code, double value) override {
    if (record_.wants(code)) record_.real(code, value);
  }

 private:
  MultilineRecord& record_;
};

// The attribute values that name an extension dictionary: only they can have an original.
std::vector<int32_t> attributes_with_dictionary(const DrawingTables& tables) {
  std::vector<int32_t> out;
  for (const TextItem& t : tables.texts)
    if (t.item_kind == OVK_ITEM_ATTRIBUTE && !t.tag_text && t.index >= 0 && t.dictionary != 0) out.push_back(t.index);
  return out;
}

// The cleaned original of one record, in the stored form of the drawing's texts.
Status clean_original(const DwgContext& ctx, MultilineOriginal& original, MultilineOriginalRecord& out) {
  const TextCleaner cleaner = ctx.text_cleaner();
  out.tag.assign(original.tag.begin(), original.tag.end());
  if (Status s = cleaner.clean(out.tag, TextMode::kAttribute, false, &out.tag_utf16); s.failed()) return s;
  out.value.assign(original.text.begin(), original.text.end());
  if (Status s = cleaner.clean(out.value, TextMode::kMText, false, &out.value_utf16); s.failed()) return s;
  const SingleLinePoint p = single_line_point(original);
  out.x = p.x;
  out.y = p.y;
  out.z = p.z;
  return OVK_OK;
}

}  // namespace

Status read_multiline_originals(DwgContext& ctx, ObjectBytes& objects) {
  // Saves of the 2018 format keep the multi-line text in the attribute itself; older formats than
  // 2000 know no such record.
  if (ctx.version < DwgVersion::kR2000 || ctx.version >= DwgVersion::kR2018) return OVK_OK;
  const std::vector<int32_t> attributes = attributes_with_dictionary(ctx.tables);
  if (attributes.empty()) return OVK_OK;
  // The look-ups go by handle, about the whole file: the bytes are read into memory for them.
  if (Status s = objects.hold_all(); s.failed()) return s;
  ObjectsByHandle by_handle(ctx.map, objects);
  LimitTick limit;
  for (const int32_t index : attributes) {
    if (int reached = limit()) return reached;
    if (by_handle.exhausted()) break;
    FramedObject obj;
    if (!by_handle.frame(ctx, objects, ctx.tables.texts[static_cast<size_t>(index)].dictionary, obj)) continue;
    const uint32_t entry = dictionary_entry(ctx, obj, kMultilineAttributeEntry);
    if (entry == 0 || !by_handle.frame(ctx, objects, entry, obj)) continue;
    MultilineRecord record(ctx.utf16() ? 2 : 1);
    RecordGroups groups(record);
    if (!read_xrecord(ctx, obj, groups) || !record.complete()) continue;
    MultilineOriginalRecord original;
    original.text = index;
    if (Status s = clean_original(ctx, record.original(), original); s.failed()) return s;
    (void)OvkLimitCharge(sizeof original + original.tag.size() + original.value.size());
    ctx.tables.multiline_originals.push_back(std::move(original));
  }
  return OVK_OK;
}

}  // namespace vx::dwg
