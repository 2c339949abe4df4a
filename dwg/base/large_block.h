#pragma once
// Memory for the reader's big buffers (the file image, the store of text bytes, the table of
// texts). Header-only so that the containers and the object layer use the same blocks.
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace vx::dwg {

inline constexpr size_t kHugePageBytes = size_t{2} << 20;  // one transparent huge page

// Memory of at least one huge page is mapped on its own, its length rounded up to whole huge pages,
// aligned to them and advised for transparent huge pages, so that filling it takes one page fault
// per 2 MiB instead of 512 (a drawing of 100 000 texts spent a fifth of its time in page faults);
// less comes from the heap, so that a small drawing does not pay for a 2 MiB page. The bytes are
// not zeroed first. Null when there is no memory.
namespace large_memory {

inline size_t mapped_length(size_t bytes) { return (bytes + kHugePageBytes - 1) & ~(kHugePageBytes - 1); }

inline void* take(size_t bytes) {
  if (bytes < kHugePageBytes) return ::operator new(bytes == 0 ? 1 : bytes, std::nothrow);
  if (bytes > SIZE_MAX / 2) return nullptr;
  // Map one huge page more than needed and give back the parts before and after the aligned block.
  const size_t length = mapped_length(bytes);
  const size_t span = length + kHugePageBytes;
  void* raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = (start + kHugePageBytes - 1) & ~(uintptr_t{kHugePageBytes} - 1);
  if (aligned > start) ::munmap(raw, aligned - start);
  const uintptr_t end = start + span, block_end = aligned + length;
  if (end > block_end) ::munmap(reinterpret_cast<void*>(block_end), end - block_end);
  // Without transparent huge pages the advice fails and the block is ordinary pages: still correct.
  (void)::madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

// Gives back what `take(bytes)` gave, with the same `bytes`.
inline void give_back(void* data, size_t bytes) noexcept {
  if (data == nullptr) return;
  if (bytes < kHugePageBytes) ::operator delete(data);
  else ::munmap(data, mapped_length(bytes));
}

}  // namespace large_memory

// A block of `large_memory`, released with its owner. `data()` is null when there was no memory.
class LargeBlock {
 public:
  LargeBlock() = default;
  explicit LargeBlock(size_t bytes) : data_(static_cast<uint8_t*>(large_memory::take(bytes))), size_(bytes) {}
  ~LargeBlock() { large_memory::give_back(data_, size_); }
  LargeBlock(LargeBlock&& other) noexcept : data_(std::exchange(other.data_, nullptr)), size_(other.size_) {}
  LargeBlock& operator=(LargeBlock&& other) noexcept {
    if (this != &other) {
      large_memory::give_back(data_, size_);
      data_ = std::exchange(other.data_, nullptr);
      size_ = other.size_;
    }
    return *this;
  }
  LargeBlock(const LargeBlock&) = delete;
  LargeBlock& operator=(const LargeBlock&) = delete;

  uint8_t* data() const { return data_; }
  size_t size() const { return size_; }  // the bytes asked for (a mapping may be longer)

 private:
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

// An allocator of `large_memory` for the vectors that grow with the drawing (its texts): their
// storage comes in huge pages once it reaches 2 MiB.
template <class T>
struct LargeAllocator {
  using value_type = T;
  LargeAllocator() = default;
  template <class U>
  LargeAllocator(const LargeAllocator<U>&) noexcept {}
  T* allocate(size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    void* p = large_memory::take(n * sizeof(T));
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t n) noexcept { large_memory::give_back(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const LargeAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace vx::dwg
