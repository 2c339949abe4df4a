#pragma once
// The outcome of a reader's internal step: OVK_OK or one of the fixed OVK_ERR_* codes. Both types
// are [[nodiscard]], so a caller that drops a failure does not compile cleanly, and neither turns
// into a number by itself: the code is taken out with `code()` only where it crosses the C
// boundary (a plug-in entry point's result, the caller's error callback) or a fuzz target checks it.
#include <utility>

#include "common/contract.h"

namespace vx::dwg {

class [[nodiscard]] Status {
 public:
  constexpr Status() = default;
  constexpr Status(int code) : code_(code) {}  // NOLINT: a fixed code becomes a status where it is made
  constexpr bool ok() const { return code_ == OVK_OK; }
  constexpr bool failed() const { return code_ != OVK_OK; }
  constexpr int code() const { return code_; }
  constexpr bool is(int code) const { return code_ == code; }
  friend constexpr bool operator==(Status, Status) = default;

 private:
  int code_ = OVK_OK;
};

// A value or the status that stands instead of it.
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
