// Part files of outputs and the private temporary folder: names, locks, commit and discard, and the
// removal of what a killed process left.
#include "app/run/safe_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>

#include "app/run/cleanup_on_signal.h"
#include "fakes.h"

namespace vx::app {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

TEST(IsPartFileName, OnlyThePatternOfThisProgram) {
  struct Case {
    const char* name;
    bool part;
  };
  const Case cases[] = {
      {".plan.txt.0123456789abcdef.vellumex-part", true},
      {".a.0000000000000000.vellumex-part", true},
      {".plan.txt.0123456789ABCDEF.vellumex-part", false},  // upper-case digits: not written by us
      {"plan.txt.0123456789abcdef.vellumex-part", false},   // not hidden
      {"..0123456789abcdef.vellumex-part", false},          // no target name
      {".plan.txt.0123456789abcde.vellumex-part", false},   // 15 digits
      {".plan.txt-0123456789abcdef.vellumex-part", false},
      {".plan.txt.0123456789abcdef.vellumex-partx", false},
      {".plan.txt.swp", false},
      {"notes.vellumex-part", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsPartFileName(c.name), c.part) << c.name;
}

TEST(PartFile, CommitReplacesTheTargetAtOnce) {
  TempDir dir;
  WriteFile(dir.path() / "plan.txt", "old");
  PartFile part;
  ASSERT_EQ(part.create(dir.str() + "plan.txt"), 0);
  EXPECT_EQ(fs::path(part.path()).parent_path(), dir.path());
  EXPECT_TRUE(IsPartFileName(fs::path(part.path()).filename().string())) << part.path();
  // The writer opens the path again, as the engine does.
  WriteFile(part.path(), "new text");
  EXPECT_EQ(ReadFile(dir.path() / "plan.txt"), "old") << "untouched until the commit";
  const std::string part_path = part.path();
  EXPECT_EQ(part.commit(IdentityOf(dir.str() + "plan.txt")), 0);
  EXPECT_EQ(ReadFile(dir.path() / "plan.txt"), "new text");
  EXPECT_FALSE(fs::exists(part_path));
  EXPECT_FALSE(part.valid());
}

// A file that comes to the target while the text is written is never replaced: not when nothing
// may be replaced, and not when another file than the one agreed on is there by then.
TEST(PartFile, CommitKeepsAFileThatCameMeanwhile) {
  TempDir dir;
  const std::string target = dir.str() + "plan.txt";
  struct Case {
    const char* label;
    bool old_file;    // a file at the target when the commit was decided
    bool swapped;     // another file took its place before the commit
    int result;
    const char* kept;  // what the target holds afterwards
  };
  const Case cases[] = {
      {"nothing there: the text goes in", false, false, 0, "new"},
      {"another run wrote it meanwhile", false, true, EEXIST, "theirs"},
      {"the file agreed on is replaced", true, false, 0, "new"},
      {"another file took its place", true, true, EEXIST, "theirs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove(target);
    if (c.old_file) WriteFile(target, "old");
    const FileIdentity decided = IdentityOf(target);
    PartFile part;
    ASSERT_EQ(part.create(target), 0);
    WriteFile(part.path(), "new");
    if (c.swapped) {
      WriteFile(dir.path() / "theirs", "theirs");
      fs::rename(dir.path() / "theirs", target);
    }
    const std::string part_path = part.path();
    EXPECT_EQ(part.commit(decided), c.result);
    EXPECT_EQ(ReadFile(target), c.kept);
    EXPECT_FALSE(fs::exists(part_path)) << "no part file is left either way";
  }
}

TEST(PartFile, DiscardAndDestructionLeaveNothing) {
  TempDir dir;
  std::string first, second;
  {
    PartFile part;
    ASSERT_EQ(part.create(dir.str() + "a.txt"), 0);
    first = part.path();
    WriteFile(first, "half");
    part.discard();
    EXPECT_FALSE(fs::exists(first));
    ASSERT_EQ(part.create(dir.str() + "a.txt"), 0);
    second = part.path();
    EXPECT_NE(first, second);
  }
  EXPECT_FALSE(fs::exists(second));
  EXPECT_FALSE(fs::exists(dir.path() / "a.txt"));
  // A part file the writer deleted (a plug-in removes a failed output) cannot be committed.
  PartFile gone;
  ASSERT_EQ(gone.create(dir.str() + "b.txt"), 0);
  fs::remove(gone.path());
  EXPECT_EQ(gone.commit(), ENOENT);
  EXPECT_FALSE(fs::exists(dir.path() / "b.txt"));
  // A folder that does not exist gives its error.
  PartFile nowhere;
  EXPECT_EQ(nowhere.create(dir.str() + "missing/c.txt"), ENOENT);
  EXPECT_FALSE(nowhere.valid());
}

TEST(PartFile, ATargetWithTheLongestNameStillGetsOne) {
  TempDir dir;
  std::string longest;
  for (int i = 0; i < 80; ++i) longest += "\xe5\x9b\xb3";  // 240 bytes of "図"
  longest += std::string(11, 'a') + ".txt";                  // 255 bytes in all
  ASSERT_EQ(longest.size(), 255u);
  PartFile part;
  ASSERT_EQ(part.create(dir.str() + longest), 0);
  const std::string part_name = fs::path(part.path()).filename().string();
  EXPECT_LE(part_name.size(), 255u);
  EXPECT_TRUE(IsPartFileName(part_name));
  // Shortened before a whole character: "." and 74 of the 80 characters (223 bytes at most).
  EXPECT_EQ(part_name.substr(0, 1 + 74 * 3), "." + longest.substr(0, 74 * 3));
  EXPECT_EQ(part_name[1 + 74 * 3], '.');
  WriteFile(part.path(), "text");
  EXPECT_EQ(part.commit(), 0);
  EXPECT_EQ(ReadFile(dir.path() / longest), "text");
}

TEST(PartFile, IsLockedWhileItsWriterLives) {
  TempDir dir;
  PartFile part;
  ASSERT_EQ(part.create(dir.str() + "a.txt"), 0);
  const int fd = ::open(part.path().c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(RemoveStaleParts(dir.str()), 0);
  EXPECT_TRUE(fs::exists(part.path()));
  part.discard();
  ::close(fd);
}

TEST(RemoveStaleParts, TakesOnlyUnheldPartFiles) {
  TempDir dir;
  WriteFile(dir.path() / ".a.txt.00000000000000aa.vellumex-part", "half");
  WriteFile(dir.path() / ".b.txt.00000000000000bb.vellumex-part", "half");
  WriteFile(dir.path() / "b.txt", "complete");
  fs::create_directory(dir.path() / ".c.txt.00000000000000cc.vellumex-part");  // a folder: never ours
  EXPECT_EQ(RemoveStaleParts(dir.path().string()), 2);
  EXPECT_TRUE(fs::exists(dir.path() / "b.txt"));
  EXPECT_TRUE(fs::exists(dir.path() / ".c.txt.00000000000000cc.vellumex-part"));
  EXPECT_EQ(RemoveStaleParts(dir.str() + "missing"), 0);
}

TEST(PrivateTempDir, BecomesTmpdirAndIsRemovedWithLeftOversOfDeadProcesses) {
  TempDir root;
  const char* before = std::getenv("TMPDIR");
  const std::string saved = before ? before : "";
  ::setenv("TMPDIR", root.path().c_str(), 1);
  // Left by a process that was killed (nobody holds it), with a plug-in's temporary file inside.
  fs::create_directories(root.path() / "vellumex-run-Ab12Cd");
  WriteFile(root.path() / "vellumex-run-Ab12Cd" / "ovk-0123.tmp", "x");
  // Held by a living process.
  fs::create_directories(root.path() / "vellumex-run-Zz99Yy");
  const int held = ::open((root.path() / "vellumex-run-Zz99Yy").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  // Not ours.
  fs::create_directories(root.path() / "vellumex-other");
  std::string path;
  {
    PrivateTempDir temp;
    ASSERT_TRUE(temp.valid());
    path = temp.path();
    EXPECT_EQ(fs::path(path).parent_path(), root.path());
    EXPECT_EQ(std::getenv("TMPDIR"), path);
    EXPECT_EQ(temp.original(), root.path().string());
    EXPECT_FALSE(fs::exists(root.path() / "vellumex-run-Ab12Cd"));
    EXPECT_TRUE(fs::exists(root.path() / "vellumex-run-Zz99Yy"));
    EXPECT_TRUE(fs::exists(root.path() / "vellumex-other"));
    WriteFile(fs::path(path) / "ovk-4567.tmp", "x");
  }
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(std::getenv("TMPDIR"), root.path().string());
  ::close(held);
  EXPECT_EQ(RemoveStaleTempDirs(root.path().string()), 1);
  if (before) {
    ::setenv("TMPDIR", saved.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
}

}  // namespace
}  // namespace vx::app
