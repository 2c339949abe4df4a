// Compound documents through opaque handles. A stream keeps the parsed document alive itself, so
// closing the storage before its streams is harmless.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>
#include <new>
#include <utility>

#include "common/ovkbase.h"
#include "runtime/cfb_reader.h"

using vx::runtime::CfbDocument;
using vx::runtime::CfbStreamLayout;

// Opaque storage handle holding one share of the parsed document; OvkStgClose deletes only this
// handle and its share.
struct OvkStorage {
  std::shared_ptr<const CfbDocument> document;
};

struct OvkStream {
  std::shared_ptr<const CfbDocument> document;
  // Where the stream's bytes lie in the document, filled by find_root_stream; its size bounds
  // every seek.
  CfbStreamLayout layout;
  // Byte offset of the next read: OvkStmRead advances it by the bytes returned, and OvkStmSeek
  // sets it anywhere from 0 to the stream's size.
  uint64_t position = 0;
};

namespace {

// The whole file, or false when it is no regular file, too large or unreadable.
bool read_whole_file(const char* path, std::vector<uint8_t>* out) {
  int fd;
  // An open interrupted by a signal is retried rather than reported as failure.
  do {
    fd = ::open(path, O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  struct stat st {};
  // st_size is checked non-negative before the unsigned cast, and the size limit is the same
  // kMaxBytes that OvkStgOpenMemory enforces.
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
            static_cast<uint64_t>(st.st_size) <= CfbDocument::kMaxBytes;
  if (ok) {
    try {
      // The bad_alloc is caught here rather than by the caller so that the descriptor below is
      // still closed.
      out->resize(static_cast<size_t>(st.st_size));
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  size_t done = 0;
  // Loops because read may return fewer bytes than asked; bytes the file gains beyond st_size are
  // not read.
  while (ok && done < out->size()) {
    const ssize_t n = ::read(fd, out->data() + done, out->size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A shrunk file is not an error: ok stays true and the shorter buffer goes on to parsing.
      out->resize(done);  // the file shrank while it was read
      break;
    }
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  return ok;
}

OvkStorage* open_document(std::vector<uint8_t> bytes) {
  auto document = CfbDocument::parse(std::move(bytes));
  // parse yields null for bytes it cannot read as a document.
  if (document == nullptr) return nullptr;
  return new OvkStorage{std::move(document)};
}

}  // namespace

extern "C" {

OvkStorage* OvkStgOpen(const char* path) {
  // A null or empty path fails at once, before any system call.
  if (path == nullptr || path[0] == '\0') return nullptr;
  try {
    std::vector<uint8_t> bytes;
    if (!read_whole_file(path, &bytes)) return nullptr;
    return open_document(std::move(bytes));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

OvkStorage* OvkStgOpenMemory(const void* data, size_t size) {
  // An empty buffer is refused.
  if (data == nullptr || size == 0 || size > CfbDocument::kMaxBytes) return nullptr;
  try {
    const auto* begin = static_cast<const uint8_t*>(data);
    return open_document(std::vector<uint8_t>(begin, begin + size));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void OvkStgClose(OvkStorage* storage) { delete storage; }

OvkStream* OvkStmOpen(OvkStorage* storage, const char* name) {
  if (storage == nullptr || name == nullptr) return nullptr;
  try {
    // The unique_ptr frees the handle when the name is not found or the copy below throws.
    auto stream = std::make_unique<OvkStream>();
    if (!storage->document->find_root_stream(name, &stream->layout)) return nullptr;
    stream->document = storage->document;
    return stream.release();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void OvkStmClose(OvkStream* stream) { delete stream; }

size_t OvkStmRead(OvkStream* stream, void* buffer, size_t count) {
  if (stream == nullptr || buffer == nullptr) return 0;
  // A null stream or buffer returns 0, the same value as a read at the end.
  const size_t n = stream->document->read(stream->layout, stream->position, buffer, count);
  stream->position += n;
  return n;
}

// Positions outside the stream are refused.
int OvkStmSeek(OvkStream* stream, int64_t offset, int origin) {
  if (stream == nullptr) return -1;
  // origin 0 counts from the start, 1 from the position, 2 from the end.
  const auto size = static_cast<int64_t>(stream->layout.size);
  int64_t base;
  switch (origin) {
    case 0: base = 0; break;
    case 1: base = static_cast<int64_t>(stream->position); break;
    case 2: base = size; break;
    default: return -1;
  }
  // Requires 0 <= base + offset <= size without forming the sum; with size 100, position 40 and
  // origin 1, offset -50 is refused, offset 60 moves to 100.
  if (offset < -base || offset > size - base) return -1;
  stream->position = static_cast<uint64_t>(base + offset);
  return 0;
}

int64_t OvkStmSize(OvkStream* stream) {
  if (stream == nullptr) return -1;
  return static_cast<int64_t>(stream->layout.size);
}

}  // extern "C"
