#pragma once
// The bytes of a drawing's objects as the object pass reads them: a section image in memory (the
// 2004 format on, or a source that holds its bytes), or the file itself read through a window
// (R13 to 2000), so that a large drawing is not held in memory whole while its texts are collected.
#include <cstddef>
#include <cstdint>

#include "dwg/base/file_image.h"
#include "dwg/base/large_block.h"
#include "dwg/base/source.h"
#include "dwg/base/status.h"

namespace vx::dwg {

// A view of bytes in memory.
struct SectionView {
  const uint8_t* data = nullptr;
  size_t length = 0;
};

class ObjectBytes {
 public:
  // The objects of an image in memory (valid as long as this).
  explicit ObjectBytes(SectionView all) : all_(all), length_(all.length) {}
  // The objects of a source of `length` bytes, read through a window that moves on as the objects
  // are asked for; the source must outlive this.
  ObjectBytes(Source& source, uint64_t length) : source_(&source), length_(length), read_ahead_end_(length) {}

  uint64_t length() const { return length_; }
  // The objects lie before `end` (the object map of R13 to 2000 follows them): the window reads
  // ahead no further, though an object that runs on past it is still read whole.
  void read_ahead_to(uint64_t end) { read_ahead_end_ = end; }

  // Finds the object whose size field is at `offset` (an offset into the bytes). `found` is false
  // when the offset or the object's end lies beyond the bytes. When found, the object's bytes are
  // `view.data + start` to `start + size`, followed by the bytes after it up to its 2-byte check sum
  // where the bytes go on; the view is valid until the next call. Fails (25) only when the source
  // reads short.
  Status locate(uint32_t offset, SectionView& view, size_t& start, uint64_t& size, bool& found);

  // Reads all the bytes into memory once, for look-ups that jump about the objects (by handle).
  Status hold_all();

 private:
  // Makes the window hold the bytes [offset, offset + count) that lie inside; a refill reads ahead
  // up to kWindowBytes, so the objects that follow in the file come with one read.
  Status cover(uint64_t offset, uint64_t count);

  SectionView all_{};           // the bytes in memory, when they are
  Source* source_ = nullptr;    // else the source the window reads
  uint64_t length_ = 0;
  uint64_t read_ahead_end_ = 0;
  FileImage whole_;             // the source's bytes, once hold_all() read them
  LargeBlock window_;
  uint64_t window_start_ = 0;
  size_t window_filled_ = 0;
};

}  // namespace vx::dwg
