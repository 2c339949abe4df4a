/*
 * Keeps each thread's idle iconv descriptors, keyed by source and target encoding, in a small
 * list. A lease takes a matching descriptor or opens a new one, and its destructor returns a valid
 * one to the same thread's list, so failed opens are never pooled.
 */
#include "runtime/iconv_pool.h"

#include <utility>
#include <vector>

namespace vx::runtime {
namespace {

constexpr size_t kIdleLimit = 8;
const iconv_t kNoDescriptor = reinterpret_cast<iconv_t>(-1);

struct Idle {
  std::string from;
  std::string to;
  iconv_t cd;
};

class ThreadPool {
 public:
  ~ThreadPool() {
    for (auto& slot : idle_) iconv_close(slot.cd);
  }

  iconv_t take(const std::string& from, const std::string& to) {
    // Searches from the back, so the most recently returned match is reused first.
    for (size_t i = idle_.size(); i-- > 0;) {
      if (idle_[i].from == from && idle_[i].to == to) {
        iconv_t cd = idle_[i].cd;
        idle_.erase(idle_.begin() + static_cast<std::ptrdiff_t>(i));
        iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
        return cd;
      }
    }
    return iconv_open(to.c_str(), from.c_str());
  }

  void give(std::string from, std::string to, iconv_t cd) {
    // When the list is full, the oldest idle descriptor is closed to make room: with a limit of 8,
    // the ninth return closes the first.
    if (idle_.size() >= kIdleLimit) {
      iconv_close(idle_.front().cd);
      idle_.erase(idle_.begin());
    }
    idle_.push_back(Idle{std::move(from), std::move(to), cd});
  }

 private:
  std::vector<Idle> idle_;
};

ThreadPool& thread_pool() {
  thread_local ThreadPool pool;
  return pool;
}

}  // namespace

IconvLease::IconvLease(const char* from, const char* to)
    : from_(from), to_(to), cd_(thread_pool().take(from_, to_)) {}

IconvLease::~IconvLease() {
  if (cd_ != kNoDescriptor) thread_pool().give(std::move(from_), std::move(to_), cd_);
}

bool iconv_pool_can_open(const char* from, const char* to) {
  IconvLease lease(from, to);
  return lease.ok();
}

}  // namespace vx::runtime
