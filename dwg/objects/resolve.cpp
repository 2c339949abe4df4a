#include "dwg/objects/resolve.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "common/limit_tick.h"
#include "dwg/base/large_block.h"
#include "dwg/objects/block_placement.h"

namespace vx::dwg {

bool HandleSet::contains(uint32_t h) const {
  if (is_range) return first != kNoHandle && last != kNoHandle && h >= first && h <= last;
  for (uint32_t v : list)
    if (v == h) return true;
  return false;
}

size_t max_output_entries(int64_t source_size) {
  uint64_t by_size = source_size > 0 ? static_cast<uint64_t>(source_size) * 64 : 0;
  uint64_t cap = std::max<uint64_t>(by_size, 1u << 16);
  return static_cast<size_t>(std::min<uint64_t>(cap, 1u << 24));
}

namespace {

struct OutEntry {
  double x, y, z;
  int32_t index;
  int32_t block;  // the placed block that shows the text, -1 for none
  uint8_t kind;   // what the structured channel calls it, OVK_ITEM_OTHER: the text's own kind
  EntitySpace space;  // where the text, or the placement that shows it, stands
  bool default_value;  // an attribute definition that shows its default value, not its tag
  HideReason hidden;   // kShown, or why the drawing hides the text here (written only on request)
};
// The placed texts: one entry per text for most drawings, so their storage comes in huge pages.
using OutEntries = std::vector<OutEntry, LargeAllocator<OutEntry>>;

// Where a text is written, for the decision whether the drawing shows it there.
enum class Where : uint8_t {
  kOwnPlace,       // a text of model or paper space at its own point
  kPlacedBlock,    // a text of a block, at a placement of the block
  kTopLevelValue,  // an attribute value of a reference of model or paper space
  kNestedValue,    // an attribute value of a reference inside a placed block
};

// Finds the owners (block records or references) whose handle sets hold a handle. Lists are
// indexed by a hash table; ranges are kept sorted by their first handle.
class OwnerIndex {
 public:
  void add(const HandleSet& set, int32_t owner) {
    if (set.is_range) {
      if (set.first == kNoHandle || set.last == kNoHandle || set.last < set.first) return;
      ranges_.push_back({set.first, set.last, owner});
      longest_ = std::max<uint64_t>(longest_, static_cast<uint64_t>(set.last) - set.first);
    } else {
      for (uint32_t h : set.list) {
        auto& v = lists_[h];
        if (v.empty() || v.back() != owner) v.push_back(owner);
      }
    }
  }
  void finish() {
    std::sort(ranges_.begin(), ranges_.end(), [](const Range& a, const Range& b) {
      return a.first != b.first ? a.first < b.first : a.owner < b.owner;
    });
  }
  // Owners of h in ascending owner order.
  void owners(uint32_t h, std::vector<int32_t>& out) const {
    out.clear();
    auto it = lists_.find(h);
    if (it != lists_.end()) out = it->second;
    if (!ranges_.empty()) {
      auto hi = std::upper_bound(ranges_.begin(), ranges_.end(), h,
                                 [](uint32_t v, const Range& r) { return v < r.first; });
      while (hi != ranges_.begin()) {
        --hi;
        if (static_cast<uint64_t>(h) - hi->first > longest_) break;
        if (h <= hi->last) out.push_back(hi->owner);
      }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
  }

 private:
  struct Range {
    uint32_t first, last;
    int32_t owner;
  };
  std::unordered_map<uint32_t, std::vector<int32_t>> lists_;
  std::vector<Range> ranges_;
  uint64_t longest_ = 0;
};

class Resolver {
 public:
  explicit Resolver(DwgContext& ctx)
      : ctx_(ctx), t_(ctx.tables), include_hidden_((ctx.flags & OVK_FLAG_INCLUDE_HIDDEN) != 0) {
    cap_ = max_output_entries(ctx.source ? ctx.source->size() : 0);
  }

  Status run() {
    take_multiline_originals();
    index_frozen_layers();
    if (ctx_.sink.items != nullptr) index_drawn_blocks();
    ctx_.writer.restart();
    ctx_.log_line("Start Write Text File");
    out_.reserve(std::min<size_t>(cap_, 5 * t_.texts.size() + 16));
    index_blocks();
    membership();
    dimensions();
    free_dimensions();
    loose_texts();
    if (!t_.blocks.empty() && !t_.inserts.empty()) references();
    if (shown_entries_ > 0) leftover_tags();
    Status status;
    // The texts the drawing hides never decide for the fallback: with them or without, the same
    // shown texts are written.
    if (shown_entries_ > 0) {
      status = write_entries(reading_order(out_));
    } else {
      status = fallback();
    }
    if (status.ok() || status.is(OVK_ERR_LENGTH_OVER)) ctx_.log_line("Write Text File Completed ");
    return status;
  }

 private:
  // Attribute values of 2000-to-2013 saves whose multi-line original was read take its tag, text
  // and point, as the 2018 save of the drawing has them.
  void take_multiline_originals() {
    for (MultilineOriginalRecord& m : t_.multiline_originals) {
      if (m.text < 0 || static_cast<size_t>(m.text) >= t_.texts.size()) continue;
      TextItem& t = t_.texts[static_cast<size_t>(m.text)];
      t.text = t_.text_bytes.keep(m.value);
      t.utf16 = m.value_utf16;
      t.tag = t_.text_bytes.keep(m.tag);
      t.tag_utf16 = m.tag_utf16;
      t.x = m.x;
      t.y = m.y;
      t.z = m.z;
    }
    t_.multiline_originals.clear();
  }

  void emit(int32_t j, double x, double y, double z, const EntitySpace& space, int32_t block = -1,
            uint32_t kind = OVK_ITEM_OTHER, bool default_value = false, HideReason hidden = HideReason::kShown) {
    if (out_.size() >= cap_) return;
    (void)OvkLimitCharge(sizeof(out_.front()));
    out_.push_back({x, y, z, j, block, static_cast<uint8_t>(kind), space, default_value, hidden});
    if (hidden == HideReason::kShown) ++shown_entries_;
    TextItem& t = t_.texts[static_cast<size_t>(j)];
    if (!t.keep_unwritten) t.written = true;
  }
  void emit_own(int32_t j, HideReason hidden) {
    const TextItem& t = t_.texts[static_cast<size_t>(j)];
    emit(j, t.x, t.y, t.z, t.space, -1, OVK_ITEM_OTHER, false, hidden);
  }

  void index_blocks() {
    for (size_t l = 0; l < t_.blocks.size(); ++l) {
      block_by_handle_.emplace(t_.blocks[l].handle, static_cast<int32_t>(l));
      block_owner_.add(t_.blocks[l].entities, static_cast<int32_t>(l));
    }
    block_owner_.finish();
    for (size_t m = 0; m < t_.inserts.size(); ++m) {
      const InsertRecord& r = t_.inserts[m];
      if (r.has_attributes) attribute_owner_.add(r.attributes, static_cast<int32_t>(m));
      inserts_by_block_[r.block_handle].push_back(static_cast<int32_t>(m));
      if (r.owner != 0) inserts_by_owner_[r.owner].push_back(static_cast<int32_t>(m));
    }
    attribute_owner_.finish();
  }

  int32_t block_of(uint32_t handle) const {
    auto it = block_by_handle_.find(handle);
    return it == block_by_handle_.end() ? -1 : it->second;
  }

  void membership() {
    std::vector<int32_t> owners;
    for (size_t j = 0; j < t_.texts.size(); ++j) {
      TextItem& t = t_.texts[j];
      block_owner_.owners(t.handle, owners);
      // A block's entity list or range can miss entities it owns (a table's cells, made in another
      // order): the owner an entity names makes it a member too.
      if (t.owner != 0) {
        const int32_t own = block_of(t.owner);
        if (own >= 0 && std::find(owners.begin(), owners.end(), own) == owners.end()) owners.push_back(own);
      }
      for (int32_t l : owners) {
        t_.blocks[static_cast<size_t>(l)].texts.push_back(static_cast<int32_t>(j));
        t.in_container = true;
      }
      if (!(t.has_owner && t.tag_text)) {
        attribute_owner_.owners(t.handle, owners);
        for (int32_t m : owners) {
          t_.inserts[static_cast<size_t>(m)].attribute_texts.push_back(static_cast<int32_t>(j));
          t.in_container = true;
        }
      }
      if (t.is_xref_path && block_of(t.block_handle) < 0) {
        auto it = inserts_by_block_.find(t.block_handle);
        if (it != inserts_by_block_.end())
          for (int32_t m : it->second) {
            t_.inserts[static_cast<size_t>(m)].attribute_texts.push_back(static_cast<int32_t>(j));
            t.in_container = true;
          }
      }
    }
  }

  void dimensions() {
    std::vector<int32_t> owners;
    for (DimensionRecord& d : t_.dimensions) {
      d.block_index = block_of(d.block_handle);
      block_owner_.owners(d.handle, owners);
      for (int32_t l : owners) {
        BlockRecord& b = t_.blocks[static_cast<size_t>(l)];
        if (b.is_paper_space) continue;
        d.inside_block = true;
        b.dimensions.push_back(d.index);
      }
      if (d.block_index < 0) {
        d.block_index = block_of(d.handle + 1);
        if (d.block_index < 0) d.block_index = block_of(d.handle + 2);
      }
    }
  }

  void free_dimensions() {
    for (const DimensionRecord& d : t_.dimensions) {
      if (d.inside_block || d.block_index < 0) continue;
      for (int32_t j : t_.blocks[static_cast<size_t>(d.block_index)].texts) {
        const TextItem& t = t_.texts[static_cast<size_t>(j)];
        if (!t.written) emit(j, t.x, t.y, t.z, d.space, -1, OVK_ITEM_DIMENSION);
      }
    }
  }

  // The layers whose entities are not drawn.
  void index_frozen_layers() {
    for (const LayerRecord& l : t_.layers)
      if (l.frozen) frozen_.insert(l.handle);
  }
  bool on_frozen_layer(const TextItem& t) const { return t.layer != 0 && frozen_.count(t.layer) != 0; }

  // Whether the drawing shows a text written at `where`, and if not, why: decided here alone, as the
  // DXF readers decide it. Texts of model and paper space and the values of their references are
  // hidden on a frozen layer (a block's own texts are not tested: the block shows them wherever it
  // is placed); an attribute value whose flags say invisible is hidden everywhere; an attribute
  // definition shows its tag in model and paper space and nothing inside a placed block, but a
  // constant one, which shows its value there.
  HideReason hidden(const TextItem& t, Where where) const {
    const bool definition = t.item_kind == OVK_ITEM_ATTDEF;
    if (t.kind == kKindAttribute && !definition && (t.attribute_flags & kAttributeInvisible))
      return HideReason::kInvisibleAttribute;
    if (where == Where::kPlacedBlock && definition && !(t.attribute_flags & kAttributeConstant))
      return HideReason::kDefinitionInBlock;
    if ((where == Where::kOwnPlace || where == Where::kTopLevelValue) && on_frozen_layer(t))
      return HideReason::kFrozenLayer;
    return HideReason::kShown;
  }
  // Whether a text is written at `where`: what the drawing shows, and on request what it hides
  // there too, in the same place; `reason` says which of the two it is.
  bool written_at(const TextItem& t, Where where, HideReason& reason) const {
    reason = hidden(t, where);
    return reason == HideReason::kShown || include_hidden_;
  }

  // The texts of model and paper space, each at its own place; those on frozen layers are not drawn.
  void loose_texts() {
    HideReason reason;
    for (size_t j = 0; j < t_.texts.size(); ++j) {
      TextItem& t = t_.texts[j];
      if (t.in_container || t.has_owner || t.is_xref_path || !written_at(t, Where::kOwnPlace, reason)) continue;
      if (t.kind == kKindMText) {
        t.keep_unwritten = true;
        if (!t.written) emit_own(static_cast<int32_t>(j), reason);
      } else if (t.kind == kKindAttribute) {
        continue;
      } else {
        if (t.tag_text) continue;
        t.keep_unwritten = true;
        if (!t.written) emit_own(static_cast<int32_t>(j), reason);
      }
    }
  }

  // The texts of a block at a placement, and the texts of the dimensions inside it.
  // `table`: the block of a table, whose texts are its cells.
  void place_block(int32_t block, const Placement& at, const EntitySpace& space, bool table = false) {
    if (block < 0) return;
    const BlockRecord& b = t_.blocks[static_cast<size_t>(block)];
    HideReason reason;
    for (int32_t j : b.texts) {
      const TextItem& t = t_.texts[static_cast<size_t>(j)];
      const bool definition = t.item_kind == OVK_ITEM_ATTDEF;
      if ((t.tag_text && !definition) || !written_at(t, Where::kPlacedBlock, reason)) continue;
      emit(j, at.x(t.x), at.y(t.y), at.z(t.z), space, block, table ? OVK_ITEM_TABLE_CELL : OVK_ITEM_OTHER,
           definition, reason);
    }
    for (int32_t di : b.dimensions) {
      const DimensionRecord& d = t_.dimensions[static_cast<size_t>(di)];
      if (d.block_index < 0) continue;
      for (int32_t j : t_.blocks[static_cast<size_t>(d.block_index)].texts)
        emit(j, at.x(d.text_x), at.y(d.text_y), at.z(d.elevation), space, block, OVK_ITEM_DIMENSION);
    }
  }

  void references() {
    std::vector<int32_t> owners;
    for (InsertRecord& r : t_.inserts) {
      r.block_index = block_of(r.block_handle);
      r.top_level = true;
      block_owner_.owners(r.handle, owners);
      for (int32_t l : owners) {
        const BlockRecord& b = t_.blocks[static_cast<size_t>(l)];
        if (b.is_paper_space || l == r.block_index) continue;
        r.top_level = false;
        break;
      }
    }
    // References by handle, to find the ones a block holds.
    by_handle_.reserve(t_.inserts.size());
    for (size_t m = 0; m < t_.inserts.size(); ++m) by_handle_.push_back({t_.inserts[m].handle, static_cast<int32_t>(m)});
    std::sort(by_handle_.begin(), by_handle_.end());
    BlockExpansion<Resolver, int32_t, BlockRecord> expansion(*this);
    for (size_t k = 0; k < t_.inserts.size(); ++k) {
      const InsertRecord& top = t_.inserts[k];
      if (!top.top_level) continue;
      top_space_ = top.space;
      expansion.place(static_cast<int32_t>(k));
    }
  }

  // The attribute values of a reference not yet written, where they stand: a top-level reference's
  // at their own points, a nested one's moved by the placement.
  void emit_attributes(const InsertRecord& r, const Placement* nested) {
    HideReason reason;
    for (int32_t j : r.attribute_texts) {
      const TextItem& t = t_.texts[static_cast<size_t>(j)];
      if (t.written || !written_at(t, nested == nullptr ? Where::kTopLevelValue : Where::kNestedValue, reason))
        continue;
      if (nested == nullptr)
        emit(j, t.x, t.y, t.z, top_space_, r.block_index, OVK_ITEM_OTHER, false, reason);
      else
        emit(j, nested->x(t.x), nested->y(t.y), nested->z(t.z), top_space_, r.block_index, OVK_ITEM_OTHER, false,
             reason);
    }
  }

 public:
  // The expansion's view of the tables (see BlockExpansion).
  const BlockRecord* block_of(int32_t reference) const {
    const int32_t b = t_.inserts[static_cast<size_t>(reference)].block_index;
    return b < 0 ? nullptr : &t_.blocks[static_cast<size_t>(b)];
  }
  ReferencePlace place_of(int32_t reference) const {
    const InsertRecord& r = t_.inserts[static_cast<size_t>(reference)];
    return {r.x, r.y, r.z};
  }
  // A reference whose block is unknown still shows its attribute values.
  void place_members(int32_t reference, const BlockRecord*, const Placement& at, int depth) {
    const InsertRecord& r = t_.inserts[static_cast<size_t>(reference)];
    emit_attributes(r, depth == 0 ? nullptr : &at);
    place_block(r.block_index, at, top_space_, r.is_table);
  }
  template <class F>
  void for_each_nested(int32_t reference, const BlockRecord& b, F&& f) {
    std::vector<int32_t> nested;
    members_of(b.entities, by_handle_, nested);
    // References the block owns that its entity list or range misses.
    if (auto it = inserts_by_owner_.find(b.handle); it != inserts_by_owner_.end()) {
      for (int32_t m : it->second)
        if (std::find(nested.begin(), nested.end(), m) == nested.end()) nested.push_back(m);
    }
    for (int32_t m : nested) {
      if (m == reference) continue;
      f(m);
      t_.inserts[static_cast<size_t>(m)].top_level = false;
    }
  }
  // The output list has its own cap; the drawing's limits end the placing too.
  bool exhausted() { return limit_() != 0; }

 private:
  // The references whose handles a block's entity set holds, in table order.
  static void members_of(const HandleSet& set, const std::vector<std::pair<uint32_t, int32_t>>& by_handle,
                         std::vector<int32_t>& out) {
    out.clear();
    if (set.is_range) {
      if (set.first == kNoHandle || set.last == kNoHandle || set.last < set.first) return;
      auto lo = std::lower_bound(by_handle.begin(), by_handle.end(), std::pair<uint32_t, int32_t>(set.first, INT32_MIN));
      for (auto it = lo; it != by_handle.end() && it->first <= set.last; ++it) out.push_back(it->second);
    } else {
      for (uint32_t h : set.list) {
        auto lo = std::lower_bound(by_handle.begin(), by_handle.end(), std::pair<uint32_t, int32_t>(h, INT32_MIN));
        for (auto it = lo; it != by_handle.end() && it->first == h; ++it) out.push_back(it->second);
      }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
  }

  void leftover_tags() {
    HideReason reason;
    for (size_t j = 0; j < t_.texts.size(); ++j) {
      TextItem& t = t_.texts[j];
      if (t.kind != kKindAttribute || !t.tag_text || t.has_owner || t.keep_unwritten ||
          !written_at(t, Where::kOwnPlace, reason))
        continue;
      t.keep_unwritten = true;
      if (!t.written) emit_own(static_cast<int32_t>(j), reason);
    }
  }

  // At one point the texts the drawing shows come first, then those it hides by their reason: the
  // same order in every reader, whichever list a text came from. The entries' places are sorted,
  // not the entries, so that the sort's scratch is a few bytes an entry, not a copy of them.
  static std::vector<uint32_t> reading_order(const OutEntries& v) {
    std::vector<uint32_t> order(v.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = static_cast<uint32_t>(k);
    sort_reading_order(
        order, [&v](uint32_t k) { return std::pair<double, double>(v[k].x, v[k].y); },
        [&v](uint32_t k) { return static_cast<unsigned>(v[k].hidden); });
    return order;
  }

  // The anonymous blocks that dimensions and tables draw, by block-record handle, with the kind of
  // their texts and where the drawing entity stands: a text that such a block owns is written at its
  // own place when the block's entity list could not be read, and still says what it is.
  void index_drawn_blocks() {
    for (const DimensionRecord& d : t_.dimensions) drawn_blocks_.emplace(d.block_handle, DrawnBlock{OVK_ITEM_DIMENSION, d.space});
    for (const InsertRecord& r : t_.inserts)
      if (r.is_table) drawn_blocks_.emplace(r.block_handle, DrawnBlock{OVK_ITEM_TABLE_CELL, r.space});
  }

  // `e`: where the text is placed, for the structured channel (null: at its own position).
  // `hidden`: kShown, or why the drawing hides the text where it is written.
  Status write_one(int32_t j, const OutEntry* e = nullptr, HideReason hidden = HideReason::kShown) {
    const TextItem& t = t_.texts[static_cast<size_t>(j)];
    const bool default_value = e != nullptr && e->default_value;
    const StoredBytes text = default_value ? t.default_value : t.text;
    const bool utf16 = default_value ? t.default_utf16 : t.utf16;
    if (text.empty()) return OVK_OK;
    const uint8_t* bytes = t_.text_bytes.data(text);
    if (ctx_.sink.items == nullptr) return ctx_.writer.write_text(bytes, text.size(), ctx_.sink, utf16);
    ItemFacts facts;
    facts.kind = e != nullptr && e->kind != OVK_ITEM_OTHER ? e->kind : t.item_kind;
    EntitySpace space = e != nullptr ? e->space : t.space;
    if (space.mode == 0 && (e == nullptr || e->block < 0)) {
      auto drawn = drawn_blocks_.find(space.owner);
      if (drawn != drawn_blocks_.end()) {
        if (facts.kind == OVK_ITEM_TEXT || facts.kind == OVK_ITEM_MTEXT) facts.kind = drawn->second.kind;
        space = drawn->second.space;
      }
    }
    facts.hidden = static_cast<uint32_t>(e != nullptr ? e->hidden : hidden);
    facts.has_point = true;
    facts.x = e != nullptr ? e->x : t.x;
    facts.y = e != nullptr ? e->y : t.y;
    facts.z = e != nullptr ? e->z : t.z;
    facts.tag = t_.text_bytes.data(t.tag);
    facts.tag_length = t.tag.size();
    facts.tag_utf16 = t.tag_utf16;
    if (e != nullptr && e->block >= 0) {
      const std::vector<uint8_t>& name = t_.blocks[static_cast<size_t>(e->block)].name;
      facts.block = name.data();
      facts.block_length = name.size();
    }
    set_layout(space, facts);
    return ctx_.writer.write_text(bytes, text.size(), ctx_.sink, utf16, &facts);
  }

  // The layout of a text for the structured channel: "Model", or the name of the paper-space layout
  // (the active one for entity mode 1, the owning block record's for mode 0); none when unknown.
  void set_layout(const EntitySpace& space, ItemFacts& facts) const {
    const SpaceRecord* record = nullptr;
    for (const SpaceRecord& s : t_.spaces) {
      if (space.mode == 0 ? s.handle == space.owner : space.mode == 1 && s.is_active_paper) {
        record = &s;
        break;
      }
    }
    if (space.mode == 2 || (record != nullptr && record->is_model_space)) {
      facts.layout_model = true;
    } else if (record != nullptr) {
      // The LAYOUT object's name where it was read, else the block record's own.
      const std::vector<uint8_t>* name = &record->name;
      if (record->layout_handle != 0)
        for (const LayoutRecord& l : t_.layouts)
          if (l.handle == record->layout_handle) name = &l.name;
      facts.layout = name->data();
      facts.layout_length = name->size();
    }
  }

  Status write_entries(const std::vector<uint32_t>& order) {
    for (uint32_t k : order) {
      if (int reached = limit_()) return reached;
      const OutEntry& e = out_[k];
      if (Status s = write_one(e.index, &e); s.failed()) return s;
    }
    return OVK_OK;
  }

  // When no rule placed a text the drawing shows: every text with a position of its own, in reading
  // order, but those the drawing hides at their own place (unless they are asked for).
  Status fallback() {
    std::vector<int32_t> order;
    std::vector<HideReason> reasons(t_.texts.size(), HideReason::kShown);
    order.reserve(t_.texts.size());
    for (size_t j = 0; j < t_.texts.size(); ++j)
      if (t_.texts[j].index != -1 && written_at(t_.texts[j], Where::kOwnPlace, reasons[j]))
        order.push_back(static_cast<int32_t>(j));
    const auto& texts = t_.texts;
    sort_reading_order(
        order,
        [&texts](int32_t j) {
          const TextItem& t = texts[static_cast<size_t>(j)];
          return std::pair<double, double>(t.x, t.y);
        },
        [&reasons](int32_t j) { return static_cast<unsigned>(reasons[static_cast<size_t>(j)]); });
    for (int32_t j : order) {
      if (int reached = limit_()) return reached;
      if (Status s = write_one(j, nullptr, reasons[static_cast<size_t>(j)]); s.failed()) return s;
    }
    return OVK_OK;
  }

  DwgContext& ctx_;
  DrawingTables& t_;
  const bool include_hidden_;  // the request asks for the texts the drawing hides too
  size_t cap_;
  OutEntries out_;
  size_t shown_entries_ = 0;  // entries of out_ that the drawing shows
  LimitTick limit_;
  std::unordered_map<uint32_t, int32_t> block_by_handle_;
  std::unordered_map<uint32_t, std::vector<int32_t>> inserts_by_block_;
  std::unordered_map<uint32_t, std::vector<int32_t>> inserts_by_owner_;  // owner handle -> references
  OwnerIndex block_owner_;
  OwnerIndex attribute_owner_;
  struct DrawnBlock {
    uint32_t kind;
    EntitySpace space;
  };
  std::unordered_map<uint32_t, DrawnBlock> drawn_blocks_;  // only with the structured channel
  std::unordered_set<uint32_t> frozen_;                    // handles of frozen layers
  std::vector<std::pair<uint32_t, int32_t>> by_handle_;  // references by handle
  EntitySpace top_space_;  // where the top-level reference being placed stands
};

}  // namespace

Status resolve_and_write(DwgContext& ctx) {
  Resolver r(ctx);
  return r.run();
}

}  // namespace vx::dwg
