#pragma once
// A byte vector whose growth leaves the new bytes unset. The containers decode pages straight into
// such buffers and set every byte they keep themselves (a decoder that stops short has the rest of
// its destination zeroed), so filling a buffer with zeros before it is overwritten would be wasted.
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace vx::dwg {

template <class T>
class UnsetAllocator : public std::allocator<T> {
 public:
  template <class U>
  struct rebind {
    using other = UnsetAllocator<U>;
  };
  UnsetAllocator() = default;
  template <class U>
  UnsetAllocator(const UnsetAllocator<U>&) noexcept {}

  // Default construction leaves the value unset; any other construction is the usual one.
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

using ByteBuffer = std::vector<uint8_t, UnsetAllocator<uint8_t>>;

}  // namespace vx::dwg
