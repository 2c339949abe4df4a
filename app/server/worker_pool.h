#pragma once
// The worker processes of vellumex-server. Each drawing is read in a worker, so that a reader that
// crashes or hangs takes one worker with it, never the server: the request gets an error and a
// fresh worker takes the place of the lost one.
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "app/server/worker_protocol.h"

namespace vx::server {

struct WorkerOutcome {
  enum class Kind {
    answered,  // `record` holds the console program's JSON record
    crashed,   // the worker ended while reading (`detail` says how)
    hung,      // the worker did not answer in time and was stopped
    failed,    // no worker could be started or reached
  };
  Kind kind = Kind::failed;
  std::string record;
  std::string detail;
};

class WorkerPool {
 public:
  // Starts `count` workers (this program run with --worker). `grace`: how long a worker may run past
  // the request's own time limit before it is taken for hung.
  WorkerPool(size_t count, std::chrono::seconds grace);
  ~WorkerPool();  // closes the sockets (the workers end) and collects the processes
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Reads the drawing of the open file `body` in the next idle worker (waits for one).
  WorkerOutcome read(int body, const WorkerRequest& request);
  size_t started() {
    std::lock_guard lock(mutex_);
    return started_;
  }

 private:
  struct Worker {
    pid_t pid = -1;
    int socket = -1;
  };
  Worker spawn();
  void retire(Worker& worker, std::string& detail);
  WorkerOutcome answer_of(Worker& worker, const WorkerRequest& request);

  std::chrono::seconds grace_;
  std::mutex mutex_;
  std::condition_variable idle_ready_;
  std::vector<Worker> idle_;
  size_t started_ = 0;  // workers started so far, replacements included
  size_t live_ = 0;     // workers running, idle or busy
};

}  // namespace vx::server
