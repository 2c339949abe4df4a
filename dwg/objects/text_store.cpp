#include "dwg/objects/text_store.h"

#include <cstring>
#include <new>

#include "common/ovkbase.h"

namespace vx::dwg {

namespace {

// A drawing with a few texts takes one small block; from the second block on they are huge pages.
constexpr size_t kFirstBlockBytes = size_t{64} << 10;

}  // namespace

uint8_t* TextStore::room(size_t size, uint32_t& place) {
  if (size > UINT32_MAX) throw std::bad_alloc();
  if (size > left_) {
    if (blocks_.size() >= kMostBlocks) throw std::bad_alloc();
    // A text longer than a block gets a block of its own, and the free part of the current block
    // stays in use for the texts after it.
    const size_t ordinary = blocks_.empty() ? kFirstBlockBytes : kHugePageBytes;
    const bool alone = size > ordinary / 2;
    const size_t bytes = alone ? size : ordinary;
    (void)OvkLimitCharge(bytes);
    LargeBlock block(bytes);
    if (block.data() == nullptr) throw std::bad_alloc();
    uint8_t* start = block.data();
    blocks_.push_back(std::move(block));
    if (alone) {
      place = static_cast<uint32_t>(blocks_.size() - 1) << kPlaceBits;
      return start;
    }
    next_ = start;
    left_ = bytes;
    next_place_ = static_cast<uint32_t>(blocks_.size() - 1) << kPlaceBits;
  }
  place = next_place_;
  next_place_ += static_cast<uint32_t>(size);
  uint8_t* at = next_;
  next_ += size;
  left_ -= size;
  return at;
}

StoredBytes TextStore::keep(const uint8_t* data, size_t size) {
  if (size == 0) return {};
  uint32_t place = 0;
  uint8_t* at = room(size, place);
  std::memcpy(at, data, size);
  return {place, static_cast<uint32_t>(size)};
}

StoredBytes TextStore::keep_joined(const std::vector<uint8_t>& prefix, const std::vector<uint8_t>& bytes) {
  const size_t size = prefix.size() + bytes.size();
  if (size == 0) return {};
  uint32_t place = 0;
  uint8_t* at = room(size, place);
  if (!prefix.empty()) std::memcpy(at, prefix.data(), prefix.size());
  if (!bytes.empty()) std::memcpy(at + prefix.size(), bytes.data(), bytes.size());
  return {place, static_cast<uint32_t>(size)};
}

}  // namespace vx::dwg
