#pragma once
// What a program removes when it is interrupted (SIGINT, SIGTERM, SIGHUP): the part files of the
// outputs it is writing, and its private temporary folder, where the engine and the plug-ins put
// their temporary files. Signals are taken by a thread of their own (sigwait), so that the clean-up
// may lock, list folders and remove trees, which a signal handler may not.
#include <functional>
#include <string>

namespace vx::app {

// The registry of paths to remove on interruption. Thread-safe.
void RegisterForCleanup(const std::string& path);
void UnregisterCleanup(const std::string& path);
// Runs `f` with the registry locked: a clean-up cannot run in between (a commit renames and
// unregisters as one step, so an interruption sees either the part file or the finished output).
void WithCleanupLocked(const std::function<void()>& f);
// Removes every registered path (files, and folders with everything in them) and keeps the
// registry locked afterwards, so that nothing else is registered or committed before the process
// ends. Meant for the signal thread just before _exit.
void CleanupForExit();

// A folder of this process under the system's temporary folder ("vellumex-run-XXXXXX", locked for
// the life of the process), made the process's TMPDIR so that the engine and the plug-ins put their
// temporary files there. Left-over folders of killed processes (nobody holds their lock) are removed
// when a new one is made. Create it before any other thread starts (it changes the environment).
class PrivateTempDir {
 public:
  PrivateTempDir();
  ~PrivateTempDir();  // removes the folder and restores TMPDIR
  PrivateTempDir(const PrivateTempDir&) = delete;
  PrivateTempDir& operator=(const PrivateTempDir&) = delete;

  bool valid() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }
  // TMPDIR as it was before (empty when it was not set); child processes should get it back.
  const std::string& original() const { return original_; }
  bool had_original() const { return had_original_; }

 private:
  int fd_ = -1;
  std::string path_;
  std::string original_;
  bool had_original_ = false;
};

// Removes the private temporary folders of processes that are gone, under `temp_root`. Returns the
// number removed.
int RemoveStaleTempDirs(const std::string& temp_root);

// Blocks SIGINT, SIGTERM and SIGHUP in the calling thread (and so in every thread it starts later)
// and starts a thread that waits for them and calls `handler` with each signal number. Call it
// once, early in main, before other threads exist.
void WatchSignals(std::function<void(int signal)> handler);

// The usual end of an interrupted program: CleanupForExit, then _exit(128 + signal).
[[noreturn]] void CleanupAndExit(int signal);

}  // namespace vx::app
