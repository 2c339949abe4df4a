#include "dwg/container/file_image.h"

#include <new>
#include <stdexcept>

#include "common/contract.h"

namespace vx::dwg::container {

bool allocate(ByteBuffer& buffer, size_t size) {
  try {
    buffer.clear();
    buffer.resize(size);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  return true;
}

}  // namespace vx::dwg::container
