// Files with 64-bit offsets. A file is opened with open(2) first so that its kind can be checked
// before a stdio stream is built on it: fopen would happily "open" a directory for reading.
#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "common/ovkbase.h"
#include "runtime/file_handle.h"

namespace {

struct ModeFlags {
  int open_flags;
  const char* stdio_mode;
};

// Accepts the fopen modes "r", "w", "a" with an optional "+" and any number of "b".
bool parse_mode(const char* mode, ModeFlags* out) {
  if (mode == nullptr) return false;
  char kind = 0;
  bool plus = false;
  for (const char* p = mode; *p != '\0'; ++p) {
    if (*p == 'b') continue;
    if (*p == '+' && kind != 0 && !plus) {
      plus = true;
      continue;
    }
    if ((*p == 'r' || *p == 'w' || *p == 'a') && kind == 0) {
      kind = *p;
      continue;
    }
    return false;
  }
  switch (kind) {
    case 'r':
      *out = plus ? ModeFlags{O_RDWR, "r+b"} : ModeFlags{O_RDONLY, "rb"};
      return true;
    case 'w':
      *out = plus ? ModeFlags{O_RDWR | O_CREAT | O_TRUNC, "w+b"} : ModeFlags{O_WRONLY | O_CREAT | O_TRUNC, "wb"};
      return true;
    case 'a':
      *out = plus ? ModeFlags{O_RDWR | O_CREAT | O_APPEND, "a+b"} : ModeFlags{O_WRONLY | O_CREAT | O_APPEND, "ab"};
      return true;
    default:
      return false;
  }
}

}  // namespace

extern "C" {

OvkFile* OvkFileOpen(const char* path, const char* mode) {
  ModeFlags flags{};
  if (path == nullptr || path[0] == '\0' || !parse_mode(mode, &flags)) return nullptr;
  if (flags.open_flags == O_RDONLY) {
    if (OvkFile* lent = vx::runtime::open_lent_file(path)) return lent;
  }
  // A file opened for reading only must be a regular file: it is opened without blocking (a pipe
  // without a writer or a device would wait) and judged on the open descriptor.
  const bool reading = flags.open_flags == O_RDONLY;
  int fd;
  do {
    fd = ::open(path, flags.open_flags | O_CLOEXEC | (reading ? O_NONBLOCK | O_NOCTTY : 0), 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || (reading && !S_ISREG(st.st_mode))) {
    ::close(fd);
    return nullptr;
  }
  if (reading) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  FILE* stream = ::fdopen(fd, flags.stdio_mode);
  if (stream == nullptr) {
    ::close(fd);
    return nullptr;
  }
  auto* file = new (std::nothrow) OvkFile;
  if (file == nullptr) {
    std::fclose(stream);
    return nullptr;
  }
  file->stream = stream;
  return file;
}

int OvkFileClose(OvkFile* file) {
  if (file == nullptr) return -1;
  const int rc = std::fclose(file->stream);
  delete file;
  return rc == 0 ? 0 : -1;
}

size_t OvkFileRead(void* buffer, size_t item_size, size_t count, OvkFile* file) {
  if (file == nullptr || buffer == nullptr || item_size == 0) return 0;
  return std::fread(buffer, item_size, count, file->stream);
}

size_t OvkFileReadAt(OvkFile* file, int64_t offset, void* buffer, size_t count) {
  if (file == nullptr || buffer == nullptr || offset < 0) return 0;
  auto* out = static_cast<char*>(buffer);
  size_t done = 0;
  // The bytes the engine's detection read already come from memory; only the rest is read.
  if (file->head != nullptr && static_cast<uint64_t>(offset) < file->head_size) {
    done = std::min(count, file->head_size - static_cast<size_t>(offset));
    std::memcpy(out, file->head.get() + offset, done);
    if (done == count) return count;
  }
  // Bytes still in the write buffer are handed to the file first, so that they are read too.
  if (__fpending(file->stream) != 0 && std::fflush(file->stream) != 0) return done;
  const int fd = ::fileno(file->stream);
  while (done < count) {
    const ssize_t n = ::pread(fd, out + done, count - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

size_t OvkFileWrite(const void* buffer, size_t item_size, size_t count, OvkFile* file) {
  if (file == nullptr || buffer == nullptr || item_size == 0) return 0;
  return std::fwrite(buffer, item_size, count, file->stream);
}

int OvkFileSeek(OvkFile* file, int64_t offset, int origin) {
  if (file == nullptr) return -1;
  int whence;
  switch (origin) {
    case 0: whence = SEEK_SET; break;
    case 1: whence = SEEK_CUR; break;
    case 2: whence = SEEK_END; break;
    default: return -1;
  }
  return ::fseeko(file->stream, static_cast<off_t>(offset), whence) == 0 ? 0 : -1;
}

int64_t OvkFileTell(OvkFile* file) {
  if (file == nullptr) return -1;
  return static_cast<int64_t>(::ftello(file->stream));
}

// A regular file with nothing waiting in the write buffer has the length the system keeps for it;
// otherwise the length is measured through the stream, so that bytes still buffered count.
int64_t OvkFileSize(OvkFile* file) {
  if (file == nullptr) return -1;
  if (file->lent_size >= 0) return file->lent_size;
  struct stat st {};
  if (__fpending(file->stream) == 0 && ::fstat(::fileno(file->stream), &st) == 0 && S_ISREG(st.st_mode))
    return static_cast<int64_t>(st.st_size);
  const off_t here = ::ftello(file->stream);
  if (here < 0 || ::fseeko(file->stream, 0, SEEK_END) != 0) return -1;
  const off_t end = ::ftello(file->stream);
  if (::fseeko(file->stream, here, SEEK_SET) != 0) return -1;
  return static_cast<int64_t>(end);
}

int OvkFileDelete(const char* path) {
  if (path == nullptr || path[0] == '\0') return -1;
  return ::unlink(path) == 0 ? 0 : -1;
}

}  // extern "C"
