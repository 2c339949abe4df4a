#include "app/server/body_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace vx::server {
namespace {

// A file without a name where the file system allows it; otherwise a new name, created
// exclusively and removed at once.
int CreateUnnamed(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
  std::string pattern = folder + "/body-XXXXXX";
  fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(pattern.c_str());
  return fd;
}

}  // namespace

BodyFile::BodyFile(const std::string& folder, std::string_view body) {
  const int fd = CreateUnnamed(folder);
  if (fd < 0) {
    error_ = errno;
    return;
  }
  const char* at = body.data();
  size_t left = body.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, at, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      error_ = written < 0 ? errno : EIO;
      ::close(fd);
      return;
    }
    at += written;
    left -= static_cast<size_t>(written);
  }
  if (::lseek(fd, 0, SEEK_SET) != 0) {
    error_ = errno;
    ::close(fd);
    return;
  }
  fd_ = fd;
}

BodyFile::~BodyFile() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace vx::server
