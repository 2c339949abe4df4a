#include "engine/file_loan_scope.hpp"

#include <algorithm>

namespace vx::engine {

FileLoanScope::FileLoanScope(const OpenFile& file, const char* path) {
  if (file.fd() < 0) return;
  // The readers that read at fixed offsets (DWG) look at the header fields detection already
  // read; a longer DXF header is read again by the stream reader anyway, so it is not copied.
  const size_t head = std::min(file.head().size(), kDetectHeadRead);
  loan_ = OvkFileLendBegin(path, file.fd(), file.head().data(), head, file.size());
}

}  // namespace vx::engine
