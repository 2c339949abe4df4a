#include "dxf/large_block.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace vx::dxf {

LargeBlock::LargeBlock(size_t bytes, bool huge) : size_(bytes) {
  if (!huge || bytes % kLargeBlockBytes != 0) {
    data_ = static_cast<char*>(::operator new(bytes));
    return;
  }
  // Map one huge page more than asked and give back the parts before and after the aligned block.
  const size_t span = bytes + kLargeBlockBytes;
  void* raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = (start + kLargeBlockBytes - 1) & ~(uintptr_t{kLargeBlockBytes} - 1);
  if (aligned > start) ::munmap(raw, aligned - start);
  const uintptr_t end = start + span, block_end = aligned + bytes;
  if (end > block_end) ::munmap(reinterpret_cast<void*>(block_end), end - block_end);
  data_ = reinterpret_cast<char*>(aligned);
  mapped_ = true;
  // Without transparent huge pages the advice fails and the block is ordinary pages: still correct.
  (void)::madvise(data_, bytes, MADV_HUGEPAGE);
}

void LargeBlock::release() noexcept {
  if (data_ == nullptr) return;
  if (mapped_) ::munmap(data_, size_);
  else ::operator delete(data_);
  data_ = nullptr;
}

}  // namespace vx::dxf
