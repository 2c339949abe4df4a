#pragma once
// The decoded sections of a paged drawing (2004 format and later), as the containers leave them for
// the object layer. Each image is one contiguous buffer of exactly the section's size.
#include <array>
#include <cstddef>
#include <cstdint>

#include "dwg/base/byte_buffer.h"

namespace vx::dwg {

enum SectionIndex : int {
  kSectionHeader = 0,     // "AcDb:Header"
  kSectionAuxHeader = 1,  // "AcDb:AuxHeader"
  kSectionClasses = 2,    // "AcDb:Classes"
  kSectionHandles = 3,    // "AcDb:Handles" (the object map)
  kSectionObjects = 4,    // "AcDb:AcDbObjects"
  kSectionCount = 5,
};

struct SectionImage {
  ByteBuffer bytes;  // empty when the container did not load the section
};

struct SectionImages {
  std::array<SectionImage, kSectionCount> images;
  SectionImage& operator[](SectionIndex i) { return images[i]; }
  const SectionImage& operator[](SectionIndex i) const { return images[i]; }
};

}  // namespace vx::dwg
