#pragma once
// SHA-256 (FIPS 180-4) of a byte stream, for the content hash of the JSON records.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vx::cli {

class Sha256 {
 public:
  Sha256();
  void add(const void* data, std::size_t length);
  // The digest as 64 lower-case hex digits; the object is spent afterwards.
  std::string hex();

 private:
  void block(const uint8_t* bytes);

  std::array<uint32_t, 8> state_;
  std::array<uint8_t, 64> pending_{};
  std::size_t pending_size_ = 0;
  uint64_t total_ = 0;  // bytes added
};

}  // namespace vx::cli
