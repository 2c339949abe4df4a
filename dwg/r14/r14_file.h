#pragma once
// The R13/R14 file header: its section locators, for the property reader, which needs no more of
// the file than the header variables they point at.
#include <cstdint>

#include "dwg/base/file_locators.h"
#include "dwg/base/source.h"
#include "dwg/base/status.h"

namespace vx::dwg::r14 {

// Takes the locators from the first 75 bytes of the source; no version test is made.
Result<FileLocators> read_locators(Source& source);

}  // namespace vx::dwg::r14
