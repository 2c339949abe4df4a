#include "app/run/memory_reuse.h"

#include <malloc.h>

namespace vx::app {

void KeepFreedMemoryForNextDrawing() {
  // Blocks up to 32 MiB come from the arenas (larger ones are still mapped on their own and given
  // back at once); an arena gives memory back only when more than 64 MiB lie free at its top.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

}  // namespace vx::app
