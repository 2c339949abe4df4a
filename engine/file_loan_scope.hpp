#pragma once
// Lends a request's open drawing to the plug-in the engine calls (see OvkFileLendBegin), so a
// drawing is opened once per request: detection and the plug-in read the same descriptor.
#include "common/ovkbase.h"
#include "engine/detect.hpp"

namespace vx::engine {

class FileLoanScope {
 public:
  // Lends `file` for `path` until the scope ends; lends nothing when no file is open.
  FileLoanScope(const OpenFile& file, const char* path);
  ~FileLoanScope() { OvkFileLendEnd(loan_); }
  FileLoanScope(const FileLoanScope&) = delete;
  FileLoanScope& operator=(const FileLoanScope&) = delete;

 private:
  OvkFileLoan* loan_ = nullptr;
};

}  // namespace vx::engine
