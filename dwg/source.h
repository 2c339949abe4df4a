#pragma once
// Where a DWG reader takes the drawing's bytes from: a file, the "Contents" stream of a compound
// document, or a memory buffer (tests, fuzzing). Positioned reads only; no state but the source's.
#include <cstddef>
#include <cstdint>

namespace vx::dwg {

class Source {
 public:
  virtual ~Source() = default;
  // Total length in bytes, or -1 when unknown.
  virtual int64_t size() const = 0;
  // Reads up to count bytes at an absolute offset; returns the number of bytes read (short at the end).
  virtual size_t read_at(int64_t offset, void* buffer, size_t count) = 0;
};

}  // namespace vx::dwg
