#pragma once
// A drawing held in memory (tests, fuzzing, a drawing read from a stream at once).
#include <algorithm>
#include <cstring>

#include "dwg/source.h"

namespace vx::dwg::r14 {

class MemorySource final : public Source {
 public:
  MemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  int64_t size() const override { return static_cast<int64_t>(size_); }
  size_t read_at(int64_t offset, void* buffer, size_t count) override {
    if (offset < 0 || static_cast<uint64_t>(offset) >= size_) return 0;
    size_t n = std::min(count, size_ - static_cast<size_t>(offset));
    std::memcpy(buffer, data_ + offset, n);
    return n;
  }
  const uint8_t* bytes_in_memory() const override { return data_; }

 private:
  const uint8_t* data_;
  size_t size_;
};

}  // namespace vx::dwg::r14
