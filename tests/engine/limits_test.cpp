// Limits of one drawing through the engine: a drawing that runs past its time limit or needs more
// memory than its limit ends with that limit's code (status "limit"), in the C and the C++
// interfaces, in both DXF forms; limits are the calling thread's and bound each request alone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "common/ovkcore.h"
#include "engine/vellumex.hpp"
#include "tests/support/dxf_writer.h"

namespace fs = std::filesystem;
using vx::test::DxfForm;
using vx::test::DxfWriter;

namespace {

class Limits : public ::testing::Test {
 protected:
  void TearDown() override {
    OvkSetLimits(nullptr);
    std::error_code ec;
    for (const fs::path& p : written_) fs::remove(p, ec);
  }

  // Three hundred thousand texts: more than a few milliseconds and a few megabytes to read.
  std::string large(DxfForm form) {
    DxfWriter w(form);
    w.section("ENTITIES");
    for (int i = 0; i < 300'000; ++i) w.text("text" + std::to_string(i), i % 1000, i / 1000, "0", false);
    return save(w.endsec().eof().bytes(), form == DxfForm::binary ? "large.dxb" : "large.dxf");
  }
  std::string small() {
    DxfWriter w;
    w.section("ENTITIES").text("small", 0, 0).endsec().eof();
    return save(w.bytes(), "small.dxf");
  }
  std::string save(const std::string& bytes, const std::string& name) {
    const fs::path path = fs::temp_directory_path() / ("vx_limits_" + std::to_string(getpid()) + "_" + name);
    std::ofstream(path, std::ios::binary) << bytes;
    written_.push_back(path);
    return path.string();
  }

  static int text_code(const std::string& path) {
    ExtractOptions options;
    OvkInitOptions(&options);
    OvkOutStream discard{[](void*, const void*, size_t) { return 0; }, nullptr};
    return GetTextStream_V4(path.c_str(), &discard, &options, nullptr);
  }

  std::vector<fs::path> written_;
};

TEST_F(Limits, ALargeDrawingStopsAtEachLimitInBothForms) {
  for (DxfForm form : {DxfForm::ascii_lf, DxfForm::binary}) {
    SCOPED_TRACE(form == DxfForm::binary ? "binary" : "ascii");
    const std::string path = large(form);
    struct Case {
      OvkLimits limits;
      int code;
    } cases[] = {
        {{0, 0, 0}, OVK_OK},
        {{600'000, 0, uint64_t{1} << 32}, OVK_OK},
        {{1, 0, 0}, OVK_ERR_TIME_LIMIT},
        {{0, 0, 1 << 20}, OVK_ERR_MEMORY_LIMIT},
    };
    for (const Case& c : cases) {
      OvkSetLimits(&c.limits);
      const auto start = std::chrono::steady_clock::now();
      EXPECT_EQ(text_code(path), c.code) << c.limits.timeout_ms << " ms, " << c.limits.memory_bytes << " bytes";
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (c.code == OVK_ERR_TIME_LIMIT) {
        EXPECT_LT(seconds, 2.0);  // stopped, not read to the end
      }
      // The next drawing has limits of its own: a small one is read whole under the same memory
      // limit (a time limit of a millisecond may pass during any drawing's reading).
      const OvkLimits next{0, 0, c.limits.memory_bytes};
      OvkSetLimits(&next);
      EXPECT_EQ(text_code(small()), OVK_OK);
    }
  }
}

TEST_F(Limits, TheCppOptionsBoundOneCallAndLeaveTheThreadsLimitsAlone) {
  const std::string path = large(DxfForm::ascii_lf);
  const OvkLimits mine{0, 0, 7};
  OvkSetLimits(&mine);
  vx::Options options;
  options.max_memory(1 << 20);
  const vx::Text text = vx::extract_text(path, options);
  EXPECT_EQ(text.error.code, OVK_ERR_MEMORY_LIMIT);
  EXPECT_EQ(text.error.status(), vx::Status::limit);
  EXPECT_STREQ(vx::status_word(text.error.status()), "limit");
  EXPECT_STREQ(text.error.word(), "memory_limit");
  EXPECT_STREQ(text.error.name(), "MemoryLimit");
  EXPECT_EQ(vx::extract_items(path, vx::Options().timeout(std::chrono::milliseconds(1))).error.code, OVK_ERR_TIME_LIMIT);
  EXPECT_EQ(vx::extract_items(path, vx::Options()).error.code, OVK_OK);  // the options' limits: none
  OvkLimits after{};
  OvkGetLimits(&after);
  EXPECT_EQ(after.memory_bytes, 7u);

  // Another thread's requests never see this thread's limits.
  int other = -1;
  std::thread([&] { other = text_code(path); }).join();
  EXPECT_EQ(other, OVK_OK);
}

}  // namespace
