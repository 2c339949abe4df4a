// The console program interrupted in the middle of a drawing (on an engine that takes its time):
// killed with SIGKILL and run again, stopped with SIGTERM, SIGINT once and twice. Whatever happens,
// an output folder holds only complete text files, an older good one is never harmed, and no
// temporary file stays behind once a run has ended or the next one has passed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "test_files.h"
#include "app/run/safe_output.h"

extern char** environ;

namespace {

using vx::test::Quote;
using vx::test::ReadFile;
using vx::test::WriteFile;


namespace fs = std::filesystem;

bool WaitFor(const std::function<bool()>& condition, int limit_ms = 10000) {
  for (int waited = 0; waited < limit_ms; waited += 10) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return condition();
}

std::vector<fs::path> PartFiles(const fs::path& folder) {
  std::vector<fs::path> parts;
  for (const auto& e : fs::directory_iterator(folder))
    if (vx::app::IsPartFileName(e.path().filename().string())) parts.push_back(e.path());
  return parts;
}

// The files in a folder, the run's manifest aside (a run into an output folder keeps one there).
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename() != ".vellumex-manifest.jsonl") names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class CliInterrupt : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vx_interrupt_XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
    fs::create_directories(dir_ / "in");
    fs::create_directories(dir_ / "out");
    fs::create_directories(dir_ / "tmp");
    WriteFile(dir_ / "in" / "a.dwg", "DRAWING");
    WriteFile(dir_ / "in" / "plan.dwg", "DRAWING SLOW");
    WriteFile(dir_ / "in" / "c.dwg", "DRAWING");
    // A good text of an earlier run.
    WriteFile(dir_ / "out" / "plan.txt", "older good text\n");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Starts the program on the three drawings into out/, with TMPDIR in tmp/.
  pid_t Start(int slow_seconds) {
    std::vector<std::string> env_store;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      if (entry.rfind("TMPDIR=", 0) == 0 || entry.rfind("LC_ALL=", 0) == 0) continue;
      env_store.push_back(entry);
    }
    env_store.push_back("TMPDIR=" + (dir_ / "tmp").string());
    env_store.push_back("LC_ALL=C");
    env_store.push_back("VX_SLOW_SECONDS=" + std::to_string(slow_seconds));
    std::vector<char*> envp;
    for (std::string& e : env_store) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = {VX_SLOW_CLI,
                                     "--overwrite",
                                     "-j",
                                     "1",
                                     "-o",
                                     (dir_ / "out").string(),
                                     (dir_ / "in" / "a.dwg").string(),
                                     (dir_ / "in" / "plan.dwg").string(),
                                     (dir_ / "in" / "c.dwg").string()};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (dir_ / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (dir_ / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, VX_SLOW_CLI, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(rc, 0);
    return pid;
  }

  // Waits until the program is converting the slow drawing: its part file and the engine's
  // temporary file exist.
  bool InTheMiddleOfPlan() {
    return WaitFor([&] {
      if (fs::is_empty(dir_ / "tmp")) return false;
      for (const fs::path& p : PartFiles(dir_ / "out"))
        if (p.filename().string().rfind(".plan.txt.", 0) == 0) return true;
      return false;
    });
  }

  int Wait(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 1000 + WTERMSIG(status);
    return -1;
  }

  std::string Complete(const std::string& drawing) {
    const std::string source = (dir_ / "in" / drawing).string();
    return "first half of " + source + "\nsecond half of " + source + "\n";
  }

  fs::path dir_;
};

TEST_F(CliInterrupt, AKilledRunAndTheNextOneLeaveOnlyCompleteOutputs) {
  const pid_t pid = Start(60);
  ASSERT_TRUE(InTheMiddleOfPlan()) << ReadFile(dir_ / "stderr");
  ::kill(pid, SIGKILL);
  EXPECT_EQ(Wait(pid), 1000 + SIGKILL);
  // What a kill leaves: the finished output, the older good one untouched, and the fragments
  // that only the next run can remove (the part file, the private temporary folder).
  EXPECT_EQ(ReadFile(dir_ / "out" / "a.txt"), Complete("a.dwg"));
  EXPECT_EQ(ReadFile(dir_ / "out" / "plan.txt"), "older good text\n");
  EXPECT_FALSE(fs::exists(dir_ / "out" / "c.txt"));
  EXPECT_EQ(PartFiles(dir_ / "out").size(), 1u);
  EXPECT_FALSE(fs::is_empty(dir_ / "tmp"));

  const pid_t again = Start(0);
  EXPECT_EQ(Wait(again), 0) << ReadFile(dir_ / "stderr");
  EXPECT_EQ(Names(dir_ / "out"), (std::vector<std::string>{"a.txt", "c.txt", "plan.txt"}));
  for (const char* d : {"a.dwg", "plan.dwg", "c.dwg"})
    EXPECT_EQ(ReadFile(dir_ / "out" / (fs::path(d).stem().string() + ".txt")), Complete(d)) << d;
  EXPECT_TRUE(fs::is_empty(dir_ / "tmp")) << "the killed run's temporary folder is gone too";
}

TEST_F(CliInterrupt, SigtermRemovesTheUnfinishedFilesAtOnce) {
  const pid_t pid = Start(60);
  ASSERT_TRUE(InTheMiddleOfPlan()) << ReadFile(dir_ / "stderr");
  ::kill(pid, SIGTERM);
  EXPECT_EQ(Wait(pid), 128 + SIGTERM);
  EXPECT_EQ(Names(dir_ / "out"), (std::vector<std::string>{"a.txt", "plan.txt"}));
  EXPECT_EQ(ReadFile(dir_ / "out" / "plan.txt"), "older good text\n");
  EXPECT_TRUE(fs::is_empty(dir_ / "tmp")) << "the engine's temporary files are removed";
}

TEST_F(CliInterrupt, OneInterruptFinishesTheDrawingTwoEndAtOnce) {
  // Once: the drawing being converted is finished, the next one is not started.
  pid_t pid = Start(1);
  ASSERT_TRUE(InTheMiddleOfPlan()) << ReadFile(dir_ / "stderr");
  ::kill(pid, SIGINT);
  EXPECT_EQ(Wait(pid), 130);
  EXPECT_EQ(Names(dir_ / "out"), (std::vector<std::string>{"a.txt", "plan.txt"}));
  EXPECT_EQ(ReadFile(dir_ / "out" / "plan.txt"), Complete("plan.dwg"));
  EXPECT_NE(ReadFile(dir_ / "stdout").find("not reached: 1"), std::string::npos) << ReadFile(dir_ / "stdout");
  EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));

  // Twice: the program ends at once and cleans up.
  WriteFile(dir_ / "out" / "plan.txt", "older good text\n");
  fs::remove(dir_ / "out" / "a.txt");
  pid = Start(60);
  ASSERT_TRUE(InTheMiddleOfPlan()) << ReadFile(dir_ / "stderr");
  ::kill(pid, SIGINT);
  ASSERT_TRUE(WaitFor([&] { return ReadFile(dir_ / "stderr").find("stopping after") != std::string::npos; }));
  ::kill(pid, SIGINT);
  EXPECT_EQ(Wait(pid), 128 + SIGINT);
  EXPECT_EQ(Names(dir_ / "out"), (std::vector<std::string>{"a.txt", "plan.txt"}));
  EXPECT_EQ(ReadFile(dir_ / "out" / "plan.txt"), "older good text\n");
  EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
}

TEST_F(CliInterrupt, ADamagedDrawingLeavesNoTextAndKeepsTheOlderOne) {
  WriteFile(dir_ / "in" / "plan.dwg", "DRAWING BAD");
  const pid_t pid = Start(0);
  EXPECT_EQ(Wait(pid), 1);
  EXPECT_EQ(Names(dir_ / "out"), (std::vector<std::string>{"a.txt", "c.txt", "plan.txt"}));
  EXPECT_EQ(ReadFile(dir_ / "out" / "plan.txt"), "older good text\n");
  EXPECT_NE(ReadFile(dir_ / "stderr").find("plan.dwg: the drawing is damaged"), std::string::npos)
      << ReadFile(dir_ / "stderr");
  EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
}

}  // namespace
