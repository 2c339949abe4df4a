#include "dwg/container/file_image.h"

#include <new>
#include <stdexcept>

#include "common/contract.h"

namespace vx::dwg::container {

bool allocate(std::vector<uint8_t>& buffer, size_t size) {
  try {
    buffer.assign(size, 0);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  return true;
}

int read_file_image(Source& source, FileImage& image) {
  const int64_t length = source.size();
  if (length < 0) return OVK_ERR_OTHER;
  if (static_cast<uint64_t>(length) > SIZE_MAX / 2) return OVK_ERR_NO_MEMORY;
  const size_t size = static_cast<size_t>(length);
  image.bytes_.reset(new (std::nothrow) uint8_t[size == 0 ? 1 : size]);
  image.size_ = 0;
  if (!image.bytes_) return OVK_ERR_NO_MEMORY;
  size_t done = 0;
  while (done < size) {
    const size_t got = source.read_at(static_cast<int64_t>(done), image.bytes_.get() + done, size - done);
    if (got == 0) {
      image.bytes_.reset();
      return OVK_ERR_CANT_READ;
    }
    done += got;
  }
  image.size_ = size;
  return OVK_OK;
}

}  // namespace vx::dwg::container
