#include "input_file.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace vx::python {

namespace {

[[noreturn]] void fail(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

bool write_all(int fd, const void* data, std::size_t size) {
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t done = ::write(fd, at, size);
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    at += done;
    size -= static_cast<std::size_t>(done);
  }
  return true;
}

// A memory file reachable by path, or -1. The path through /proc needs procfs.
int open_memory_file(std::string& path) {
  const int fd = ::memfd_create("vellumex-input", MFD_CLOEXEC);
  if (fd < 0) return -1;
  path = "/proc/self/fd/" + std::to_string(fd);
  if (::access(path.c_str(), R_OK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int open_temporary_file(std::string& path) {
  const char* folder = std::getenv("TMPDIR");
  path = std::string(folder != nullptr && folder[0] != '\0' ? folder : "/tmp") + "/vellumex-input-XXXXXX";
  const int fd = ::mkostemp(path.data(), O_CLOEXEC);  // 0600, created exclusively
  if (fd < 0) fail("cannot create a temporary file for the drawing");
  return fd;
}

}  // namespace

InputFile::InputFile(const void* data, std::size_t size) {
  fd_ = open_memory_file(path_);
  if (fd_ < 0) {
    fd_ = open_temporary_file(path_);
    remove_ = true;
  }
  if (!write_all(fd_, data, size)) {
    const int error = errno;
    release();
    errno = error;
    fail("cannot write the drawing to a temporary file");
  }
}

InputFile::~InputFile() { release(); }

void InputFile::release() noexcept {
  if (remove_) ::unlink(path_.c_str());
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  remove_ = false;
}

}  // namespace vx::python
