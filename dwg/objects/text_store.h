#pragma once
// The bytes of a drawing's texts (values, tags, defaults), kept in blocks that never move: a text
// record holds a view of its bytes, not a vector of its own, so collecting 100 000 texts takes no
// allocation per text, and the views stay valid as the store grows.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "dwg/base/large_block.h"

namespace vx::dwg {

// A view of bytes kept in a TextStore (or empty): valid as long as the store.
class StoredBytes {
 public:
  StoredBytes() = default;
  StoredBytes(const uint8_t* data, uint32_t size) : data_(data), size_(size) {}
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const uint8_t* begin() const { return data_; }
  const uint8_t* end() const { return data_ + size_; }

 private:
  const uint8_t* data_ = nullptr;
  uint32_t size_ = 0;
};

class TextStore {
 public:
  // Copies `size` bytes into the store; an empty view for none. Every block taken is charged to
  // the drawing's memory limit. Throws std::bad_alloc when there is no memory, or when one text
  // is longer than a view can say (4 GiB; no object of a readable drawing holds one).
  StoredBytes keep(const uint8_t* data, size_t size);
  StoredBytes keep(const std::vector<uint8_t>& bytes) { return keep(bytes.data(), bytes.size()); }
  // The view with `prefix` and then `bytes` in one run.
  StoredBytes keep_joined(const std::vector<uint8_t>& prefix, const std::vector<uint8_t>& bytes);

  size_t blocks() const { return blocks_.size(); }

 private:
  uint8_t* room(size_t size);

  std::vector<LargeBlock> blocks_;
  uint8_t* next_ = nullptr;  // the free part of the last ordinary block
  size_t left_ = 0;
};

}  // namespace vx::dwg
