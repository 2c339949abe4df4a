// The store of text bytes: views that stay valid as it grows, texts longer than a block.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dwg/objects/text_store.h"

namespace {

using vx::dwg::StoredBytes;
using vx::dwg::TextStore;

std::string as_string(const TextStore& store, StoredBytes b) {
  const uint8_t* data = store.data(b);
  return data == nullptr ? std::string() : std::string(data, data + b.size());
}

TEST(TextStore, ViewsStayValidAsTheStoreGrowsIntoNewBlocks) {
  // Enough texts to fill the first block and several huge-page blocks after it, with a few texts
  // longer than a block between them; every view still shows its own bytes at the end.
  TextStore store;
  std::vector<StoredBytes> views;
  std::vector<std::string> expected;
  for (int i = 0; i < 300000; ++i) {
    std::string s = "text " + std::to_string(i);
    if (i % 100000 == 7) s.append(size_t{3} << 20, static_cast<char>('a' + i % 26));  // longer than a block
    std::vector<uint8_t> bytes(s.begin(), s.end());
    views.push_back(store.keep(bytes));
    expected.push_back(std::move(s));
  }
  EXPECT_GT(store.blocks(), 3u);
  for (size_t i = 0; i < views.size(); ++i) ASSERT_EQ(as_string(store, views[i]), expected[i]) << i;
}

TEST(TextStore, EmptyAndJoinedTexts) {
  TextStore store;
  EXPECT_TRUE(store.keep(std::vector<uint8_t>{}).empty());
  EXPECT_EQ(store.data(StoredBytes{}), nullptr);
  EXPECT_EQ(store.blocks(), 0u);  // nothing kept, nothing taken
  const std::vector<uint8_t> prefix{'X', 'r', 'e', 'f', ' '}, path{'a', '.', 'd', 'w', 'g'}, none;
  EXPECT_EQ(as_string(store, store.keep_joined(prefix, path)), "Xref a.dwg");
  EXPECT_EQ(as_string(store, store.keep_joined(none, path)), "a.dwg");
  EXPECT_TRUE(store.keep_joined(none, none).empty());
}

}  // namespace
