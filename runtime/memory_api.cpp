// Memory blocks. A request for zero bytes still yields a block, so that null always means failure
// (malloc(0) and realloc(p, 0) may return null, and realloc(p, 0) even frees p).
#include <cstdint>
#include <cstdlib>

#include "common/ovkbase.h"

extern "C" {

void* OvkMemAlloc(size_t size) { return std::malloc(size != 0 ? size : 1); }

void* OvkMemCalloc(size_t count, size_t size) {
  if (count == 0 || size == 0) return std::calloc(1, 1);
  if (count > SIZE_MAX / size) return nullptr;  // the product does not fit
  return std::calloc(count, size);
}

void* OvkMemRealloc(void* block, size_t size) { return std::realloc(block, size != 0 ? size : 1); }

void OvkMemFree(void* block) { std::free(block); }

}  // extern "C"
