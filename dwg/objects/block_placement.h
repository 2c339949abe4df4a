#pragma once
// Block placement of the object layer: where a block reference puts the texts of its block (and of
// the references nested in it), and the reading order of the placed texts. Like the DXF readers, a
// block's texts move by the insertion point of each reference that places them; references inside
// blocks are followed to `max_depth` levels, each block at most once on the way down.
// What a block holds and which texts are written stay with the resolver (its `Members`).
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace vx::dwg {

// How many levels of references are followed: 1, only the block of a top-level reference; 2, one
// level of nesting; ...
inline constexpr int kMaxPlacementDepth = 32;

// What a reference contributes to a placement: its insertion point.
struct ReferencePlace {
  double x = 0, y = 0, z = 0;
};

// Block coordinates to drawing coordinates: p -> p + offset.
struct Placement {
  double ox = 0, oy = 0, oz = 0;

  // The placement of a reference that stands in this placement's block.
  Placement then(const ReferencePlace& r) const { return {ox + r.x, oy + r.y, oz + r.z}; }
  double x(double v) const { return ox + v; }
  double y(double v) const { return oy + v; }
  double z(double v) const { return oz + v; }
};

// Places a top-level reference and, depth first, the references nested in its block, each block at
// most once on the way down (a block that places itself, directly or not, is not followed again).
// `Members` is the layer's view of its tables:
//   const Block* block_of(Ref)                          the block a reference places, or null
//   ReferencePlace place_of(Ref)                         its insertion point
//   void place_members(Ref, const Block*, const Placement&, int depth)   writes what the reference
//                                                        shows: its block's texts, its own values
//   template <class F> void for_each_nested(Ref, const Block&, F&&)      calls F(Ref) per reference
//                                                        inside the block
//   bool exhausted()                                    a bound on the work is reached
template <class Members, class Ref, class Block>
class BlockExpansion {
 public:
  explicit BlockExpansion(Members& members, int max_depth = kMaxPlacementDepth)
      : m_(members), max_depth_(max_depth) {}

  void place(Ref top) {
    stack_.clear();
    visit(top, Placement{}, 0);
  }

 private:
  void visit(Ref ref, const Placement& outer, int depth) {
    if (m_.exhausted()) return;
    const Block* block = m_.block_of(ref);
    const Placement at = outer.then(m_.place_of(ref));
    m_.place_members(ref, block, at, depth);
    if (block == nullptr || depth + 1 >= max_depth_) return;
    stack_.push_back(block);
    m_.for_each_nested(ref, *block, [&](Ref inner) {
      const Block* nested = m_.block_of(inner);
      if (nested != nullptr && std::find(stack_.begin(), stack_.end(), nested) != stack_.end()) return;
      visit(inner, at, depth + 1);
    });
    stack_.pop_back();
  }

  Members& m_;
  int max_depth_;
  std::vector<const Block*> stack_;
};

// Reading order: top to bottom, then left to right; at one position the lower `rank` first (what
// the drawing shows before what it hides); a stable sort keeps the order of the rest. A coordinate
// that is not a number sorts last, so that the order stays a strict weak order whatever the
// drawing holds. `pos(e)` gives an element's (x, y), `rank(e)` an unsigned number.
template <class T, class A, class Pos, class Rank>
void sort_reading_order(std::vector<T, A>& v, Pos pos, Rank rank) {
  const auto key_y = [](double d) { return std::isnan(d) ? -std::numeric_limits<double>::infinity() : d; };
  const auto key_x = [](double d) { return std::isnan(d) ? std::numeric_limits<double>::infinity() : d; };
  std::stable_sort(v.begin(), v.end(), [&](const T& a, const T& b) {
    const auto [ax, ay] = pos(a);
    const auto [bx, by] = pos(b);
    if (key_y(ay) != key_y(by)) return key_y(ay) > key_y(by);
    if (key_x(ax) != key_x(bx)) return key_x(ax) < key_x(bx);
    return rank(a) < rank(b);
  });
}
template <class T, class A, class Pos>
void sort_reading_order(std::vector<T, A>& v, Pos pos) {
  sort_reading_order(v, pos, [](const T&) { return 0u; });
}

}  // namespace vx::dwg
