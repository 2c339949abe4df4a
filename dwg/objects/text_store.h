#pragma once
// The bytes of a drawing's texts (values, tags, defaults), kept in blocks that never move: a text
// record holds a view of its bytes, not a vector of its own, so collecting 100 000 texts takes no
// allocation per text, and the views stay valid as the store grows.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "dwg/base/large_block.h"

namespace vx::dwg {

// Where bytes kept in a TextStore lie (or none): their block and place in it, and their length, in
// 8 bytes. The store gives their address (TextStore::data), valid as long as the store.
class StoredBytes {
 public:
  StoredBytes() = default;
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

 private:
  friend class TextStore;
  StoredBytes(uint32_t place, uint32_t size) : place_(place), size_(size) {}
  uint32_t place_ = 0;  // the block's number above kPlaceBits, the offset in it below
  uint32_t size_ = 0;
};

class TextStore {
 public:
  // Copies `size` bytes into the store; an empty view for none. Every block taken is charged to
  // the drawing's memory limit. Throws std::bad_alloc when there is no memory, when one text is
  // longer than a view can say (4 GiB; no object of a readable drawing holds one), or when the
  // store would take more than 2048 blocks (4 GiB of text at the least).
  StoredBytes keep(const uint8_t* data, size_t size);
  StoredBytes keep(const std::vector<uint8_t>& bytes) { return keep(bytes.data(), bytes.size()); }
  // The view with `prefix` and then `bytes` in one run.
  StoredBytes keep_joined(const std::vector<uint8_t>& prefix, const std::vector<uint8_t>& bytes);

  // The first of the kept bytes; null for none.
  const uint8_t* data(StoredBytes b) const {
    return b.size_ == 0 ? nullptr : blocks_[b.place_ >> kPlaceBits].data() + (b.place_ & kOffsetMask);
  }

  size_t blocks() const { return blocks_.size(); }

 private:
  // A place is a block's number and an offset below 2 MiB: every block but one kept for a single
  // long text (which starts at its offset 0) is at most 2 MiB long.
  static constexpr unsigned kPlaceBits = 21;
  static constexpr uint32_t kOffsetMask = (uint32_t{1} << kPlaceBits) - 1;
  static constexpr size_t kMostBlocks = size_t{1} << (32 - kPlaceBits);

  // Room for `size` bytes, and its place.
  uint8_t* room(size_t size, uint32_t& place);

  std::vector<LargeBlock> blocks_;
  uint8_t* next_ = nullptr;  // the free part of the last ordinary block
  size_t left_ = 0;
  uint32_t next_place_ = 0;  // the place of next_
};

}  // namespace vx::dwg
