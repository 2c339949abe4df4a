#pragma once
// Block placement shared by the object layers: where a block reference puts the texts of its block
// (and of the references nested in it), and the reading order of the placed texts. The layers'
// rules differ in what the published behaviour of their plug-ins fixes, and those differences are
// switches here:
//   - scale and base point: R13/R14 drawings place a block text at insertion + scale * (p - base);
//     later ones, like the DXF readers, move it by the insertion point only;
//   - nesting: how many levels of references inside blocks are followed.
// What a block holds and which texts a layer writes stay with the layer (its `Members`).
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace vx::dwg {

struct PlacementRules {
  bool scale_and_base_point = false;
  int max_depth = 2;  // 1: only the block of a top-level reference; 2: one level of nesting; ...
};

inline constexpr PlacementRules kR14Placement{true, 32};
inline constexpr PlacementRules kR2000Placement{false, 32};

// What a reference contributes to a placement: its insertion point and scale, and its block's base
// point.
struct ReferencePlace {
  double x = 0, y = 0, z = 0;
  double sx = 1, sy = 1, sz = 1;
  double bx = 0, by = 0, bz = 0;
};

// Block coordinates to drawing coordinates: p -> offset + scale * p, per axis.
struct Placement {
  double ox = 0, oy = 0, oz = 0;
  double kx = 1, ky = 1, kz = 1;

  // The placement of a reference that stands in this placement's block.
  Placement then(const ReferencePlace& r, const PlacementRules& rules) const {
    Placement t;
    if (!rules.scale_and_base_point) {
      t = *this;
      t.ox += kx * r.x;
      t.oy += ky * r.y;
      t.oz += kz * r.z;
      return t;
    }
    t.kx = kx * r.sx;
    t.ky = ky * r.sy;
    t.kz = kz * r.sz;
    t.ox = ox + kx * (r.x - r.sx * r.bx);
    t.oy = oy + ky * (r.y - r.sy * r.by);
    t.oz = oz + kz * (r.z - r.sz * r.bz);
    return t;
  }
  double x(double v) const { return ox + kx * v; }
  double y(double v) const { return oy + ky * v; }
  double z(double v) const { return oz + kz * v; }
};

// Places a top-level reference and, depth first, the references nested in its block, each block at
// most once on the way down (a block that places itself, directly or not, is not followed again).
// `Members` is the layer's view of its tables:
//   const Block* block_of(Ref)                          the block a reference places, or null
//   ReferencePlace place_of(Ref, const Block*)          (no base point without a block)
//   void place_members(Ref, const Block*, const Placement&, int depth)   writes what the reference
//                                                        shows: its block's texts, its own values
//   template <class F> void for_each_nested(Ref, const Block&, F&&)      calls F(Ref) per reference
//                                                        inside the block
//   bool exhausted()                                    a bound on the work is reached
template <class Members, class Ref, class Block>
class BlockExpansion {
 public:
  BlockExpansion(Members& members, const PlacementRules& rules) : m_(members), rules_(rules) {}

  void place(Ref top) {
    stack_.clear();
    visit(top, Placement{}, 0);
  }

 private:
  void visit(Ref ref, const Placement& outer, int depth) {
    if (m_.exhausted()) return;
    const Block* block = m_.block_of(ref);
    const Placement at = outer.then(m_.place_of(ref, block), rules_);
    m_.place_members(ref, block, at, depth);
    if (block == nullptr || depth + 1 >= rules_.max_depth) return;
    stack_.push_back(block);
    m_.for_each_nested(ref, *block, [&](Ref inner) {
      const Block* nested = m_.block_of(inner);
      if (nested != nullptr && std::find(stack_.begin(), stack_.end(), nested) != stack_.end()) return;
      visit(inner, at, depth + 1);
    });
    stack_.pop_back();
  }

  Members& m_;
  PlacementRules rules_;
  std::vector<const Block*> stack_;
};

// Reading order: top to bottom, then left to right; a stable sort keeps the order of equal
// positions. A coordinate that is not a number sorts last, so that the order stays a strict weak
// order whatever the drawing holds. `pos(e)` gives an element's (x, y).
template <class T, class Pos>
void sort_reading_order(std::vector<T>& v, Pos pos) {
  const auto key_y = [](double d) { return std::isnan(d) ? -std::numeric_limits<double>::infinity() : d; };
  const auto key_x = [](double d) { return std::isnan(d) ? std::numeric_limits<double>::infinity() : d; };
  std::stable_sort(v.begin(), v.end(), [&](const T& a, const T& b) {
    const auto [ax, ay] = pos(a);
    const auto [bx, by] = pos(b);
    if (key_y(ay) != key_y(by)) return key_y(ay) > key_y(by);
    return key_x(ax) < key_x(bx);
  });
}

}  // namespace vx::dwg
