#include "app/run/cleanup_on_signal.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace vx::app {

namespace {

constexpr char kTempPrefix[] = "vellumex-run-";
constexpr std::size_t kTempNameLength = sizeof kTempPrefix - 1 + 6;  // mkdtemp's six characters

// Recursive, so that a function run under WithCleanupLocked may register and unregister.
std::recursive_mutex& RegistryMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}
std::vector<std::string>& Registry() {
  static std::vector<std::string> paths;
  return paths;
}

void RemovePath(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    // A plug-in may create a file while the tree is removed; a few rounds catch it.
    std::error_code ec;
    for (int round = 0; round < 3 && std::filesystem::exists(path, ec); ++round) std::filesystem::remove_all(path, ec);
  } else {
    ::unlink(path.c_str());
  }
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Opens a folder without following a link and takes its lock without waiting; -1 when either fails.
int LockFolder(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// True when the open folder is still the one under `path` (not removed by another process's
// clean-up between its creation and our lock).
bool StillThere(int fd, const std::string& path) {
  struct stat a, b;
  return ::fstat(fd, &a) == 0 && ::lstat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

void RegisterForCleanup(const std::string& path) {
  std::lock_guard lock(RegistryMutex());
  Registry().push_back(path);
}

void UnregisterCleanup(const std::string& path) {
  std::lock_guard lock(RegistryMutex());
  auto& paths = Registry();
  auto it = std::find(paths.begin(), paths.end(), path);
  if (it != paths.end()) paths.erase(it);
}

void WithCleanupLocked(const std::function<void()>& f) {
  std::lock_guard lock(RegistryMutex());
  f();
}

void CleanupForExit() {
  // Locked for good: the process ends right after, and no commit may slip in meanwhile.
  RegistryMutex().lock();
  // Files first (part files of outputs), then folders.
  for (const std::string& path : Registry())
    if (!IsFolder(path)) RemovePath(path);
  for (const std::string& path : Registry())
    if (IsFolder(path)) RemovePath(path);
}

PrivateTempDir::PrivateTempDir() {
  const char* env = std::getenv("TMPDIR");
  had_original_ = env != nullptr;
  if (env != nullptr) original_ = env;
  std::string root = (env != nullptr && *env != '\0' && IsFolder(env)) ? std::string(env) : std::string("/tmp");
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  RemoveStaleTempDirs(root);
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string pattern = root + "/" + kTempPrefix + "XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return;
    const int fd = LockFolder(pattern);
    if (fd >= 0 && StillThere(fd, pattern)) {
      fd_ = fd;
      path_ = pattern;
      break;
    }
    if (fd >= 0) ::close(fd);
  }
  if (fd_ < 0) return;
  RegisterForCleanup(path_);
  ::setenv("TMPDIR", path_.c_str(), 1);
}

PrivateTempDir::~PrivateTempDir() {
  if (fd_ < 0) return;
  UnregisterCleanup(path_);
  RemovePath(path_);
  if (had_original_) {
    ::setenv("TMPDIR", original_.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
  ::close(fd_);
}

int RemoveStaleTempDirs(const std::string& temp_root) {
  DIR* dir = ::opendir(temp_root.c_str());
  if (dir == nullptr) return 0;
  std::vector<std::string> candidates;
  while (dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name.size() == kTempNameLength && name.compare(0, sizeof kTempPrefix - 1, kTempPrefix) == 0)
      candidates.push_back(temp_root + "/" + name);
  }
  ::closedir(dir);
  int removed = 0;
  for (const std::string& path : candidates) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
    const int fd = LockFolder(path);
    if (fd < 0) continue;  // its process is alive
    if (StillThere(fd, path)) {
      RemovePath(path);
      ++removed;
    }
    ::close(fd);
  }
  return removed;
}

void WatchSignals(std::function<void(int signal)> handler) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread([set, handler = std::move(handler)] {
    for (;;) {
      int signal = 0;
      if (sigwait(&set, &signal) == 0) handler(signal);
    }
  }).detach();
}

void CleanupAndExit(int signal) {
  CleanupForExit();
  ::_exit(128 + signal);
}

}  // namespace vx::app
