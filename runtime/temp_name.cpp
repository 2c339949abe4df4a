// Temporary file names. The file is created here, exclusively and readable by its owner only, so
// that nobody can plant a file or a link under the name between naming and opening; the caller
// reopens it "wb+" and deletes it. The name carries 64 random bits from the kernel.
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/ovkbase.h"

namespace {

constexpr int kAttempts = 64;

bool random_u64(uint64_t* value) {
  size_t got = 0;
  auto* bytes = reinterpret_cast<unsigned char*>(value);
  while (got < sizeof(*value)) {
    const ssize_t n = ::getrandom(bytes + got, sizeof(*value) - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    got += static_cast<size_t>(n);
  }
  return true;
}

bool is_directory(const char* path) {
  struct stat st {};
  return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

std::string system_temp_folder() {
  const char* env = std::getenv("TMPDIR");
  if (env != nullptr && env[0] != '\0' && is_directory(env)) return env;
  return "/tmp";
}

// Creates "<folder>/ovk-<random>.tmp" and writes its path to buffer (OVK_PATH_MAX bytes).
int create_in(std::string folder, char* buffer) {
  if (buffer == nullptr) return -1;
  buffer[0] = '\0';
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder.empty()) folder.assign(1, '.');
  if (folder.back() != '/') folder.push_back('/');
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    uint64_t bits = 0;
    if (!random_u64(&bits)) return -1;
    char name[32];
    std::snprintf(name, sizeof(name), "ovk-%016llx.tmp", static_cast<unsigned long long>(bits));
    std::string path(folder);
    path.append(name);
    if (path.size() >= OVK_PATH_MAX) return -1;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST || errno == EINTR) continue;
      return -1;
    }
    ::close(fd);
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return 0;
  }
  return -1;
}

}  // namespace

extern "C" {

int OvkTempName(char* buffer) { return create_in(system_temp_folder(), buffer); }

int OvkTempNameNear(const char* path, char* buffer) {
  if (path == nullptr || path[0] == '\0') return OvkTempName(buffer);
  const char* slash = std::strrchr(path, '/');
  if (slash == nullptr) return create_in(".", buffer);
  if (slash == path) return create_in("/", buffer);
  return create_in(std::string(path, static_cast<size_t>(slash - path)), buffer);
}

}  // extern "C"
