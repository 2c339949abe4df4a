#pragma once
// The three places a drawing's bytes come from: an open file, the "Contents" stream of a compound
// document, or a memory buffer (tests and fuzzing).
#include <cstring>

#include "common/code_page.h"
#include "common/ovkbase.h"
#include "dwg/source.h"

namespace vx::dwg {

// The page of the drawing's 8-bit text (R13 to 2004 formats): the code-page index at byte 0x13 of
// the file header, or the page of the caller's language when the index names none.
const CodePage& header_code_page(Source& source, uint16_t language);

// Positioned reads of an open file: each read is one system call, with no seek before it.
class FileSource final : public Source {
 public:
  explicit FileSource(OvkFile* file) : file_(file) {}
  int64_t size() const override;
  size_t read_at(int64_t offset, void* buffer, size_t count) override;

 private:
  OvkFile* file_;
  mutable int64_t size_ = -1;
  mutable bool size_known_ = false;
};

class StorageStreamSource final : public Source {
 public:
  explicit StorageStreamSource(OvkStream* stream) : stream_(stream) {}
  int64_t size() const override;
  size_t read_at(int64_t offset, void* buffer, size_t count) override;

 private:
  OvkStream* stream_;
};

class MemorySource final : public Source {
 public:
  MemorySource(const uint8_t* data, size_t length) : data_(data), length_(length) {}
  int64_t size() const override { return static_cast<int64_t>(length_); }
  size_t read_at(int64_t offset, void* buffer, size_t count) override {
    if (offset < 0 || static_cast<uint64_t>(offset) >= length_) return 0;
    size_t n = length_ - static_cast<size_t>(offset);
    if (n > count) n = count;
    std::memcpy(buffer, data_ + offset, n);
    return n;
  }
  const uint8_t* bytes_in_memory() const override { return data_; }

 private:
  const uint8_t* data_;
  size_t length_;
};

}  // namespace vx::dwg
