/*
 * Reads drawing bytes from an open file or a compound-document stream by absolute offset, and
 * picks the 8-bit text code page from the two-byte little-endian index in the file header.
 */
#include "dwg/sources.h"

namespace vx::dwg {

const CodePage& header_code_page(Source& source, uint16_t language) {
  uint8_t index[2] = {};
  const CodePage* declared = nullptr;
  // A header shorter than 0x15 bytes leaves declared null.
  if (source.read_at(0x13, index, 2) == 2) declared = code_page_of_dwg_index(index[0] | (index[1] << 8));
  return drawing_code_page(declared, language);
}

int64_t FileSource::size() const {
  // The drawing does not change during a call: its length is asked of the system once.
  if (!size_known_) {
    size_ = OvkFileSize(file_);
    size_known_ = true;
  }
  return size_;
}

size_t FileSource::read_at(int64_t offset, void* buffer, size_t count) {
  const size_t got = OvkFileReadAt(file_, offset, buffer, count);
  if (got < count && offset >= 0) {
    const int64_t length = size();
    // Length 100, offset 90, got 5: 95 < 100, so refused; offset 98, got 2 reaches 100, so only
    // cut.
    if (length < 0 || static_cast<uint64_t>(offset) + got < static_cast<uint64_t>(length)) refused_ = true;
  }
  return got;
}

int64_t StorageStreamSource::size() const { return OvkStmSize(stream_); }

size_t StorageStreamSource::read_at(int64_t offset, void* buffer, size_t count) {
  // Each read seeks first; a negative offset or failed seek reads nothing.
  if (offset < 0 || OvkStmSeek(stream_, offset, 0) != 0) return 0;
  return OvkStmRead(stream_, buffer, count);
}

}  // namespace vx::dwg
