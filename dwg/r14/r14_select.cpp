#include "dwg/r14/r14_select.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "common/text_items.h"
#include "dwg/block_placement.h"

namespace vx::dwg::r14 {
namespace {

// Indices of a table sorted by handle, for finding the members of a handle range quickly.
template <class T>
struct ByHandle {
  std::vector<uint32_t> order;
  const std::vector<T>* rows = nullptr;

  explicit ByHandle(const std::vector<T>& r) : rows(&r) {
    order.resize(r.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return r[a].handle < r[b].handle; });
  }
  // Members with first <= handle <= last, in handle order (collection order among equal handles).
  std::pair<const uint32_t*, const uint32_t*> range(uint32_t first, uint32_t last) const {
    const auto& r = *rows;
    auto lo = std::lower_bound(order.begin(), order.end(), first, [&](uint32_t i, uint32_t h) { return r[i].handle < h; });
    auto hi = std::upper_bound(lo, order.end(), last, [&](uint32_t h, uint32_t i) { return h < r[i].handle; });
    return {order.data() + (lo - order.begin()), order.data() + (hi - order.begin())};
  }
};

// The union of handle ranges as disjoint ranges in ascending order, so that a question about many
// overlapping ranges costs no more than one about a single range.
std::vector<HandleRange> merged(std::vector<HandleRange> ranges) {
  ranges.erase(std::remove_if(ranges.begin(), ranges.end(), [](const HandleRange& r) { return r.first > r.last; }),
               ranges.end());
  std::sort(ranges.begin(), ranges.end(), [](const HandleRange& a, const HandleRange& b) { return a.first < b.first; });
  std::vector<HandleRange> out;
  for (const HandleRange& r : ranges) {
    if (!out.empty() && r.first <= out.back().last) out.back().last = std::max(out.back().last, r.last);
    else out.push_back(r);
  }
  return out;
}

bool any_holds(const std::vector<HandleRange>& disjoint, uint32_t h) {
  auto it = std::upper_bound(disjoint.begin(), disjoint.end(), h,
                             [](uint32_t v, const HandleRange& r) { return v < r.first; });
  return it != disjoint.begin() && std::prev(it)->holds(h);
}

class Selector {
 public:
  Selector(Tables& t, const SelectLimits& limits)
      : t_(t), limits_(limits), texts_(t.texts), dims_(t.dimensions), inserts_(t.inserts) {
    for (size_t i = 0; i < t.blocks.size(); ++i) block_index_.emplace(t.blocks[i].handle, i);
  }

  // The attribute values of a reference placed in model or paper space are that reference's own
  // text: they stay where they are, whatever the rules for owned items say.
  bool reference_attribute(const TextItem& x) const {
    return x.attribute && !x.tag && x.parent != 0 && top_inserts_.count(x.parent) != 0;
  }
  // The reference of model or paper space whose attribute value x is, or null.
  const InsertRecord* reference_of(const TextItem& x) const {
    if (!reference_attribute(x)) return nullptr;
    return &t_.inserts[top_inserts_.find(x.parent)->second];
  }

  void run(std::vector<PlacedText>& out) {
    suppress_frozen();
    suppress_dimension_blocks();
    suppress_paper_and_blocks();
    expand_references();
    order(out);
  }

 private:
  BlockRecord* block(uint32_t handle) {
    auto it = block_index_.find(handle);
    return it == block_index_.end() ? nullptr : &t_.blocks[it->second];
  }

  template <class F>
  void for_texts_in(uint32_t first, uint32_t last, F&& f) {
    if (first > last) return;
    auto [b, e] = texts_.range(first, last);
    for (auto p = b; p != e; ++p) f(t_.texts[*p], *p);
  }

  void suppress_frozen() {
    std::unordered_set<uint32_t> frozen;
    for (const LayerRecord& l : t_.layers)
      if (l.frozen) frozen.insert(l.handle);
    if (frozen.empty()) return;
    for (TextItem& x : t_.texts) {
      if (frozen.count(x.layer)) {
        x.state = -1;
        x.frozen = 1;
      }
    }
    for (DimensionRecord& d : t_.dimensions)
      if (frozen.count(d.layer)) d.index = -1;
    for (InsertRecord& i : t_.inserts)
      if (frozen.count(i.layer)) i.suppressed = -1;
  }

  template <class F>
  void for_texts_in_union(const std::vector<HandleRange>& ranges, F&& f) {
    for (const HandleRange& r : merged(ranges)) for_texts_in(r.first, r.last, f);
  }

  // The first item (in collection order) of a block's entity range, through a table of range minima
  // over the items in handle order, so that each question costs a constant time.
  TextItem* first_item_of(const BlockRecord& b, uint32_t* index = nullptr) {
    if (b.first_entity > b.last_entity) return nullptr;
    auto [lo, hi] = texts_.range(b.first_entity, b.last_entity);
    if (lo == hi) return nullptr;
    if (minima_.empty()) build_minima();
    size_t from = static_cast<size_t>(lo - texts_.order.data()), count = static_cast<size_t>(hi - lo);
    int level = 0;
    while ((size_t{2} << level) <= count) ++level;
    uint32_t best = std::min(minima_[level][from], minima_[level][from + count - (size_t{1} << level)]);
    if (index) *index = best;
    return &t_.texts[best];
  }

  void build_minima() {
    const size_t n = texts_.order.size();
    minima_.push_back(texts_.order);
    for (size_t width = 2; width <= n; width *= 2) {
      const std::vector<uint32_t>& prev = minima_.back();
      std::vector<uint32_t> next(n - width + 1);
      for (size_t i = 0; i + width <= n; ++i) next[i] = std::min(prev[i], prev[i + width / 2]);
      minima_.push_back(std::move(next));
    }
  }

  void suppress_dimension_blocks() {
    for (const InsertRecord& i : t_.inserts)
      if (i.suppressed != -1 && i.owned_by_code3) top_inserts_.emplace(i.handle, static_cast<uint32_t>(&i - t_.inserts.data()));
    if (t_.dimstyle_refs.empty()) {
      for (TextItem& x : t_.texts)
        if (x.owner != 0 && !block(x.owner)) x.state = -1;
    } else {
      std::unordered_set<uint32_t> refs(t_.dimstyle_refs.begin(), t_.dimstyle_refs.end());
      for (const DimensionRecord& d : t_.dimensions) {
        if (d.index == -1 || !refs.count(d.handle)) continue;
        if (BlockRecord* b = block(d.block)) b->in_use = 1;
      }
      std::vector<HandleRange> unused;
      for (const BlockRecord& b : t_.blocks)
        if (b.anonymous && !b.in_use) unused.push_back({b.first_entity, b.last_entity});
      for_texts_in_union(unused, [](TextItem& x, uint32_t) {
        if (!x.relative_owner) x.state = -1;
      });
    }
    // A dimension inside a named block: its text is placed with the block's references instead.
    std::vector<HandleRange> named;
    for (const BlockRecord& b : t_.blocks)
      if (!b.anonymous) named.push_back({b.first_entity, b.last_entity});
    named_ = merged(std::move(named));
    for (const DimensionRecord& d : t_.dimensions) {
      if (!inside_named_block(d.handle)) continue;
      if (BlockRecord* own = block(d.block))
        if (TextItem* first = first_item_of(*own)) first->state = -1;
    }
    // Owned items count only inside blocks that a dimension draws.
    // Each such item holds the entity mode of the first dimension that draws its block, plus one
    // (the mode stays unknown where overlapping ranges would cost more than the work bound).
    std::vector<HandleRange> dimension_blocks;
    for (const DimensionRecord& d : t_.dimensions)
      if (BlockRecord* b = block(d.block)) dimension_blocks.push_back({b->first_entity, b->last_entity});
    std::vector<uint8_t>& keep = in_dimension_block_;
    keep.assign(t_.texts.size(), 0);
    for_texts_in_union(dimension_blocks, [&](TextItem&, uint32_t i) { keep[i] = kModeUnknown + 1; });
    size_t work = t_.item_facts ? 0 : limits_.max_work + 1;  // only the structured channel asks
    for (const DimensionRecord& d : t_.dimensions) {
      if (work > limits_.max_work) break;
      const BlockRecord* b = block(d.block);
      if (b == nullptr || d.entity_mode == kModeUnknown) continue;
      for_texts_in(b->first_entity, b->last_entity, [&](TextItem&, uint32_t i) {
        if (++work <= limits_.max_work && keep[i] == kModeUnknown + 1) keep[i] = static_cast<uint8_t>(d.entity_mode + 1);
      });
    }
    for (size_t i = 0; i < t_.texts.size(); ++i) {
      TextItem& x = t_.texts[i];
      if ((x.owner != 0 || x.relative_owner) && !keep[i] && !reference_attribute(x)) x.state = -1;
    }
  }

  bool inside_named_block(uint32_t handle) const { return any_holds(named_, handle); }

  void suppress_paper_and_blocks() {
    const bool have = t_.have_active_paper;
    const HandleRange active = t_.active_paper;
    for (const HandleRange& r : t_.paper_ranges) {
      if (have && r.first == active.first && r.last == active.last) continue;
      for_texts_in(r.first, r.last, [](TextItem& x, uint32_t) {
        if (x.kind != 1) x.state = -1;
      });
    }
    for_texts_in_union(named_, [](TextItem& x, uint32_t) {
      if (x.kind != 1) x.state = -1;
    });
    // With a paper space in use, owned items and attributes outside it are dropped; the texts of
    // dimension blocks and the attribute values of references are kept, since they are the text of
    // dimensions and references wherever those lie.
    if (have && active.last > active.first && active.last - active.first > 4) {
      for (size_t i = 0; i < t_.texts.size(); ++i) {
        TextItem& x = t_.texts[i];
        if (!(x.attribute || x.owner != 0) || active.holds(x.handle)) continue;
        if (in_dimension_block_[i] || reference_attribute(x)) continue;
        x.state = -1;
      }
    }
    // Every item inside a block that a reference places is claimed by the references.
    std::vector<HandleRange> placed;
    std::unordered_set<uint32_t> seen;
    for (const InsertRecord& ins : t_.inserts) {
      if (ins.suppressed == -1 || !ins.owned_by_code3 || !seen.insert(ins.block).second) continue;
      if (const BlockRecord* b = block(ins.block)) placed.push_back({b->first_entity, b->last_entity});
    }
    for_texts_in_union(placed, [](TextItem& x, uint32_t) {
      if (x.claimed) return;
      x.state = -1;
      x.claimed = 1;
    });
  }

  void expand_references() {
    for (const BlockBoundary& s : t_.block_starts) start_offset_.emplace(s.handle, s.offset);
    for (const BlockBoundary& e : t_.block_ends) end_offset_.emplace(e.handle, e.offset);
    for (BlockRecord& b : t_.blocks) {
      auto s = start_offset_.find(b.block_entity);
      if (s != start_offset_.end()) b.block_offset = static_cast<int64_t>(s->second);
      auto e = end_offset_.find(b.endblk_entity);
      if (e != end_offset_.end()) b.endblk_offset = static_cast<int64_t>(e->second);
    }
    BlockExpansion<Selector, size_t, BlockRecord> expansion(*this, kR14Placement);
    for (size_t i = 0; i < t_.inserts.size(); ++i) {
      const InsertRecord& ins = t_.inserts[i];
      if (ins.suppressed == -1 || !ins.owned_by_code3) continue;
      top_mode_ = ins.entity_mode;
      top_kind_ = ins.is_table ? OVK_ITEM_TABLE_CELL : 0;
      expansion.place(i);
    }
  }

 public:
  // The expansion's view of the tables (see BlockExpansion).
  // The block a reference places, anonymous ones (dynamic blocks, table cells) included; external
  // references have no texts here.
  const BlockRecord* block_of(size_t reference) {
    const BlockRecord* b = block(t_.inserts[reference].block);
    if (b == nullptr || b->xref) return nullptr;
    return b;
  }
  ReferencePlace place_of(size_t reference, const BlockRecord* b) const {
    const InsertRecord& ins = t_.inserts[reference];
    if (b == nullptr) return {ins.x, ins.y, ins.z, ins.sx, ins.sy, ins.sz};
    return {ins.x, ins.y, ins.z, ins.sx, ins.sy, ins.sz, b->bx, b->by, b->bz};
  }
  // The attribute values of a reference stay where they are: only its block's texts are placed.
  void place_members(size_t, const BlockRecord* b, const Placement& at, int depth) {
    if (b != nullptr) place_members_of(*b, at, depth);
  }
  template <class F>
  void for_each_nested(size_t reference, const BlockRecord& b, F&& f) {
    if (b.first_entity <= b.last_entity) {
      auto [lo, hi] = inserts_.range(b.first_entity, b.last_entity);
      for (auto p = lo; p != hi && !exhausted(); ++p) {
        ++work_;
        if (*p != reference && t_.inserts[*p].suppressed != -1 && between_boundaries(b, t_.inserts[*p]))
          f(static_cast<size_t>(*p));
      }
    }
    // References the block owns that its entity range misses: its entities need not come in the
    // order of their handles, nor lie between its BLOCK and ENDBLK entities in the file.
    if (!owned_inserts_indexed_) {
      owned_inserts_indexed_ = true;
      for (uint32_t i = 0; i < t_.inserts.size(); ++i)
        if (t_.inserts[i].owner != 0) owned_inserts_.emplace(t_.inserts[i].owner, i);
    }
    auto [lo, hi] = owned_inserts_.equal_range(b.handle);
    for (auto it = lo; it != hi && !exhausted(); ++it) {
      ++work_;
      const InsertRecord& n = t_.inserts[it->second];
      if (it->second == reference || n.suppressed == -1) continue;
      if (b.holds(n.handle) && between_boundaries(b, n)) continue;  // offered above
      f(static_cast<size_t>(it->second));
    }
  }

  // A reference in a block's entity range is one of its members when it lies between the block's
  // BLOCK and ENDBLK entities in the file (where those are known and in that order).
  static bool between_boundaries(const BlockRecord& b, const InsertRecord& n) {
    if (b.block_offset < 0 || b.endblk_offset < 0 || b.block_offset >= b.endblk_offset) return true;
    const int64_t at = static_cast<int64_t>(n.file_offset);
    return at > b.block_offset && at < b.endblk_offset;
  }

  bool exhausted() const {
    return copies_.size() >= limits_.max_copies || visits_ >= limits_.max_visits || work_ >= limits_.max_work;
  }

 private:

  // `b`: the block that shows the text; `kind`: what the text is there (0: its own kind).
  void place(const Placement& tr, double x, double y, double z, uint32_t item, const BlockRecord& b,
             uint8_t kind = 0) {
    if (copies_.size() >= limits_.max_copies) return;
    PlacedText p;
    p.x = tr.x(x);
    p.y = tr.y(y);
    p.z = tr.z(z);
    p.item = item;
    p.kind = kind;
    p.entity_mode = top_mode_;
    p.block = static_cast<int32_t>(&b - t_.blocks.data());
    copies_.push_back(p);
  }

  void place_members_of(const BlockRecord& b, const Placement& tr, int depth) {
    ++visits_;
    const auto place_member = [&](TextItem& x, uint32_t i) {
      if (++work_ > limits_.max_work || x.frozen || x.tag) return;
      place(tr, x.x, x.y, x.z, i, b, depth == 0 ? top_kind_ : 0);
    };
    for_texts_in(b.first_entity, b.last_entity, place_member);
    // A table's block lists its cells in the order it made them, which need not be the order of
    // their handles: the cells its entity range misses are found by their owner.
    if (depth == 0 && top_kind_ == OVK_ITEM_TABLE_CELL) {
      if (!owned_texts_indexed_) index_owned_texts();
      auto [lo, hi] = owned_texts_.equal_range(b.handle);
      for (auto it = lo; it != hi; ++it) {
        TextItem& x = t_.texts[it->second];
        if (!b.holds(x.handle)) place_member(x, it->second);
      }
    }
    if (b.first_entity > b.last_entity) return;
    auto [dlo, dhi] = dims_.range(b.first_entity, b.last_entity);
    for (auto p = dlo; p != dhi && !exhausted(); ++p) {
      ++work_;
      const DimensionRecord& d = t_.dimensions[*p];
      if (d.index == -1) continue;
      const BlockRecord* own = block(d.block);
      uint32_t index = 0;
      TextItem* first = own ? first_item_of(*own, &index) : nullptr;
      if (!first || first->frozen) continue;
      first->state = -1;
      place(tr, d.x, d.y, 0, index, b, OVK_ITEM_DIMENSION);
    }
  }

  // Texts owned by a block (entity mode 0), by the owner's handle.
  void index_owned_texts() {
    for (uint32_t i = 0; i < t_.texts.size(); ++i) {
      const TextItem& x = t_.texts[i];
      if (x.entity_mode == kModeOwned && x.parent != 0) owned_texts_.emplace(x.parent, i);
    }
    owned_texts_indexed_ = true;
  }

  void order(std::vector<PlacedText>& out) {
    out.clear();
    out.reserve(t_.texts.size() + copies_.size());
    for (uint32_t i = 0; i < t_.texts.size(); ++i) {
      const TextItem& x = t_.texts[i];
      if (x.state == -1) continue;
      PlacedText p{x.x, x.y, x.z, i};
      p.entity_mode = x.entity_mode;
      if (in_dimension_block_[i] != 0) {
        p.kind = OVK_ITEM_DIMENSION;
        p.entity_mode = static_cast<uint8_t>(in_dimension_block_[i] - 1);
      } else if (const InsertRecord* ref = reference_of(x)) {
        p.entity_mode = ref->entity_mode;
        if (const BlockRecord* b = block(ref->block)) p.block = static_cast<int32_t>(b - t_.blocks.data());
      }
      out.push_back(p);
    }
    out.insert(out.end(), copies_.begin(), copies_.end());
    sort_reading_order(out, [](const PlacedText& p) { return std::pair<double, double>(p.x, p.y); });
  }

  Tables& t_;
  SelectLimits limits_;
  ByHandle<TextItem> texts_;
  ByHandle<DimensionRecord> dims_;
  ByHandle<InsertRecord> inserts_;
  std::unordered_map<uint32_t, size_t> block_index_;
  std::unordered_map<uint32_t, uint32_t> top_inserts_;  // handle -> index of a reference of model or paper space
  uint8_t top_mode_ = kModeUnknown;  // entity mode of the reference being expanded
  uint8_t top_kind_ = 0;             // what its block's own texts are (table cells), 0: their own kind
  std::vector<uint8_t> in_dimension_block_;  // per item: inside a block that a dimension draws
  std::unordered_map<uint32_t, uint64_t> start_offset_;
  std::unordered_map<uint32_t, uint64_t> end_offset_;
  std::vector<PlacedText> copies_;
  std::unordered_multimap<uint32_t, uint32_t> owned_texts_;  // owner handle -> text index
  std::unordered_multimap<uint32_t, uint32_t> owned_inserts_;  // owner handle -> reference index
  bool owned_texts_indexed_ = false;
  bool owned_inserts_indexed_ = false;
  size_t visits_ = 0;
  size_t work_ = 0;  // members examined by the expansion
  std::vector<HandleRange> named_;  // entity ranges of the named blocks, merged
  std::vector<std::vector<uint32_t>> minima_;  // minima_[k][i]: smallest item index among 2^k in handle order
};

}  // namespace

void select_texts(Tables& tables, std::vector<PlacedText>& out, const SelectLimits& limits) {
  Selector s(tables, limits);
  s.run(out);
}

}  // namespace vx::dwg::r14
