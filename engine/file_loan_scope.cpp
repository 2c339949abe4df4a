#include "engine/file_loan_scope.hpp"

namespace vx::engine {

FileLoanScope::FileLoanScope(const OpenFile& file, const char* path) {
  if (file.fd() < 0) return;
  // Everything detection read is lent: the DWG readers look at its header fields, the DXF readers
  // start their reading with it (at most the first read of a DXF, see detect_file).
  loan_ = OvkFileLendBegin(path, file.fd(), file.head().data(), file.head().size(), file.size());
}

}  // namespace vx::engine
