#include "dwg/versions.h"

#include <cstring>

namespace vx::dwg {

const DwgVersion* dwg_version_of(const uint8_t* first7) {
  for (const DwgVersion& v : kDwgVersions)
    if (std::memcmp(first7, v.magic, sizeof v.magic) == 0) return &v;  // the text and its terminating zero
  return nullptr;
}

const DwgVersion* dwg_version_numbered(int number) {
  for (const DwgVersion& v : kDwgVersions)
    if (v.number == number) return &v;
  return nullptr;
}

}  // namespace vx::dwg
