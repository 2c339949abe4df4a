#include "dwg/versions.h"

#include <cstring>

namespace vx::dwg {

const VersionRow* dwg_version_of(const uint8_t* first7) {
  for (const VersionRow& v : kDwgVersions)
    if (std::memcmp(first7, v.magic, sizeof v.magic) == 0) return &v;  // the text and its terminating zero
  return nullptr;
}

const VersionRow& version_row(DwgVersion version) {
  for (const VersionRow& v : kDwgVersions)
    if (v.version == version) return v;
  return kDwgVersions[0];  // every enumerator has its row
}

}  // namespace vx::dwg
