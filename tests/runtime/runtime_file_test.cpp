#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/ovkbase.h"

namespace {

namespace fs = std::filesystem;

// A private folder per test, removed afterwards.
class Scratch : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "ovk-runtime-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const char* name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

using FileApi = Scratch;
using TempName = Scratch;

TEST_F(FileApi, WritesReadsSeeksAndMeasures) {
  const std::string p = path("data.bin");
  OvkFile* out = OvkFileOpen(p.c_str(), "wb+");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(OvkFileWrite("abcdef", 1, 6, out), 6u);
  EXPECT_EQ(OvkFileSize(out), 6);  // counts bytes still buffered
  EXPECT_EQ(OvkFileTell(out), 6);
  ASSERT_EQ(OvkFileSeek(out, 2, 0), 0);
  char buf[8] = {};
  EXPECT_EQ(OvkFileRead(buf, 1, 8, out), 4u);
  EXPECT_STREQ(buf, "cdef");
  EXPECT_EQ(OvkFileClose(out), 0);

  OvkFile* in = OvkFileOpen(p.c_str(), "rb");
  ASSERT_NE(in, nullptr);
  ASSERT_EQ(OvkFileSeek(in, -2, 2), 0);
  EXPECT_EQ(OvkFileRead(buf, 2, 1, in), 1u);
  EXPECT_EQ(std::string(buf, 2), "ef");
  ASSERT_EQ(OvkFileSeek(in, -3, 1), 0);
  EXPECT_EQ(OvkFileTell(in), 3);
  EXPECT_EQ(OvkFileRead(buf, 1, 0, in), 0u);
  EXPECT_EQ(OvkFileWrite("x", 1, 1, in), 0u);  // read-only
  EXPECT_NE(OvkFileSeek(in, 0, 7), 0);
  EXPECT_EQ(OvkFileClose(in), 0);

  // "wb" truncates.
  OvkFile* again = OvkFileOpen(p.c_str(), "wb");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(OvkFileClose(again), 0);
  EXPECT_EQ(fs::file_size(p), 0u);
  EXPECT_EQ(OvkFileDelete(p.c_str()), 0);
  EXPECT_FALSE(fs::exists(p));
  EXPECT_NE(OvkFileDelete(p.c_str()), 0);
}

TEST_F(FileApi, PositionedReadsLeaveThePositionAndSeeBufferedBytes) {
  const std::string p = path("positioned.bin");
  OvkFile* f = OvkFileOpen(p.c_str(), "wb+");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(OvkFileWrite("0123456789", 1, 10, f), 10u);  // still in the write buffer
  char buf[8] = {};
  EXPECT_EQ(OvkFileReadAt(f, 3, buf, 4), 4u);
  EXPECT_EQ(std::string(buf, 4), "3456");
  EXPECT_EQ(OvkFileTell(f), 10);
  EXPECT_EQ(OvkFileReadAt(f, 8, buf, 8), 2u);  // short at the end
  EXPECT_EQ(std::string(buf, 2), "89");
  EXPECT_EQ(OvkFileReadAt(f, 10, buf, 8), 0u);
  EXPECT_EQ(OvkFileReadAt(f, -1, buf, 8), 0u);
  EXPECT_EQ(OvkFileReadAt(nullptr, 0, buf, 8), 0u);
  // The stream goes on where it was.
  EXPECT_EQ(OvkFileWrite("ab", 1, 2, f), 2u);
  EXPECT_EQ(OvkFileSize(f), 12);
  EXPECT_EQ(OvkFileClose(f), 0);
  EXPECT_EQ(fs::file_size(p), 12u);
}

TEST_F(FileApi, OffsetsBeyondFourGigabytes) {
  const std::string p = path("sparse.bin");
  OvkFile* f = OvkFileOpen(p.c_str(), "wb+");
  ASSERT_NE(f, nullptr);
  const int64_t far = (int64_t{5} << 30) + 3;
  ASSERT_EQ(OvkFileSeek(f, far, 0), 0);
  EXPECT_EQ(OvkFileWrite("z", 1, 1, f), 1u);
  EXPECT_EQ(OvkFileTell(f), far + 1);
  EXPECT_EQ(OvkFileSize(f), far + 1);
  EXPECT_EQ(OvkFileClose(f), 0);
}

TEST_F(FileApi, RefusesWhatIsNoFile) {
  EXPECT_EQ(OvkFileOpen(dir_.c_str(), "rb"), nullptr);
  EXPECT_EQ(OvkFileOpen(dir_.c_str(), "wb+"), nullptr);
  EXPECT_EQ(OvkFileOpen(path("missing").c_str(), "rb"), nullptr);
  EXPECT_EQ(OvkFileOpen(path("no/such/folder/out.txt").c_str(), "wb"), nullptr);
  EXPECT_EQ(OvkFileOpen(path("x").c_str(), "q"), nullptr);
  EXPECT_EQ(OvkFileOpen(path("x").c_str(), nullptr), nullptr);
  EXPECT_EQ(OvkFileOpen(nullptr, "rb"), nullptr);
  EXPECT_EQ(OvkFileOpen("", "rb"), nullptr);
  EXPECT_FALSE(fs::exists(path("x")));
  EXPECT_EQ(OvkFileSize(nullptr), -1);
  EXPECT_NE(OvkFileClose(nullptr), 0);
  EXPECT_EQ(OvkFileRead(nullptr, 1, 1, nullptr), 0u);
}

void expect_private_file(const std::string& p) {
  struct stat st {};
  ASSERT_EQ(::lstat(p.c_str(), &st), 0) << p;
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 0);
}

// A loan hands the lender's descriptor to the first read-only open of its path on its thread: the
// loan below lends the descriptor of "other.bin" for "data.bin", so what an open reads shows
// whether it took the loan or opened the path.
TEST_F(FileApi, LentFileServesTheFirstReadOnlyOpenOfItsPathOnItsThread) {
  const std::string data = path("data.bin"), other = path("other.bin");
  for (const auto& [p, text] : {std::pair{data, "path bytes"}, std::pair{other, "lent bytes"}}) {
    OvkFile* f = OvkFileOpen(p.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    OvkFileWrite(text, 1, std::strlen(text), f);
    OvkFileClose(f);
  }
  const int fd = ::open(other.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const auto read_all = [](OvkFile* f) {
    char buf[32] = {};
    const size_t n = OvkFileRead(buf, 1, sizeof buf, f);
    OvkFileClose(f);
    return std::string(buf, n);
  };
  // The head answers positioned reads, or their part, within it (here it differs from the file to
  // show that it does); the length is the lender's.
  OvkFileLoan* loan = OvkFileLendBegin(data.c_str(), fd, "HEAD", 4, 10);
  ASSERT_NE(loan, nullptr);
  EXPECT_EQ(read_all(OvkFileOpen(path("third.bin").c_str(), "wb")), "");  // other paths open as ever
  std::string seen_elsewhere;
  std::thread([&] { seen_elsewhere = read_all(OvkFileOpen(data.c_str(), "rb")); }).join();
  EXPECT_EQ(seen_elsewhere, "path bytes");
  OvkFile* lent = OvkFileOpen(data.c_str(), "rb");
  ASSERT_NE(lent, nullptr);
  char head[4] = {};
  EXPECT_EQ(OvkFileReadAt(lent, 1, head, 3), 3u);
  EXPECT_EQ(std::string(head, 3), "EAD");
  EXPECT_EQ(OvkFileReadAt(lent, 2, head, 4), 4u);  // the head's last two bytes, then the file's
  EXPECT_EQ(std::string(head, 4), "AD b");
  EXPECT_EQ(OvkFileReadAt(lent, 4, head, 4), 4u);  // beyond the head: from the file
  EXPECT_EQ(std::string(head, 4), " byt");
  EXPECT_EQ(OvkFileSize(lent), 10);
  EXPECT_EQ(read_all(lent), "lent bytes");
  EXPECT_EQ(read_all(OvkFileOpen(data.c_str(), "rb")), "path bytes");  // taken once

  // Nested loans: the inner one serves while it lasts; ending the outer one ends both.
  OvkFileLoan* outer = OvkFileLendBegin(data.c_str(), fd, nullptr, 0, -1);
  OvkFileLoan* inner = OvkFileLendBegin(data.c_str(), fd, nullptr, 0, -1);
  EXPECT_EQ(read_all(OvkFileOpen(data.c_str(), "rb")), "lent bytes");
  EXPECT_EQ(read_all(OvkFileOpen(data.c_str(), "rb")), "path bytes");
  OvkFileLendEnd(outer);
  OvkFileLendEnd(inner);  // already ended with the outer loan: nothing happens
  EXPECT_EQ(read_all(OvkFileOpen(data.c_str(), "rb")), "path bytes");
  OvkFileLendEnd(loan);
  EXPECT_EQ(::close(fd), 0);  // the lender's descriptor stays open and the lender's
}

TEST_F(TempName, CreatesAPrivateFileInTheTemporaryFolder) {
  const char* old = std::getenv("TMPDIR");
  const std::string saved = old ? old : "";
  ::setenv("TMPDIR", dir_.c_str(), 1);
  std::set<std::string> names;
  for (int i = 0; i < 20; ++i) {
    char buffer[OVK_PATH_MAX];
    ASSERT_EQ(OvkTempName(buffer), 0);
    EXPECT_EQ(fs::path(buffer).parent_path(), dir_);
    expect_private_file(buffer);
    names.insert(buffer);
  }
  EXPECT_EQ(names.size(), 20u);
  // The caller reopens the name "wb+" and deletes it.
  OvkFile* f = OvkFileOpen(names.begin()->c_str(), "wb+");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(OvkFileClose(f), 0);
  for (const auto& n : names) EXPECT_EQ(OvkFileDelete(n.c_str()), 0);
  // A TMPDIR that is no folder falls back to /tmp.
  ::setenv("TMPDIR", path("missing").c_str(), 1);
  char buffer[OVK_PATH_MAX];
  ASSERT_EQ(OvkTempName(buffer), 0);
  EXPECT_EQ(fs::path(buffer).parent_path(), fs::path("/tmp"));
  EXPECT_EQ(OvkFileDelete(buffer), 0);
  if (old) ::setenv("TMPDIR", saved.c_str(), 1); else ::unsetenv("TMPDIR");
}

TEST_F(TempName, CreatesBesideTheGivenPath) {
  char buffer[OVK_PATH_MAX];
  const std::string drawing = path("drawing.dxf");
  ASSERT_EQ(OvkTempNameNear(drawing.c_str(), buffer), 0);
  EXPECT_EQ(fs::path(buffer).parent_path(), dir_);
  expect_private_file(buffer);
  EXPECT_NE(std::string(buffer), drawing);
  EXPECT_EQ(OvkFileDelete(buffer), 0);
  // Failure leaves nothing: a folder that does not exist, a path that leaves no room for the name.
  EXPECT_NE(OvkTempNameNear(path("none/drawing.dxf").c_str(), buffer), 0);
  const std::string deep = dir_.string() + "/" + std::string(OVK_PATH_MAX - dir_.string().size() - 8, 'd') + "/f";
  fs::create_directories(fs::path(deep).parent_path());
  EXPECT_NE(OvkTempNameNear(deep.c_str(), buffer), 0);
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_TRUE(fs::is_empty(fs::path(deep).parent_path()));
}

TEST_F(TempName, NeverTakesOverAnExistingName) {
  // Every name is created exclusively: with many names made in one folder none collides, and a
  // link planted in the folder is never followed (all the names are new regular files).
  fs::create_symlink("/etc/passwd", path("ovk-link.tmp"));
  std::set<std::string> names;
  for (int i = 0; i < 200; ++i) {
    char buffer[OVK_PATH_MAX];
    ASSERT_EQ(OvkTempNameNear(path("a").c_str(), buffer), 0);
    ASSERT_TRUE(names.insert(buffer).second);
    expect_private_file(buffer);
  }
}

TEST(Memory, BlocksAreUsableAndZeroSizedRequestsStillSucceed) {
  auto* block = static_cast<char*>(OvkMemAlloc(16));
  ASSERT_NE(block, nullptr);
  std::memcpy(block, "0123456789abcdef", 16);
  block = static_cast<char*>(OvkMemRealloc(block, 4096));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(std::string(block, 16), "0123456789abcdef");
  block = static_cast<char*>(OvkMemRealloc(block, 0));
  EXPECT_NE(block, nullptr);
  OvkMemFree(block);
  auto* zeroed = static_cast<unsigned char*>(OvkMemCalloc(100, 3));
  ASSERT_NE(zeroed, nullptr);
  EXPECT_EQ(std::vector<unsigned char>(zeroed, zeroed + 300), std::vector<unsigned char>(300, 0));
  OvkMemFree(zeroed);
  void* empty = OvkMemAlloc(0);
  EXPECT_NE(empty, nullptr);
  OvkMemFree(empty);
  EXPECT_EQ(OvkMemCalloc(SIZE_MAX / 2, 4), nullptr);  // overflow
  OvkMemFree(nullptr);
}

TEST(OutputStream, CallsTheWriteCallbackAndReportsFailure) {
  std::string collected;
  OvkOutStream stream{[](void* context, const void* data, size_t length) {
                        static_cast<std::string*>(context)->append(static_cast<const char*>(data), length);
                        return 0;
                      },
                      &collected};
  EXPECT_EQ(OvkStreamWrite(&stream, 3, "abc"), 0);
  EXPECT_EQ(OvkStreamWrite(&stream, 0, nullptr), 0);
  EXPECT_EQ(collected, "abc");
  EXPECT_EQ(OvkStreamWrite(&stream, -1, "abc"), -1);
  EXPECT_EQ(OvkStreamWrite(&stream, 3, nullptr), -1);
  EXPECT_EQ(OvkStreamWrite(nullptr, 3, "abc"), -1);
  OvkOutStream failing{[](void*, const void*, size_t) { return 5; }, nullptr};
  EXPECT_EQ(OvkStreamWrite(&failing, 3, "abc"), -1);
  OvkOutStream empty{};
  EXPECT_EQ(OvkStreamWrite(&empty, 3, "abc"), -1);
}

}  // namespace
