#pragma once
// The file header of R13, R14 and 2000 drawings: after the version text, the record count at 0x15
// and from 0x19 records of 9 bytes (a number byte, the seeker and the size of a section): header
// variables, classes, object map and a fourth section. Taken by position, not by number.
#include <cstdint>
#include <span>

#include "dwg/base/byte_reader.h"
#include "dwg/base/status.h"

namespace vx::dwg {

struct FileLocators {
  uint32_t record_count = 0;
  uint32_t header_seeker = 0, header_size = 0;
  uint32_t classes_seeker = 0, classes_size = 0;
  uint32_t map_seeker = 0, map_size = 0;
  uint32_t fourth_seeker = 0, fourth_size = 0;
};

// The bytes of the file header the locators take.
inline constexpr size_t kFileLocatorBytes = 75;

// From the first bytes of the file; 25 when they are fewer than kFileLocatorBytes.
inline Result<FileLocators> read_file_locators(std::span<const uint8_t> head) {
  if (head.size() < kFileLocatorBytes) return Status(OVK_ERR_CANT_READ);
  ByteReader r(head, 0x15);
  FileLocators l;
  l.record_count = r.u32();
  const auto record = [&r](uint32_t& seeker, uint32_t& size) {
    r.u8();  // the record's number
    seeker = r.u32();
    size = r.u32();
  };
  record(l.header_seeker, l.header_size);
  record(l.classes_seeker, l.classes_size);
  record(l.map_seeker, l.map_size);
  record(l.fourth_seeker, l.fourth_size);
  return l;
}

}  // namespace vx::dwg
