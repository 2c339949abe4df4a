/*
 * Tests the runtime's log files: how a log path is built from a file path and a word, that
 * OvkLogOpen creates a file only when OVK_FLAG_LOG is among the flags, and what OvkLogWrite
 * writes. Each test works in its own folder, made by mkdtemp in SetUp and removed in TearDown, so
 * one test's files never meet another's.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/ovkbase.h"

namespace {

namespace fs = std::filesystem;

class Log : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "ovk-log-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Reads the file as raw bytes, so the expected log text is compared exactly, newlines included.
  static std::string read(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir_;
};

TEST_F(Log, NameIsDerivedFromThePathAndTheWord) {
  char buffer[OVK_PATH_MAX];
  ASSERT_EQ(OvkLogName("/data/out/plan.txt", "dxf", buffer), 0);
  EXPECT_STREQ(buffer, "/data/out/plan.txt.dxf.log");
  ASSERT_EQ(OvkLogName("plan.dwg", "dwg", buffer), 0);
  EXPECT_STREQ(buffer, "plan.dwg.dwg.log");
  // OVK_PATH_MAX - 8 characters plus ".dxf.log" (8 more) plus the terminator need OVK_PATH_MAX + 1
  // bytes, one more than the buffer holds, so the call must fail and leave an empty string.
  const std::string long_path(OVK_PATH_MAX - 8, 'p');
  EXPECT_NE(OvkLogName(long_path.c_str(), "dxf", buffer), 0);
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_NE(OvkLogName(nullptr, "dxf", buffer), 0);
  EXPECT_NE(OvkLogName("", "dxf", buffer), 0);
}

TEST_F(Log, NothingIsCreatedOrWrittenWithoutTheLogFlag) {
  const std::string p = (dir_ / "a.log").string();
  const OvkLog log = OvkLogOpen(0, p.c_str());
  EXPECT_EQ(log, 0);
  OvkLogWrite(0, log, "\nLib test start!", 0);
  OvkLogClose(0, log);
  EXPECT_FALSE(fs::exists(p));
  EXPECT_TRUE(fs::is_empty(dir_));
  // Other flags without OVK_FLAG_LOG still create nothing.
  EXPECT_EQ(OvkLogOpen(OVK_FLAG_FORM1 | OVK_FLAG_EMBED_EXTRACT, p.c_str()), 0);
  EXPECT_FALSE(fs::exists(p));
}

TEST_F(Log, WritesLinesAndReplacesOneCounter) {
  const std::string p = (dir_ / "b.log").string();
  const uint32_t flags = OVK_FLAG_LOG | OVK_FLAG_FORM1;
  const OvkLog log = OvkLogOpen(flags, p.c_str());
  // A real handle is at least 3, above standard input, output and error; 0 means no log.
  ASSERT_GE(log, 3);
  OvkLogWrite(flags, log, "\nLib OvkDxf15 export function:GETTEXT() start!", 0);
  OvkLogWrite(flags, log, "\nCon.RowNo: %i", 1234);
  // The number replaces %i only: "% d" here is no such marker, so the line is written as it stands
  // and 7 is not printed.
  OvkLogWrite(flags, log, "\n100% done", 7);
  // A write needs both the flag and a nonzero handle; without either, nothing is written.
  OvkLogWrite(0, log, "\nnot written: flag clear", 0);
  OvkLogWrite(flags, 0, "\nnot written: no log", 0);
  OvkLogClose(flags, log);
  EXPECT_EQ(read(p), "\nLib OvkDxf15 export function:GETTEXT() start!\nCon.RowNo: 1234\n100% done");
  // The closed handle is no longer written to, even if the number is reused by another file.
  const int other = ::open((dir_ / "other").c_str(), O_WRONLY | O_CREAT, 0600);
  OvkLogWrite(flags, log, "stale", 0);
  // A descriptor the log did not open is neither written by OvkLogWrite nor closed by OvkLogClose;
  // the file holding only the one byte written below proves both.
  OvkLogWrite(flags, other, "foreign", 0);
  OvkLogClose(flags, other);
  EXPECT_EQ(::write(other, "x", 1), 1);  // still open: the log never closed it
  ::close(other);
  EXPECT_EQ(fs::file_size(dir_ / "other"), 1u);
}

TEST_F(Log, OpenFailureGivesNoHandle) {
  // A missing parent folder, a path that is a folder and a null path each give 0.
  EXPECT_EQ(OvkLogOpen(OVK_FLAG_LOG, (dir_ / "missing" / "c.log").c_str()), 0);
  EXPECT_EQ(OvkLogOpen(OVK_FLAG_LOG, dir_.c_str()), 0);
  EXPECT_EQ(OvkLogOpen(OVK_FLAG_LOG, nullptr), 0);
}

}  // namespace
