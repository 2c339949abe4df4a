#pragma once
// The runtime's file handle, shared by the file operations and the loans of open files.
#include <cstdint>
#include <cstdio>
#include <memory>

#include "common/ovkbase.h"

struct OvkFile {
  FILE* stream = nullptr;
  // Opened on a loan: the first bytes of the file as the lender read them, and its length.
  std::unique_ptr<uint8_t[]> head;
  size_t head_size = 0;
  int64_t lent_size = -1;  // -1: ask the system
};

namespace vx::runtime {

// A handle on the file lent for `path` on this thread, when a loan is open for it and not yet
// taken; null otherwise (the caller opens the path itself).
OvkFile* open_lent_file(const char* path);

}  // namespace vx::runtime
