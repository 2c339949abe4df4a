#pragma once
// A request's body as a file a worker can read: created exclusively, with no name (O_TMPFILE) in
// the server's private temporary folder, so that it can be neither opened by another process nor
// left behind; closed when the request ends.
#include <string>
#include <string_view>

namespace vx::server {

class BodyFile {
 public:
  // `folder`: the server's private folder. valid() is false when the file could not be written.
  BodyFile(const std::string& folder, std::string_view body);
  ~BodyFile();
  BodyFile(const BodyFile&) = delete;
  BodyFile& operator=(const BodyFile&) = delete;

  bool valid() const { return fd_ >= 0; }
  int fd() const { return fd_; }  // positioned at the start
  int error() const { return error_; }

 private:
  int fd_ = -1;
  int error_ = 0;
};

}  // namespace vx::server
