// Loans of open files (OvkFileLendBegin): the engine detects a drawing through one open descriptor
// and lets the plug-in it calls read the same descriptor, so a drawing is opened once per request.
// Loans are kept per thread: a plug-in call runs on the caller's thread, and another thread's
// requests never see them.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "runtime/file_handle.h"

struct OvkFileLoan {
  std::string path;
  int fd = -1;
  const uint8_t* head = nullptr;  // the lender's, valid until the loan ends
  size_t head_size = 0;
  int64_t size = -1;
  bool taken = false;
  OvkFileLoan* outer = nullptr;  // the loan this one nests in
};

namespace {

thread_local OvkFileLoan* t_loan = nullptr;

}  // namespace

namespace vx::runtime {

OvkFile* open_lent_file(const char* path) {
  OvkFileLoan* loan = t_loan;
  if (loan == nullptr || loan->taken || loan->path != path) return nullptr;
  // The duplicate shares the lender's file offset: it starts at the beginning, as a fresh open does.
  const int fd = ::fcntl(loan->fd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  if (::lseek(fd, 0, SEEK_SET) != 0) {
    ::close(fd);
    return nullptr;
  }
  auto* file = new (std::nothrow) OvkFile;
  FILE* stream = file != nullptr ? ::fdopen(fd, "rb") : nullptr;
  if (stream == nullptr) {
    delete file;
    ::close(fd);
    return nullptr;
  }
  file->stream = stream;
  file->lent_size = loan->size;
  if (loan->head_size != 0) {
    file->head.reset(new (std::nothrow) uint8_t[loan->head_size]);
    if (file->head != nullptr) {
      std::memcpy(file->head.get(), loan->head, loan->head_size);
      file->head_size = loan->head_size;
    }
  }
  loan->taken = true;
  return file;
}

}  // namespace vx::runtime

extern "C" {

OvkFileLoan* OvkFileLendBegin(const char* path, int fd, const void* head, size_t head_size, int64_t size) {
  if (path == nullptr || fd < 0 || (head == nullptr && head_size != 0)) return nullptr;
  try {
    auto loan = std::make_unique<OvkFileLoan>();
    loan->path = path;
    loan->fd = fd;
    loan->size = size;
    loan->head = static_cast<const uint8_t*>(head);
    loan->head_size = head_size;
    loan->outer = t_loan;
    t_loan = loan.release();
    return t_loan;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void OvkFileLendEnd(OvkFileLoan* loan) {
  // Loans end in the reverse order of their beginning; one ended out of order also ends the loans
  // begun inside it. A loan this thread does not hold is left alone.
  bool held = false;
  for (OvkFileLoan* l = t_loan; l != nullptr && !held; l = l->outer) held = l == loan;
  if (!held) return;
  while (t_loan != loan) {
    OvkFileLoan* outer = t_loan->outer;
    delete t_loan;
    t_loan = outer;
  }
  t_loan = loan->outer;
  delete loan;
}

}  // extern "C"
