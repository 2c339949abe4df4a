#pragma once
// Reads the first pairs of a DXF drawing (ASCII or binary) up to the end of its HEADER section
// and picks out $ACADVER and $DWGCODEPAGE. Bounded by the given bytes; never reads past them.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vx::engine {

enum class ScanStatus {
  dxf,        // the file starts like a DXF drawing (first pair "0 SECTION")
  not_dxf,    // it does not
  need_more,  // the bytes end before the header does
};

struct DxfHeaderScan {
  ScanStatus status = ScanStatus::not_dxf;
  std::string_view acadver;    // views into the scanned bytes; empty when absent
  std::string_view code_page;
};

// ASCII DXF: lines of group code and value, "\n" or "\r\n" ends, an optional UTF-8 byte-order mark.
DxfHeaderScan scan_ascii_dxf(const uint8_t* data, size_t size, bool complete);

// Binary DXF: `data` starts right after the 22-byte sentinel. Group codes are one byte (255 then
// two bytes for larger codes) in R12 files and two bytes in later ones; the first group code
// (0, "SECTION") tells which.
DxfHeaderScan scan_binary_dxf(const uint8_t* data, size_t size, bool complete);

}  // namespace vx::engine
