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
  // All size() bytes when the source already holds them in memory (valid while the source lives),
  // so that a reader that wants the whole input can use them in place; null otherwise.
  virtual const uint8_t* bytes_in_memory() const { return nullptr; }
};

}  // namespace vx::dwg
