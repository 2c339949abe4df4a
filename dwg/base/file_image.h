#pragma once
// The whole input of a drawing in one buffer, read once: the readers that jump about the file (object
// maps, page maps) then work on memory instead of asking the source for each piece. Header-only so
// that the containers, which sit below the object layer, use the same buffer.
#include <cstddef>
#include <cstdint>
#include <span>

#include "common/contract.h"
#include "dwg/base/large_block.h"
#include "dwg/base/source.h"
#include "dwg/base/status.h"

namespace vx::dwg {

// The whole input in one buffer of exactly its length: the source's own bytes when it holds them in
// memory (the image must not outlive the source then), else a copy read from it. A copy is not
// zero-filled first: every byte is read. A copy of a large file lies in huge pages (LargeBlock), so
// that reading it into memory does not take a page fault for every 4 KiB.
class FileImage {
 public:
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  std::span<const uint8_t> bytes() const { return {data_, size_}; }

 private:
  friend Status read_file_image(Source& source, FileImage& image);
  LargeBlock owned_;
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

// Reads the whole source. Returns OK, 3000 (length unknown), 12 (no memory) or 25 (short read).
inline Status read_file_image(Source& source, FileImage& image) {
  image.owned_ = LargeBlock();
  image.data_ = nullptr;
  image.size_ = 0;
  const int64_t length = source.size();
  if (length < 0) return OVK_ERR_OTHER;
  if (static_cast<uint64_t>(length) > SIZE_MAX / 2) return OVK_ERR_NO_MEMORY;
  const size_t size = static_cast<size_t>(length);
  if (const uint8_t* in_memory = source.bytes_in_memory()) {
    image.data_ = in_memory;
    image.size_ = size;
    return OVK_OK;
  }
  image.owned_ = LargeBlock(size);
  if (image.owned_.data() == nullptr) return OVK_ERR_NO_MEMORY;
  size_t done = 0;
  while (done < size) {
    const size_t got = source.read_at(static_cast<int64_t>(done), image.owned_.data() + done, size - done);
    if (got == 0) {
      image.owned_ = LargeBlock();
      return OVK_ERR_CANT_READ;
    }
    done += got;
  }
  image.data_ = image.owned_.data();
  image.size_ = size;
  return OVK_OK;
}

}  // namespace vx::dwg
