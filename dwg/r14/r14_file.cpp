/*
 * Reads up to the locator block's bytes from offset 0; a shorter source passes fewer.
 */
#include "dwg/r14/r14_file.h"

namespace vx::dwg::r14 {

Result<FileLocators> read_locators(Source& source) {
  uint8_t head[kFileLocatorBytes];
  const size_t got = source.read_at(0, head, sizeof head);
  return read_file_locators(std::span<const uint8_t>(head, got));
}

}  // namespace vx::dwg::r14
