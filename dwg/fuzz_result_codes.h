#pragma once
// The result codes a DWG extraction may end with on any input; the fuzz targets abort on any other.
// And an item sink that checks each text item and drops it, so that the targets also run the
// structured channel's readers (layouts, block names).
#include <cstdlib>

#include "common/text_items.h"

namespace vx::dwg {

inline const OvkItemSink* fuzz_item_sink() {
  static const OvkItemSink sink{[](void*, const OvkTextItem* item) {
                                  if (item->text == nullptr || item->tag == nullptr || item->block == nullptr ||
                                      item->layout == nullptr || item->text[item->text_length] != '\0' ||
                                      item->layout[item->layout_length] != '\0' ||
                                      ((item->flags & OVK_ITEM_HIDDEN) != 0) != (item->hidden != OVK_HIDDEN_NONE) ||
                                      item->hidden >= OVK_HIDDEN_REASON_COUNT)
                                    std::abort();
                                  return 0;
                                },
                                nullptr};
  return &sink;
}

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
