#pragma once
// iconv descriptors kept per thread for reuse: text is converted in thousands of small units per
// drawing, and iconv_open costs far more than one small conversion. A descriptor is lent out
// whole (never shared), reset to its initial state, and returned to the thread's pool when the
// lease ends, so nested conversions on one thread simply get a second descriptor.
#include <iconv.h>

#include <string>

namespace vx::runtime {

class IconvLease {
 public:
  IconvLease(const char* from, const char* to);
  ~IconvLease();
  IconvLease(const IconvLease&) = delete;
  IconvLease& operator=(const IconvLease&) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  std::string from_;
  std::string to_;
  iconv_t cd_;
};

// True when iconv converts between the two encodings (the descriptor stays in the pool).
bool iconv_pool_can_open(const char* from, const char* to);

}  // namespace vx::runtime
