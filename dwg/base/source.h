#pragma once
// Where a DWG reader takes the drawing's bytes from: a file, the "Contents" stream of a compound
// document, or a memory buffer (tests, fuzzing). Positioned reads only; no state but the source's.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vx::dwg {

class Source {
 public:
  virtual ~Source() = default;
  // Total length in bytes, or -1 when unknown.
  virtual int64_t size() const = 0;
  // Reads up to count bytes at an absolute offset; returns the number of bytes read (short at the end).
  virtual size_t read_at(int64_t offset, void* buffer, size_t count) = 0;
  // All size() bytes when the source already holds them in memory (valid while the source lives),
  // so that a reader that wants the whole input can use them in place; null otherwise.
  virtual const uint8_t* bytes_in_memory() const { return nullptr; }
};

// A drawing held in memory (tests, fuzzing, a drawing read from a stream at once).
class MemorySource final : public Source {
 public:
  MemorySource(const uint8_t* data, size_t length) : data_(data), length_(length) {}
  int64_t size() const override { return static_cast<int64_t>(length_); }
  size_t read_at(int64_t offset, void* buffer, size_t count) override {
    if (offset < 0 || static_cast<uint64_t>(offset) >= length_) return 0;
    size_t n = length_ - static_cast<size_t>(offset);
    if (n > count) n = count;
    std::memcpy(buffer, data_ + offset, n);
    return n;
  }
  const uint8_t* bytes_in_memory() const override { return data_; }

 private:
  const uint8_t* data_;
  size_t length_;
};

}  // namespace vx::dwg
