#pragma once
// Memory for the blocks of the collection's big stores (the texts and their bytes).
#include <cstddef>
#include <utility>

namespace vx::dxf {

inline constexpr size_t kLargeBlockBytes = size_t{2} << 20;  // one transparent huge page
inline constexpr size_t kFirstBlockBytes = size_t{256} << 10;  // a store's first, ordinary block

// A block of memory that is written only where something is stored in it. A huge block is mapped
// on its own, aligned to 2 MiB and advised for transparent huge pages, so that filling it takes
// one page fault instead of 512 (a drawing of a million texts took a fifth of its time in page
// faults); an ordinary block comes from the heap, so that a small drawing does not pay for a
// 2 MiB page. Throws std::bad_alloc when there is no memory.
class LargeBlock {
 public:
  LargeBlock(size_t bytes, bool huge);
  ~LargeBlock() { release(); }
  LargeBlock(LargeBlock&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(other.size_), mapped_(other.mapped_) {}
  LargeBlock& operator=(LargeBlock&& other) noexcept {
    if (this != &other) {
      release();
      data_ = std::exchange(other.data_, nullptr);
      size_ = other.size_;
      mapped_ = other.mapped_;
    }
    return *this;
  }
  LargeBlock(const LargeBlock&) = delete;
  LargeBlock& operator=(const LargeBlock&) = delete;

  char* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  void release() noexcept;
  char* data_ = nullptr;
  size_t size_ = 0;
  bool mapped_ = false;
};

}  // namespace vx::dxf
