#pragma once
// The binary DXF reader: decodes the group-code/value pairs that follow the 22-byte sentinel and
// hands each to a sink. R12 drawings store group codes in one byte (255 introduces a two-byte
// code); later ones in two bytes. The first pair tells which.
#include <cstdint>
#include <memory>

#include "dxf/pair.h"

namespace vx::dxf {

inline constexpr size_t kBinarySentinelSize = 22;
inline constexpr size_t kBinaryStringKept = 256;

enum class ValueKind : uint8_t { string, chunk, int16, int32, int64, boolean, real, two_bytes };
// How the value of a group code is stored: the value types of the published group-code ranges
// (booleans 290-299 take one byte, 64-bit integers 160-169 eight).
ValueKind value_kind(int code);

class BinaryReader {
 public:
  using ReadFn = size_t (*)(void* context, char* buffer, size_t size);

  BinaryReader(ReadFn read, void* context);
  // Reads pairs (the sentinel already skipped) until the sink is finished; returns the code.
  int run(PairSink& sink);

 private:
  size_t read_bytes(char* out, size_t n);
  int read_byte();  // -1 at the end
  bool fill();

  ReadFn read_;
  void* context_;
  std::unique_ptr<char[]> buffer_;
  size_t valid_ = 0;
  size_t position_ = 0;
  bool at_end_ = false;
};

}  // namespace vx::dxf
