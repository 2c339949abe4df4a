#include "app/server/worker_pool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

extern char** environ;

namespace vx::server {
namespace {

constexpr int kWorkerSocketFd = 3;

// Waits until `socket` has bytes or `deadline` passes; false on the deadline.
bool WaitReadable(int socket, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd entry{socket, POLLIN, 0};
    const int ready = ::poll(&entry, 1, static_cast<int>(left.count() > 60000 ? 60000 : left.count()));
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return true;  // the read that follows reports it
  }
}

// An idle worker writes nothing: a socket with bytes or a hang-up means the worker is gone.
bool StillWaiting(int socket) {
  pollfd entry{socket, POLLIN, 0};
  return ::poll(&entry, 1, 0) == 0;
}

std::string EndOf(int status) {
  if (WIFSIGNALED(status)) return std::string("the reader process ended by signal ") + std::to_string(WTERMSIG(status)) +
                                 " (" + strsignal(WTERMSIG(status)) + ")";
  if (WIFEXITED(status)) return "the reader process exited with status " + std::to_string(WEXITSTATUS(status));
  return "the reader process ended";
}

}  // namespace

WorkerPool::WorkerPool(size_t count, std::chrono::seconds grace) : grace_(grace) {
  for (size_t i = 0; i < count; ++i) {
    Worker worker = spawn();
    if (worker.pid > 0) idle_.push_back(worker);
  }
}

WorkerPool::~WorkerPool() {
  std::lock_guard lock(mutex_);
  for (Worker& worker : idle_) ::close(worker.socket);
  for (Worker& worker : idle_) {
    // A worker ends when its socket closes; one that does not within a few seconds is killed.
    int status = 0;
    for (int i = 0; i < 50 && ::waitpid(worker.pid, &status, WNOHANG) == 0; ++i) ::usleep(100 * 1000);
    if (::waitpid(worker.pid, &status, WNOHANG) == 0) {
      ::kill(worker.pid, SIGKILL);
      ::waitpid(worker.pid, &status, 0);
    }
  }
}

// This program again, as a worker: the socket as descriptor 3, standard input from /dev/null,
// standard output onto standard error, no other descriptor of the server (listening socket,
// connections, other workers' sockets).
WorkerPool::Worker WorkerPool::spawn() {
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, pair[1], kWorkerSocketFd);
  posix_spawn_file_actions_addclosefrom_np(&actions, kWorkerSocketFd + 1);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  // The server blocks SIGTERM and SIGINT in its threads; the worker starts with none blocked and
  // default handlers.
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  char program[] = "vellumex-server";
  char flag[] = "--worker";
  char* argv[] = {program, flag, nullptr};
  pid_t pid = -1;
  const int err = ::posix_spawn(&pid, "/proc/self/exe", &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(pair[1]);
  if (err != 0) {
    ::close(pair[0]);
    return {};
  }
  std::lock_guard lock(mutex_);
  ++started_;
  ++live_;
  return {pid, pair[0]};
}

// Stops a worker that failed a request and collects it; `detail` says how it ended.
void WorkerPool::retire(Worker& worker, std::string& detail) {
  ::kill(worker.pid, SIGKILL);
  ::close(worker.socket);
  int status = 0;
  while (::waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (detail.empty()) detail = EndOf(status);
  worker = {};
  std::lock_guard lock(mutex_);
  --live_;
}

WorkerOutcome WorkerPool::answer_of(Worker& worker, const WorkerRequest& request) {
  WorkerOutcome outcome;
  const auto limit = request.timeout_seconds > 0 ? std::chrono::seconds(request.timeout_seconds) + grace_
                                                 : std::chrono::seconds(24 * 3600);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  WorkerAnswerHead head;
  if (!WaitReadable(worker.socket, deadline)) {
    outcome.kind = WorkerOutcome::Kind::hung;
    outcome.detail = "the reader did not finish within " +
                     std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limit).count()) +
                     " s and was stopped";
    return outcome;
  }
  if (!ReadExactly(worker.socket, &head, sizeof head) || head.length > kMaxRecordBytes) {
    outcome.kind = WorkerOutcome::Kind::crashed;
    return outcome;
  }
  outcome.record.resize(head.length);
  // The record follows its head at once; a worker that stalls in the middle of it is hung too.
  if (!WaitReadable(worker.socket, deadline) || !ReadExactly(worker.socket, outcome.record.data(), head.length)) {
    outcome.kind = WorkerOutcome::Kind::crashed;
    outcome.record.clear();
    return outcome;
  }
  outcome.kind = WorkerOutcome::Kind::answered;
  return outcome;
}

WorkerOutcome WorkerPool::read(int body, const WorkerRequest& request) {
  Worker worker;
  {
    std::unique_lock lock(mutex_);
    idle_ready_.wait(lock, [this] { return !idle_.empty() || live_ == 0; });
    if (!idle_.empty()) {
      worker = idle_.back();
      idle_.pop_back();
    }
  }
  WorkerOutcome outcome;
  if (worker.pid > 0 && !StillWaiting(worker.socket)) {
    // It ended while idle (killed from outside, out of memory): not this request's fault.
    std::string ignored = "-";
    retire(worker, ignored);
  }
  if (worker.pid <= 0) {
    // Every worker was lost and none could be started since: try once more for this request.
    worker = spawn();
    if (worker.pid <= 0) {
      outcome.detail = "no reader process could be started";
      return outcome;
    }
  }
  if (!SendRequest(worker.socket, request, body)) {
    outcome.kind = WorkerOutcome::Kind::crashed;
  } else {
    outcome = answer_of(worker, request);
  }
  if (outcome.kind != WorkerOutcome::Kind::answered) {
    retire(worker, outcome.detail);
    worker = spawn();
  }
  std::lock_guard lock(mutex_);
  if (worker.pid > 0) idle_.push_back(worker);
  idle_ready_.notify_one();
  return outcome;
}

}  // namespace vx::server
