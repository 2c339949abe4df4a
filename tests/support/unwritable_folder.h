#pragma once
// A temporary folder nobody can create files in, for the cases where TMPDIR names one: a folder
// made read-only, or /proc where the tests run as root (root writes into read-only folders).
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace vx::test {

class UnwritableFolder {
 public:
  // Made inside `parent` (a folder of the test's own).
  explicit UnwritableFolder(const std::filesystem::path& parent) {
    made_ = parent / "read-only";
    std::filesystem::create_directories(made_);
    ::chmod(made_.c_str(), 0555);
    const std::filesystem::path probe = made_ / "probe";
    if (FILE* f = std::fopen(probe.c_str(), "w")) {
      std::fclose(f);
      std::filesystem::remove(probe);
      path_ = "/proc";
    } else {
      path_ = made_.string();
    }
  }
  ~UnwritableFolder() { ::chmod(made_.c_str(), 0755); }
  UnwritableFolder(const UnwritableFolder&) = delete;
  UnwritableFolder& operator=(const UnwritableFolder&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::filesystem::path made_;
  std::string path_;
};

// Sets TMPDIR for the life of the scope, then restores it.
class ScopedTmpdir {
 public:
  explicit ScopedTmpdir(const std::string& folder) {
    if (const char* old = ::getenv("TMPDIR")) {
      had_ = true;
      old_ = old;
    }
    ::setenv("TMPDIR", folder.c_str(), 1);
  }
  ~ScopedTmpdir() {
    if (had_) ::setenv("TMPDIR", old_.c_str(), 1);
    else ::unsetenv("TMPDIR");
  }
  ScopedTmpdir(const ScopedTmpdir&) = delete;
  ScopedTmpdir& operator=(const ScopedTmpdir&) = delete;

 private:
  bool had_ = false;
  std::string old_;
};

}  // namespace vx::test
