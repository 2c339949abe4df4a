#pragma once
// The result codes a DWG extraction may end with on any input; the fuzz targets abort on any other.

namespace vx::dwg {

inline bool is_extraction_result(int rc) {
  switch (rc) {
    case 0: case -1: case 12: case 22: case 24: case 25: case 3000: case 3002: case 3003: case 3005: case 3006:
    case 4000: case 4005:
      return true;
    default:
      return false;
  }
}

}  // namespace vx::dwg
