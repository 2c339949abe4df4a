// De-interleaving of Reed-Solomon coded areas: the data bytes of each codeword are gathered, the
// parity bytes are dropped. No error is detected or corrected.
#include "dwg/container/r2007_container.h"

namespace vx::dwg {

namespace {
constexpr size_t kCodewordBytes = 255;
}

bool rs_deinterleave(const uint8_t* coded, size_t coded_length, uint8_t* output, size_t codewords, size_t length,
                    size_t data_bytes) {
  if (length == 0) return true;
  if (codewords == 0 || data_bytes == 0 || data_bytes > kCodewordBytes || coded == nullptr || output == nullptr)
    return false;
  if (codewords > coded_length) return false;
  if (length / data_bytes > codewords || (length / data_bytes == codewords && length % data_bytes != 0))
    return false;
  // Highest coded offset read: the last byte of the last full codeword, or of the partial one.
  const size_t full = length / data_bytes;
  const size_t rest = length % data_bytes;
  size_t highest = 0;
  if (full > 0) highest = (full - 1) + (data_bytes - 1) * codewords;
  if (rest > 0) {
    const size_t partial = full + (rest - 1) * codewords;
    if (partial > highest) highest = partial;
  }
  if (highest >= coded_length) return false;

  // Full codewords in tiles of kTile: for each byte position the tile's bytes lie side by side in
  // the coded area, so reads stay sequential while kTile output rows fill in step.
  constexpr size_t kTile = 16;
  size_t i = 0;
  for (; i + kTile <= full; i += kTile) {
    uint8_t* rows = output + i * data_bytes;
    for (size_t j = 0; j < data_bytes; ++j) {
      const uint8_t* from = coded + j * codewords + i;
      for (size_t t = 0; t < kTile; ++t) rows[t * data_bytes + j] = from[t];
    }
  }
  for (; i < full; ++i) {
    const uint8_t* from = coded + i;
    uint8_t* row = output + i * data_bytes;
    for (size_t j = 0; j < data_bytes; ++j) row[j] = from[j * codewords];
  }
  const uint8_t* from = coded + full;
  uint8_t* row = output + full * data_bytes;
  for (size_t j = 0; j < rest; ++j) row[j] = from[j * codewords];
  return true;
}

}  // namespace vx::dwg
