#include "dwg/r12/r12_code_page.h"

#include "common/contract.h"

namespace vx::dwg::r12 {

uint16_t language_of_code_page(uint16_t index) {
  // Index numbers of the code page table of the published DWG format description, the same table
  // as the later versions' file header: 22 DOS932, 24 BIG5, 25 CP949, 26 JOHAB, 31 GB2312,
  // 38 ANSI_932, 39 ANSI_936, 40 ANSI_949, 41 ANSI_950, 42 ANSI_1361; the others of 1..44 are
  // single-byte pages.
  switch (index) {
    case 22: case 38: return OVK_LANG_JAPANESE;
    case 31: case 39: return OVK_LANG_SIMPLIFIED_CHINESE;
    case 24: case 41: return OVK_LANG_TRADITIONAL_CHINESE;
    case 25: case 26: case 40: case 42: return OVK_LANG_KOREAN;
    default: return (index >= 1 && index <= 44) ? OVK_LANG_WESTERN : 0;
  }
}

}  // namespace vx::dwg::r12
