#include "dwg/objects/object_bytes.h"

#include <algorithm>

#include "common/ovkbase.h"
#include "dwg/objects/object_reader.h"

namespace vx::dwg {

namespace {

constexpr size_t kWindowBytes = size_t{256} << 10;
constexpr uint64_t kSizeFieldBytes = 4;  // an object's MS size takes at most two 16-bit words
constexpr uint64_t kCheckSumBytes = 2;

}  // namespace

Status ObjectBytes::cover(uint64_t offset, uint64_t count) {
  const uint64_t end = offset + std::min(count, length_ - offset);
  if (offset >= window_start_ && end <= window_start_ + window_filled_) return OVK_OK;
  const uint64_t ahead = std::min<uint64_t>(offset + kWindowBytes, read_ahead_end_);
  const uint64_t want = std::min<uint64_t>(std::max(end, ahead), length_) - offset;
  if (want > window_.size()) {
    // The window grows only for an object larger than it; its size is bounded by the file's.
    (void)OvkLimitCharge(want - window_.size());
    window_ = LargeBlock(static_cast<size_t>(want));
    if (window_.data() == nullptr) return OVK_ERR_NO_MEMORY;
  }
  window_filled_ = 0;
  size_t done = 0;
  while (done < want) {
    const size_t got = source_->read_at(static_cast<int64_t>(offset + done), window_.data() + done,
                                        static_cast<size_t>(want) - done);
    if (got == 0) return OVK_ERR_CANT_READ;
    done += got;
  }
  window_start_ = offset;
  window_filled_ = static_cast<size_t>(want);
  return OVK_OK;
}

Status ObjectBytes::locate(uint32_t offset, SectionView& view, size_t& start, uint64_t& size, bool& found) {
  found = false;
  if (source_ == nullptr) {
    view = all_;
    found = locate_object(all_, offset, start, size);
    return OVK_OK;
  }
  // The same answer as locate_object over the whole file: the size field is read where the window
  // holds it, which is up to the file's end, and its bytes beyond the file read as zero.
  if (offset >= length_) return OVK_OK;
  if (Status s = cover(offset, kSizeFieldBytes); s.failed()) return s;
  size_t index = static_cast<size_t>(offset - window_start_);
  size = read_ms(window_.data(), window_filled_, index).value;
  const uint64_t object_start = window_start_ + index;
  if (object_start > length_ || size > length_ - object_start) return OVK_OK;
  if (Status s = cover(offset, object_start - offset + size + kCheckSumBytes); s.failed()) return s;
  view = {window_.data(), window_filled_};
  start = static_cast<size_t>(object_start - window_start_);
  found = true;
  return OVK_OK;
}

Status ObjectBytes::hold_all() {
  if (source_ == nullptr) return OVK_OK;
  if (Status s = read_file_image(*source_, whole_); s.failed()) return s;
  if (whole_.size() != length_) return OVK_ERR_CANT_READ;
  all_ = {whole_.data(), whole_.size()};
  source_ = nullptr;
  window_ = LargeBlock();
  window_filled_ = 0;
  return OVK_OK;
}

}  // namespace vx::dwg
