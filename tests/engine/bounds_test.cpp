// Bounds on one extraction: whatever a drawing holds, the engine takes no more than a fixed multiple
// of the file's size plus a fixed allowance in memory, and no more than a fixed time per MB (no
// quadratic path). Each pathological drawing is read in a child process, so that its peak memory
// and processor time are its own.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "common/ovkcore.h"
#include "engine/vellumex.hpp"
#include "tests/support/dxf_writer.h"

namespace fs = std::filesystem;
using vx::test::DxfWriter;

namespace {

// The documented bounds (docs/reliability.md).
constexpr double kMemoryPerFileByte = 4.0;
// Block placements and the copies of block texts are capped at a million whatever the file's size,
// which takes up to about 180 MB; the rest of the allowance is the readers' fixed buffers.
constexpr double kMemoryAllowanceMb = 256.0;
constexpr double kSecondsPerMb = 1.0;  // far above the few milliseconds per MB a drawing takes
constexpr double kSecondsAllowance = 2.0;

// A sanitizer build keeps shadow memory and freed blocks and checks every access: its bounds are
// these multiples of the documented ones.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif
constexpr double kMemoryFactor = kSanitized ? 3.0 : 1.0;
constexpr double kTimeFactor = kSanitized ? 10.0 : 1.0;

struct Usage {
  int status = -1;
  double peak_mb = 0;
  double seconds = 0;
};

Usage in_child(const std::function<int()>& work) {
  const pid_t pid = fork();
  if (pid == 0) _exit(work() & 0xFF);
  Usage usage;
  int status = 0;
  struct rusage r {};
  if (pid < 0 || wait4(pid, &status, 0, &r) != pid) return usage;
  usage.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  usage.peak_mb = static_cast<double>(r.ru_maxrss) / 1024.0;
  usage.seconds = static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
                  static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
  return usage;
}

int discard(void*, const void*, size_t) { return 0; }

// Extracts the drawing's text and reads its properties in a child; checks the bounds.
void expect_bounded(const std::string& name, const std::string& bytes) {
  SCOPED_TRACE(name);
  const fs::path path = fs::temp_directory_path() / ("vx_bounds_" + std::to_string(getpid()) + "_" + name);
  {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  const double file_mb = static_cast<double>(bytes.size()) / 1e6;
  // What a child that reads nothing takes: the test process it was forked from.
  const Usage idle = in_child([] { return 0; });
  const Usage used = in_child([&] {
    vx::Options options;
    OvkOutStream stream{discard, nullptr};
    const int code = GetTextStream_V4(path.c_str(), &stream, &options.raw(), nullptr);
    PropertyRecord record;
    GetProperty_V4(path.c_str(), &options.raw(), &record);
    return code == 0 || code == OVK_ERR_NO_TEXT ? 0 : 1;
  });
  fs::remove(path);
  EXPECT_LT(used.status, 2) << "the extraction crashed";
  EXPECT_LE(used.peak_mb - idle.peak_mb, kMemoryFactor * (kMemoryPerFileByte * file_mb + kMemoryAllowanceMb))
      << file_mb << " MB drawing";
  EXPECT_LE(used.seconds, kTimeFactor * (kSecondsPerMb * file_mb + kSecondsAllowance)) << file_mb << " MB drawing";
}

TEST(Bounds, PathologicalDrawingsStayWithinTimeAndMemory) {
  {
    // A million one-character texts.
    DxfWriter w(vx::test::DxfForm::ascii_lf);
    w.section("ENTITIES");
    for (int i = 0; i < 1'000'000; ++i) w.text("x", i % 1000, i / 1000, "0", false);
    expect_bounded("million_texts.dxf", w.endsec().eof().bytes());
  }
  {
    // Every block inserts the next one twice: the placements would double 200 times.
    DxfWriter w;
    w.section("BLOCKS");
    for (int i = 0; i < 200; ++i) {
      const std::string name = "L" + std::to_string(i), next = "L" + std::to_string(i + 1);
      w.block(name).insert(next, 1, 0).insert(next, 0, 1).text("x", 0, 0).endblk();
    }
    w.endsec().section("ENTITIES").insert("L0", 0, 0).endsec().eof();
    expect_bounded("doubling_blocks.dxf", w.bytes());
  }
  {
    // Ten thousand blocks in one chain, and blocks that insert each other.
    DxfWriter w;
    w.section("BLOCKS");
    for (int i = 0; i < 10000; ++i)
      w.block("C" + std::to_string(i)).insert("C" + std::to_string(i + 1), 0, 1).text("c", 0, 0).endblk();
    w.block("A").insert("B", 0, 1).insert("A", 1, 0).text("a", 0, 0).endblk();
    w.block("B").insert("A", 0, 1).insert("B", 1, 0).text("b", 0, 0).endblk().endsec();
    w.section("ENTITIES");
    for (int i = 0; i < 1000; ++i) w.insert(i % 2 ? "A" : "C0", i, 0);
    expect_bounded("deep_and_cyclic_blocks.dxf", w.endsec().eof().bytes());
  }
  {
    // DWG headers that declare sections of 4 GiB at the end of the file.
    for (const char* version : {"AC1015", "AC1018", "AC1021"}) {
      std::string bytes(0x100, '\0');
      bytes.replace(0, 6, version);
      for (size_t at = 0x14; at + 4 <= bytes.size(); at += 4) bytes.replace(at, 4, "\xF0\xFF\xFF\xFF");
      bytes += std::string(4096, '\xFF');
      expect_bounded(std::string("huge_sections_") + version + ".dwg", bytes);
    }
  }
}

}  // namespace
