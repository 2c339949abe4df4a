/*
 * Gives each test a fresh folder with a files subfolder for sources and outputs and a tmp
 * subfolder that TMPDIR names while the object lives. The destructor restores TMPDIR, or unsets
 * it, and deletes the tree. Tests write and read through path, write and read, then compare
 * listing and temp_listing with what should remain.
 */
#pragma once
// A private folder per test for sources and outputs, and a private TMPDIR, so that a test can
// tell exactly which files a call left behind.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace vx::test {

class ScratchDir {
 public:
  ScratchDir() {
    // The root comes from the TMPDIR in force before this object replaces it; mkdtemp rewrites the
    // XXXXXX in place, so the string must stay writable.
    std::string pattern = (std::filesystem::temp_directory_path() / "vx_test_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    std::filesystem::create_directory(files());
    std::filesystem::create_directory(temp());
    const char* old = std::getenv("TMPDIR");
    if (old != nullptr) old_tmpdir_ = old, had_tmpdir_ = true;
    setenv("TMPDIR", temp().c_str(), 1);
  }
  ~ScratchDir() {
    if (had_tmpdir_) setenv("TMPDIR", old_tmpdir_.c_str(), 1);
    else unsetenv("TMPDIR");
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  // A copy would delete the same tree and restore TMPDIR a second time.
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::filesystem::path files() const { return root_ / "files"; }
  std::filesystem::path temp() const { return root_ / "tmp"; }
  std::string path(const std::string& name) const { return (files() / name).string(); }

  std::string write(const std::string& name, const std::string& bytes) const {
    const std::string p = path(name);
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }

  // Names in the files folder, and in the private temporary folder.
  std::set<std::string> listing() const { return list(files()); }
  std::set<std::string> temp_listing() const { return list(temp()); }

  // A file that cannot be opened reads as empty.
  static std::string read(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  // Only direct entries, by file name; a folder that is gone throws.
  static std::set<std::string> list(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
  }

  std::filesystem::path root_;
  std::string old_tmpdir_;
  bool had_tmpdir_ = false;
};

}  // namespace vx::test
