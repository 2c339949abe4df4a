// The collection's stores keep every element and byte where it was put, across the small first
// block, the huge-page blocks after it, and texts longer than a block.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dxf/collection.h"

namespace vx::dxf {
namespace {

TEST(Collection, BlockListKeepsElementsInPlaceAcrossItsBlocks) {
  BlockList<DxfText> texts;
  const size_t count = BlockList<DxfText>::kFirst + 2 * BlockList<DxfText>::kBlock + 5;
  std::vector<const DxfText*> addresses;
  for (size_t i = 0; i < count; ++i) {
    DxfText t;
    t.position.x = static_cast<double>(i);
    t.text_length = static_cast<uint32_t>(i);
    texts.push_back(t);
    addresses.push_back(&texts.back());
  }
  ASSERT_EQ(texts.size(), count);
  for (size_t i = 0; i < count; ++i) {
    ASSERT_EQ(texts[i].text_length, i);
    ASSERT_EQ(&texts[i], addresses[i]) << i;  // growth moved nothing
  }
  texts.pop_back();
  EXPECT_EQ(texts.back().text_length, count - 2);
}

TEST(CollectionStore, TextsKeepTheirBytesAcrossBlocksAndOwnBlocks) {
  TextStore store;
  std::vector<std::pair<TextStore::Place, std::string>> kept;
  // Enough texts to fill the first block and several huge-page blocks, with texts longer than
  // either kind of block among them.
  for (size_t i = 0; i < 200000; ++i) {
    std::string text = "text " + std::to_string(i);
    if (i == 5) text = std::string(kFirstBlockBytes + 1, 'a');
    if (i == 150000) text = std::string(kLargeBlockBytes + 3, 'b');
    TextStore::Place place;
    ASSERT_TRUE(store.add(text, place));
    kept.emplace_back(place, std::move(text));
  }
  for (const auto& [place, text] : kept)
    ASSERT_EQ(store.get(place, static_cast<uint32_t>(text.size())), text);
}

}  // namespace
}  // namespace vx::dxf
