#pragma once
// Buffers of the paged containers and bounds-checked little-endian reads from them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "dwg/base/byte_buffer.h"
#include "dwg/base/byte_reader.h"
#include "dwg/base/file_image.h"

namespace vx::dwg::container {

// A buffer of the given size whose bytes are left unset (the caller writes every one); false when
// it cannot be had.
bool allocate(ByteBuffer& buffer, size_t size);

// Zeroes what a decoder left unwritten of its destination, so that a page that decodes short shows
// zeros, never the bytes the memory held before.
inline void zero_unwritten(uint8_t* destination, size_t written, size_t length) {
  if (written < length) std::memset(destination + written, 0, length - written);
}


// The low 32 bits of the value at offset, or false when the 4 (or `width`) bytes are not inside.
inline bool read_le32(std::span<const uint8_t> buffer, uint64_t offset, uint32_t& value, uint64_t width = 4) {
  if (offset > buffer.size() || width > buffer.size() - offset) return false;
  value = load_le32(buffer.data() + offset);
  return true;
}

// True when [offset, offset + length) lies inside a buffer of `size` bytes.
inline bool inside(uint64_t offset, uint64_t length, uint64_t size) {
  return offset <= size && length <= size - offset;
}

// Most a section may decode to relative to the input size. Real drawings compress their sections a
// few times at most; a size field beyond this cannot come from a sound file and is refused before
// anything is allocated.
constexpr uint64_t kMaxExpansion = 256;
// Slack added to the bounds above so that tiny files with small sections are not refused.
constexpr uint64_t kExpansionSlack = 0x10000;

inline uint64_t max_decoded_size(uint64_t file_length) { return file_length * kMaxExpansion + kExpansionSlack; }

}  // namespace vx::dwg::container
