#include "dwg/extract.h"

#include <cstring>

#include "dwg/container_seam.h"

namespace vx::dwg {

int version_from_bytes(const uint8_t* first7) {
  static constexpr struct {
    const char* text;
    int version;
  } kVersions[] = {{"AC1015", 15}, {"AC1018", 18}, {"AC1021", 21}, {"AC1024", 24}};
  for (const auto& v : kVersions)
    if (std::memcmp(first7, v.text, 7) == 0) return v.version;  // the text and its terminating zero
  return 0;
}

int extract_drawing(DwgContext& ctx) {
  uint8_t first[7];
  if (ctx.source->read_at(0, first, 7) != 7) return OVK_ERR_CANT_READ;
  int version = version_from_bytes(first);
  const DwgVariant& v = *ctx.variant;
  bool accepted = (version == 15 && v.reads_ac1015) || (version == 18 && v.reads_ac1018) ||
                  (version == 21 && v.reads_ac1021) || (version == 24 && v.reads_ac1024);
  if (!accepted) return OVK_ERR_UNSUPPORTED_VERSION;
  ctx.version = version;
  ctx.log_text("GetDwgText Completed!\r\n");
  return 0;
}

}  // namespace vx::dwg
