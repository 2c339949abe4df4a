// Log files. A log handle is a file descriptor moved to 3 or above (0 stays "no log"). Open
// handles are remembered so that a stale or foreign number is never written to or closed.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_set>

#include "common/ovkbase.h"

namespace {

std::mutex g_logs_mutex;
std::unordered_set<int>& open_logs() {
  static auto* logs = new std::unordered_set<int>();  // never destroyed: logs may close during exit
  return *logs;
}

bool write_all(int fd, const char* data, size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, data, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

// The text with its first "%i" replaced by the value; "%%" stays as written.
std::string format_line(const char* text, int value) {
  std::string line(text);
  const size_t at = line.find("%i");
  if (at != std::string::npos) line.replace(at, 2, std::to_string(value));
  return line;
}

}  // namespace

extern "C" {

int OvkLogName(const char* path, const char* word, char* buffer) {
  if (buffer == nullptr) return -1;
  buffer[0] = '\0';
  if (path == nullptr || path[0] == '\0' || word == nullptr) return -1;
  std::string name(path);
  name += '.';
  name += word;
  name += ".log";
  if (name.size() >= OVK_PATH_MAX) return -1;
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  return 0;
}

OvkLog OvkLogOpen(uint32_t flags, const char* log_path) {
  if ((flags & OVK_FLAG_LOG) == 0 || log_path == nullptr || log_path[0] == '\0') return 0;
  int fd;
  do {
    fd = ::open(log_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return 0;
  if (fd < 3) {
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    if (moved < 0) return 0;
    fd = moved;
  }
  std::lock_guard<std::mutex> lock(g_logs_mutex);
  open_logs().insert(fd);
  return fd;
}

void OvkLogWrite(uint32_t flags, OvkLog log, const char* text, int value) {
  if ((flags & OVK_FLAG_LOG) == 0 || log <= 0 || text == nullptr) return;
  const std::string line = format_line(text, value);
  std::lock_guard<std::mutex> lock(g_logs_mutex);
  if (open_logs().count(log) == 0) return;
  write_all(log, line.data(), line.size());
}

// Closes whatever was opened, flag or not, so that a handle is never leaked.
void OvkLogClose(uint32_t /*flags*/, OvkLog log) {
  if (log <= 0) return;
  std::lock_guard<std::mutex> lock(g_logs_mutex);
  if (open_logs().erase(log) == 0) return;
  ::close(log);
}

}  // extern "C"
