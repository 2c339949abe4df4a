#include "dwg/r12/r12_select.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/contract.h"
#include "common/text_items.h"

namespace vx::dwg::r12 {

const EntityList* BlockLists::get(uint16_t block, Status& status) {
  if (block >= blocks_.size()) return nullptr;
  if (state_[block] == kUnread) {
    state_[block] = kMissing;
    const TableEntry& b = blocks_[block];
    if (!(b.flags & kBlockExternal)) {
      const Status read = walker_.read_block(b.address, texts_, lists_[block]);
      if (read.ok()) state_[block] = kRead;
      else status = read;
    }
  }
  return state_[block] == kRead ? &lists_[block] : nullptr;
}

namespace {

// Nested inserts deeper than this are not followed (real drawings stay far below it).
constexpr int kMaxDepth = 32;

// A 2D affine map: block coordinates to drawing coordinates.
struct Transform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;  // x' = a x + c y + tx, y' = b x + d y + ty
  void apply(double x, double y, double& ox, double& oy) const {
    ox = a * x + c * y + tx;
    oy = b * x + d * y + ty;
  }
  Transform then(const Transform& inner) const {  // this after inner
    Transform t;
    t.a = a * inner.a + c * inner.b;
    t.b = b * inner.a + d * inner.b;
    t.c = a * inner.c + c * inner.d;
    t.d = b * inner.c + d * inner.d;
    apply(inner.tx, inner.ty, t.tx, t.ty);
    return t;
  }
};

// Insertion point + rotation × scale × (point - base point).
Transform insert_transform(const InsertRecord& r, const EntityList& block) {
  const double cs = std::cos(r.rotation), sn = std::sin(r.rotation);
  Transform t;
  t.a = cs * r.scale_x;
  t.b = sn * r.scale_x;
  t.c = -sn * r.scale_y;
  t.d = cs * r.scale_y;
  t.tx = r.x - (t.a * block.base_x + t.c * block.base_y);
  t.ty = r.y - (t.b * block.base_x + t.d * block.base_y);
  return t;
}

class Placer {
 public:
  Placer(const SelectInput& in, std::vector<PlacedText>& out) : in_(in), out_(out) {}

  Status run() {
    out_.clear();
    place(*in_.model, Transform{}, kNoLayer, OVK_HIDDEN_NONE, 0);
    order();
    return status_;
  }

 private:
  static constexpr uint32_t kNoLayer = 0xFFFFFFFF;

  bool frozen(uint16_t layer) const {
    const auto& layers = *in_.layers;
    return layer < layers.size() && (layers[layer].flags & kLayerFrozen);
  }
  // Inside a block, entities on layer "0" take the layer of what places the block.
  bool frozen_in(uint16_t layer, uint32_t parent_layer) const {
    const auto& layers = *in_.layers;
    if (parent_layer != kNoLayer && layer < layers.size() && layers[layer].name == "0")
      return frozen(static_cast<uint16_t>(parent_layer));
    return frozen(layer);
  }
  uint32_t effective_layer(uint16_t layer, uint32_t parent_layer) const {
    const auto& layers = *in_.layers;
    if (parent_layer != kNoLayer && layer < layers.size() && layers[layer].name == "0") return parent_layer;
    return layer;
  }

  // Why the drawing hides a text placed under `parent_layer`, inside a placement that is itself hidden
  // for `outer` (OVK_HIDDEN_NONE: it is not): the text's own reason first, then the layers.
  uint8_t hidden_reason(const TextRecord& r, uint32_t parent_layer, uint8_t outer) const {
    if (r.hidden != OVK_HIDDEN_NONE) return r.hidden;
    if (outer != OVK_HIDDEN_NONE) return outer;
    return frozen_in(r.layer, parent_layer) ? OVK_HIDDEN_FROZEN_LAYER : OVK_HIDDEN_NONE;
  }
  // A placement (insert, dimension) under `parent_layer` inside one hidden for `outer`.
  uint8_t placement_hidden(uint16_t layer, uint32_t parent_layer, uint8_t outer) const {
    if (outer != OVK_HIDDEN_NONE) return outer;
    return frozen_in(layer, parent_layer) ? OVK_HIDDEN_FROZEN_LAYER : OVK_HIDDEN_NONE;
  }

  void emit(uint32_t text, const Transform& t, uint8_t hidden) {
    if (hidden != OVK_HIDDEN_NONE && !in_.include_hidden) return;
    if (out_.size() >= in_.max_placed) return;
    const TextRecord& r = (*in_.texts)[text];
    PlacedText p;
    p.text = text;
    p.block = block_;
    p.dimension = dimension_;
    p.hidden = hidden;
    t.apply(r.x, r.y, p.x, p.y);
    out_.push_back(p);
  }

  // `block_` and `dimension_` say what shows the list being placed: they are the block a text
  // comes from and whether that block draws a dimension. `outer`: why the placement of this list is
  // hidden (only followed with the texts the drawing hides).
  void place(const EntityList& list, const Transform& t, uint32_t parent_layer, uint8_t outer, int depth) {
    const int32_t outer_block = block_;
    const bool outer_dimension = dimension_;
    const auto& texts = *in_.texts;
    for (uint32_t i : list.texts) emit(i, t, hidden_reason(texts[i], parent_layer, outer));
    for (const InsertRecord& r : list.inserts) {
      const uint8_t hidden = placement_hidden(r.layer, parent_layer, outer);
      if (hidden != OVK_HIDDEN_NONE && !in_.include_hidden) continue;
      const uint32_t layer = effective_layer(r.layer, parent_layer);
      block_ = r.block;
      dimension_ = false;
      for (uint32_t k = 0; k < r.attribute_count; ++k) {
        const uint32_t i = list.attributes[r.first_attribute + k];
        emit(i, t, hidden_reason(texts[i], layer, hidden));
      }
      if (depth < kMaxDepth && !on_stack(r.block))
        if (const EntityList* block = in_.blocks->get(r.block, status_)) {
          stack_.push_back(r.block);
          place(*block, t.then(insert_transform(r, *block)), layer, hidden, depth + 1);
          stack_.pop_back();
        }
      block_ = outer_block;
      dimension_ = outer_dimension;
    }
    for (const DimensionRecord& d : list.dimensions) {
      const uint8_t hidden = placement_hidden(d.layer, parent_layer, outer);
      if ((hidden != OVK_HIDDEN_NONE && !in_.include_hidden) || depth >= kMaxDepth || on_stack(d.block)) continue;
      if (const EntityList* block = in_.blocks->get(d.block, status_)) {
        // The block of a dimension is drawn where the dimension stands: no insertion point.
        Transform shift;
        shift.tx = -block->base_x;
        shift.ty = -block->base_y;
        stack_.push_back(d.block);
        // A dimension drawn inside a placed block still names that block.
        block_ = outer_block;
        dimension_ = true;
        place(*block, t.then(shift), effective_layer(d.layer, parent_layer), hidden, depth + 1);
        block_ = outer_block;
        dimension_ = outer_dimension;
        stack_.pop_back();
      }
    }
  }

  bool on_stack(uint16_t block) const { return std::find(stack_.begin(), stack_.end(), block) != stack_.end(); }

  // Top to bottom, then left to right; at one position what the drawing shows before what it hides
  // (by reason), else equal positions keep their reading order. A position that is not a number
  // sorts last.
  void order() {
    auto key_y = [](double v) { return std::isnan(v) ? -std::numeric_limits<double>::infinity() : v; };
    auto key_x = [](double v) { return std::isnan(v) ? std::numeric_limits<double>::infinity() : v; };
    std::stable_sort(out_.begin(), out_.end(), [&](const PlacedText& a, const PlacedText& b) {
      const double ay = key_y(a.y), by = key_y(b.y);
      if (ay != by) return ay > by;
      const double ax = key_x(a.x), bx = key_x(b.x);
      if (ax != bx) return ax < bx;
      return a.hidden < b.hidden;
    });
  }

  const SelectInput& in_;
  std::vector<PlacedText>& out_;
  std::vector<uint16_t> stack_;
  Status status_;
  int32_t block_ = -1;
  bool dimension_ = false;
};

}  // namespace

Status select_texts(const SelectInput& in, std::vector<PlacedText>& out) { return Placer(in, out).run(); }

}  // namespace vx::dwg::r12
