/*
 * InputFile's constructor prefers a memfd reached through /proc/self/fd and falls back to an
 * engine temporary name. It writes the bytes through the engine's file calls, and on failure
 * releases what it made before throwing. release, shared with the destructor, deletes a disk file
 * and closes the descriptor.
 */
#include "input_file.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "common/ovkbase.h"

namespace vx::python {

namespace {

[[noreturn]] void fail(const char* what) {
  // EIO is used when errno is 0, so the thrown code is never 0.
  throw std::system_error(errno != 0 ? errno : EIO, std::generic_category(), what);
}

// A memory file reachable by path, or -1. The path through /proc needs procfs.
int open_memory_file(std::string& path) {
  const int fd = ::memfd_create("vellumex-input", MFD_CLOEXEC);
  if (fd < 0) return -1;
  path = "/proc/self/fd/" + std::to_string(fd);
  // The access check proves the /proc path is usable before it is handed out; otherwise the
  // descriptor is closed and the temporary-file route is taken.
  if (::access(path.c_str(), R_OK | W_OK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool write_file(const std::string& path, const void* data, std::size_t size) {
  OvkFile* file = OvkFileOpen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = OvkFileWrite(data, 1, size, file) == size;
  // The file is closed even after a short write, and both the write and the close must succeed.
  return OvkFileClose(file) == 0 && written;
}

}  // namespace

InputFile::InputFile(const void* data, std::size_t size) {
  fd_ = open_memory_file(path_);
  if (fd_ < 0) {
    char name[OVK_PATH_MAX];
    if (OvkTempName(name) != 0) fail("cannot create a temporary file for the drawing");
    path_ = name;
    remove_ = true;
  }
  if (!write_file(path_, data, size)) {
    // Saved because release may change errno, which fail reads.
    const int error = errno;
    release();
    errno = error;
    fail("cannot write the drawing to a temporary file");
  }
}

InputFile::~InputFile() { release(); }

void InputFile::release() noexcept {
  if (remove_) OvkFileDelete(path_.c_str());
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  remove_ = false;
}

}  // namespace vx::python
