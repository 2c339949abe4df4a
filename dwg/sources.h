#pragma once
// Two of the places a drawing's bytes come from: an open file and the "Contents" stream of a compound
// document (the third, a memory buffer, is in dwg/base/source.h).
#include "common/code_page.h"
#include "common/ovkbase.h"
#include "dwg/base/source.h"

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
  // True once a read came back short although the bytes asked for lie within the file: the system
  // refused it. A short read past the file's end is the drawing's own fault (it is cut or damaged).
  bool refused() const { return refused_; }

 private:
  OvkFile* file_;
  bool refused_ = false;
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


}  // namespace vx::dwg
