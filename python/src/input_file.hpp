#pragma once
// A drawing handed over as bytes, made readable by path for the engine, whose entry points take
// paths. The bytes go into an anonymous memory file (memfd) named through /proc/self/fd: nothing
// reaches a disk and nothing can be left behind, even when the process is killed. Where that is
// not available, they go into a private temporary file (owner-only, exclusive, unpredictable name)
// that the destructor removes.
#include <cstddef>
#include <string>

namespace vx::python {

class InputFile {
 public:
  // Throws std::system_error when neither a memory file nor a temporary file can be written.
  InputFile(const void* data, std::size_t size);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  const std::string& path() const { return path_; }

 private:
  void release() noexcept;

  int fd_ = -1;
  bool remove_ = false;  // path_ names a temporary file on disk
  std::string path_;
};

}  // namespace vx::python
