#include "app/run/safe_output.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <vector>

#include "app/run/cleanup_on_signal.h"

namespace vx::app {

namespace {

constexpr int kRandomDigits = 16;

bool RandomBits(unsigned long long& value) {
  std::size_t got = 0;
  auto* bytes = reinterpret_cast<unsigned char*>(&value);
  while (got < sizeof value) {
    const ssize_t n = ::getrandom(bytes + got, sizeof value - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    got += static_cast<std::size_t>(n);
  }
  return true;
}

// The permission bits of a newly created file: 0666 without the process's umask. Read from
// /proc, because asking umask(2) means changing it for every thread for a moment.
mode_t NewFileMode() {
  static const mode_t mode = [] {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.compare(0, 6, "Umask:") == 0) {
        unsigned value = 022;
        if (std::sscanf(line.c_str() + 6, "%o", &value) == 1) return static_cast<mode_t>(0666 & ~value);
      }
    }
    return static_cast<mode_t>(0644);
  }();
  return mode;
}

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// Folder part of a path, with its trailing '/' ("./" when the path has none).
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// True when the open file is still the one under `path`.
bool StillThere(int fd, const std::string& path) {
  struct stat a, b;
  return ::fstat(fd, &a) == 0 && ::lstat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Moves `from` to `to` unless something is at `to` (EEXIST then): atomic either way.
int MoveWithoutReplacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the flag: a hard link is made only where no name is, then the part name
  // goes.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

}  // namespace

FileIdentity IdentityOf(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return {};
  return {true, static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

bool IsPartFileName(std::string_view name) {
  // "." + target name (at least one character) + "." + 16 hex digits + suffix.
  const std::size_t tail = 1 + kRandomDigits + kPartSuffix.size();
  if (name.size() < 2 + tail || name.front() != '.') return false;
  if (name.substr(name.size() - kPartSuffix.size()) != kPartSuffix) return false;
  const std::string_view random = name.substr(name.size() - kPartSuffix.size() - kRandomDigits, kRandomDigits);
  if (name[name.size() - tail] != '.') return false;
  for (char c : random)
    if (!IsHex(c)) return false;
  return true;
}

PartFile::PartFile(PartFile&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)), target_(std::move(other.target_)) {
  other.fd_ = -1;
  other.path_.clear();
}

PartFile& PartFile::operator=(PartFile&& other) noexcept {
  if (this != &other) {
    discard();
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    target_ = std::move(other.target_);
    other.fd_ = -1;
    other.path_.clear();
  }
  return *this;
}

PartFile::~PartFile() { discard(); }

int PartFile::create(const std::string& target) {
  discard();
  target_ = target;
  const std::string folder = FolderOf(target);
  std::string name = NameOf(target);
  // The part name adds 32 bytes to the target's; a long name is shortened (at a character
  // boundary) so that the part name stays within the 255 bytes a file name may have.
  constexpr std::size_t kMaxNamePart = 255 - 2 - kRandomDigits - kPartSuffix.size();
  if (name.size() > kMaxNamePart) {
    std::size_t cut = kMaxNamePart;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  for (int attempt = 0; attempt < 16; ++attempt) {
    unsigned long long bits = 0;
    if (!RandomBits(bits)) return errno != 0 ? errno : EIO;
    char random[kRandomDigits + 1];
    std::snprintf(random, sizeof random, "%016llx", bits);
    const std::string path = folder + "." + name + "." + random + std::string(kPartSuffix);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST || errno == EINTR) continue;
      return errno;
    }
    // Locked at once; should another run's clean-up have taken the fresh file meanwhile (it saw no
    // lock yet), it is gone and a new name is tried.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !StillThere(fd, path)) {
      ::close(fd);
      continue;
    }
    fd_ = fd;
    path_ = path;
    RegisterForCleanup(path_);
    return 0;
  }
  return EEXIST;
}

int PartFile::commit(const FileIdentity& replaceable) {
  if (fd_ < 0) return EBADF;
  int result = 0;
  WithCleanupLocked([&] {
    // The writer opened the path again and wrote into this very file; anything else under the
    // name (the writer deleted it, or someone put another file there) is not renamed.
    if (!StillThere(fd_, path_)) {
      result = ::access(path_.c_str(), F_OK) != 0 ? ENOENT : ESTALE;
      return;
    }
    ::fchmod(fd_, NewFileMode());
    // The file that may be replaced must still be the one at the target; if it went away, nothing
    // that came in its place is replaced either.
    const FileIdentity now = replaceable.exists ? IdentityOf(target_) : FileIdentity{};
    if (replaceable.exists && now.exists && now != replaceable) {
      result = EEXIST;
      return;
    }
    if (replaceable.exists && now.exists) {
      if (::rename(path_.c_str(), target_.c_str()) != 0) result = errno;
    } else {
      result = MoveWithoutReplacing(path_, target_);
    }
    if (result != 0) return;
    UnregisterCleanup(path_);
    path_.clear();
  });
  if (result != 0) discard();
  release();
  return result;
}

void PartFile::discard() {
  if (!path_.empty()) {
    WithCleanupLocked([&] {
      ::unlink(path_.c_str());
      UnregisterCleanup(path_);
    });
    path_.clear();
  }
  release();
}

void PartFile::release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int RemoveStaleParts(const std::string& folder) {
  std::string dir_path = folder.empty() ? std::string("./") : folder;
  if (dir_path.back() != '/') dir_path += '/';
  DIR* dir = ::opendir(dir_path.c_str());
  if (dir == nullptr) return 0;
  std::vector<std::string> candidates;
  while (dirent* e = ::readdir(dir)) {
    if (IsPartFileName(e->d_name)) candidates.push_back(dir_path + e->d_name);
  }
  ::closedir(dir);
  int removed = 0;
  for (const std::string& path : candidates) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    // Held: its writer is alive. Free: its writer is gone, and the file is only a fragment.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && StillThere(fd, path) && ::unlink(path.c_str()) == 0) ++removed;
    ::close(fd);
  }
  return removed;
}

}  // namespace vx::app
