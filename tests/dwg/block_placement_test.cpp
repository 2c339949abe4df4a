// Block placement of the DWG object layer: placements, nesting depth and cycles, and the reading
// order.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "dwg/objects/block_placement.h"

namespace {

using vx::dwg::BlockExpansion;
using vx::dwg::Placement;
using vx::dwg::ReferencePlace;

TEST(Placement, MovesByTheInsertionPointsOfTheNestedReferences) {
  // A reference at (100, 100) holding one at (5, 0): a block text at (1, 2) of the inner block.
  const Placement at = Placement{}.then({100, 100, 0}).then({5, 0, 1});
  EXPECT_DOUBLE_EQ(at.x(1), 106);
  EXPECT_DOUBLE_EQ(at.y(2), 102);
  EXPECT_DOUBLE_EQ(at.z(0), 1);
}

// Blocks by name, each placing the blocks listed; a reference is the name of the block it places.
struct Toy {
  std::map<std::string, std::vector<std::string>> blocks;
  std::vector<std::string> placed;  // block names in the order they were placed

  const std::vector<std::string>* block_of(const std::string& ref) const {
    auto it = blocks.find(ref);
    return it == blocks.end() ? nullptr : &it->second;
  }
  ReferencePlace place_of(const std::string&) const { return {}; }
  void place_members(const std::string& ref, const std::vector<std::string>* b, const Placement&, int) {
    if (b != nullptr) placed.push_back(ref);
  }
  template <class F>
  void for_each_nested(const std::string&, const std::vector<std::string>& b, F&& f) {
    for (const std::string& inner : b) f(inner);
  }
  bool exhausted() const { return placed.size() > 100; }
};

std::vector<std::string> expand(Toy& toy, int depth) {
  BlockExpansion<Toy, std::string, std::vector<std::string>> expansion(toy, depth);
  expansion.place("A");
  return toy.placed;
}

TEST(BlockExpansion, NestingDepthAndCycles) {
  Toy chain{{{"A", {"B"}}, {"B", {"C"}}, {"C", {}}}, {}};
  EXPECT_EQ(expand(chain, 1), (std::vector<std::string>{"A"}));
  chain.placed.clear();
  EXPECT_EQ(expand(chain, 2), (std::vector<std::string>{"A", "B"}));
  chain.placed.clear();
  EXPECT_EQ(expand(chain, 32), (std::vector<std::string>{"A", "B", "C"}));
  // A block that places itself, directly or through another, is not followed again; a block
  // placed twice side by side is placed twice.
  Toy cycle{{{"A", {"B", "A"}}, {"B", {"A", "C", "C"}}, {"C", {}}}, {}};
  EXPECT_EQ(expand(cycle, 32), (std::vector<std::string>{"A", "B", "C", "C"}));
}

TEST(ReadingOrder, TopToBottomThenLeftToRightNaNLast) {
  struct P {
    double x, y;
    int id;
  };
  std::vector<P> v = {{0, NAN, 1}, {5, 1, 2}, {1, 1, 3}, {NAN, 1, 4}, {0, 9, 5}, {1, 1, 6}};
  vx::dwg::sort_reading_order(v, [](const P& p) { return std::pair<double, double>(p.x, p.y); });
  std::vector<int> ids;
  for (const P& p : v) ids.push_back(p.id);
  EXPECT_EQ(ids, (std::vector<int>{5, 3, 6, 2, 4, 1}));
}

}  // namespace
