#include "dwg/container/file_image.h"

#include <new>
#include <stdexcept>

#include "common/contract.h"
#include "common/ovkbase.h"

namespace vx::dwg::container {

bool allocate(ByteBuffer& buffer, size_t size) {
  // The drawing's file and section buffers count against its memory limit: a buffer beyond it is
  // refused before it is taken (the engine then reports the limit, not a lack of memory).
  if (OvkLimitCharge(size) != 0) return false;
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
