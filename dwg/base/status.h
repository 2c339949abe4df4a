#pragma once
// The outcome of a reader's internal step: OVK_OK or one of the fixed OVK_ERR_* codes, never a bare
// number that can be dropped unseen. Both are [[nodiscard]]: a caller that ignores a failure does
// not compile cleanly. They convert to the int codes of the plug-in boundary, where those stay.
#include <utility>

#include "common/contract.h"

namespace vx::dwg {

class [[nodiscard]] Status {
 public:
  constexpr Status() = default;
  constexpr Status(int code) : code_(code) {}  // NOLINT: codes become a status where they are made
  constexpr bool ok() const { return code_ == OVK_OK; }
  constexpr int code() const { return code_; }
  // The code, so that `if (Status s = step(); s) return s;` and `return step();` read as before.
  constexpr operator int() const { return code_; }

 private:
  int code_ = OVK_OK;
};

// A value or the code that stands instead of it.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}  // NOLINT: a value is a success
  Result(Status failure) : status_(failure) {}   // NOLINT: a failed step's status passes on
  bool ok() const { return status_.ok(); }
  Status status() const { return status_; }
  const T& value() const { return value_; }
  T& value() { return value_; }
  const T* operator->() const { return &value_; }

 private:
  T value_{};
  Status status_;
};

}  // namespace vx::dwg
