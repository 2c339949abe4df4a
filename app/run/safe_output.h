#pragma once
// Safe output files: the text of a drawing is written to a part file beside its target and renamed
// over the target only once the extraction succeeded. A failed, cancelled or killed extraction
// therefore never leaves a half-written text file and never harms an older one.
//
// Part files are named ".<target name>.<16 hex digits>.vellumex-part" (hidden, and a suffix no
// other program uses). While its writer lives, a part file is held with an exclusive flock(2), which
// the system drops when the process ends in any way, SIGKILL included; a part file whose lock
// nobody holds was left by a process that is gone, and the next run in that folder removes it.
#include <cstdint>
#include <string>
#include <string_view>

namespace vx::app {

// What a path names, compared by device and inode (never by name).
struct FileIdentity {
  bool exists = false;
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};
// The identity of the file at `path` itself (a symbolic link is not followed); exists is false when
// nothing is there.
FileIdentity IdentityOf(const std::string& path);

inline constexpr std::string_view kPartSuffix = ".vellumex-part";

// True for names of the part-file pattern (and only those).
bool IsPartFileName(std::string_view name);

// One part file for one target; move-only. Registered for removal on interruption
// (cleanup_on_signal.h) from creation until it is committed or discarded.
class PartFile {
 public:
  PartFile() = default;
  PartFile(PartFile&& other) noexcept;
  PartFile& operator=(PartFile&& other) noexcept;
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;
  // Discards the file unless it was committed.
  ~PartFile();

  // Creates an empty, locked part file in the folder of `target`. Returns 0, or the errno of the
  // failure (the object then stays empty).
  int create(const std::string& target);

  bool valid() const { return fd_ >= 0; }
  // The open part file, for writers that write through it rather than by its path.
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  const std::string& target() const { return target_; }

  // Gives the file the permissions of a newly created file and moves it to the target in one step.
  // Only the file `replaceable` names may be replaced, and only while it is still the target: with
  // nothing to replace (the default), a file that is at the target by then, whoever put it there,
  // is kept and the commit gives EEXIST (renameat2 with RENAME_NOREPLACE, or link where the file
  // system lacks it; never a test followed by a rename). Returns 0, or the errno of the failure
  // (the part file is then removed). A part file that is gone (the writer deleted it) gives ENOENT.
  int commit(const FileIdentity& replaceable = {});
  // Removes the part file (whatever the writer left in it) and releases it.
  void discard();

 private:
  void release();

  int fd_ = -1;
  std::string path_;
  std::string target_;
};

// Removes the part files in `folder` (directly in it) that no living process holds: those of runs
// that were killed. Files of other programs and part files in use are never touched. Returns the
// number removed.
int RemoveStaleParts(const std::string& folder);

}  // namespace vx::app
