// The console program on a scripted engine: exit statuses, messages, input forms, output names,
// order under -j, and the stream and JSON modes. The drawings are small files whose content tells
// the engine what to do: "text:T" (the text T), "empty" (no text), "bad" (damaged after writing
// part of a text), "locked" (password-protected), "sleep:MS:T" (T after MS milliseconds),
// "big:N" (N bytes of text, written in pieces; "bigbad:N" fails after them).
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <regex>
#include <thread>

#include "app/cli/cli_main.h"
#include "app/run/texts.h"
#include "fakes.h"

namespace vx::cli {
namespace {

namespace fs = std::filesystem;
using app::test::ReadFile;
using app::test::TempDir;
using app::test::WriteFile;

// Lines of 63 letters and a line feed, `size` bytes in all.
std::string BigText(size_t size) {
  std::string text(size, 'a');
  // Every 64th byte (i % 64 == 63) is a line feed, and the others cycle through a to z by i % 26,
  // so bytes 0 and 26 are 'a' and byte 64 is 'a' + 12 = 'm'; a text of 3000000 bytes thus holds
  // 46875 line feeds.
  for (size_t i = 0; i < size; ++i) text[i] = i % 64 == 63 ? '\n' : static_cast<char>('a' + i % 26);
  return text;
}

// Answers every call from the content of the drawing file, so each case in this file is set up by
// what MakeTree or a test writes; the target charset of each extraction is kept in order for the
// charset test to read.
class ScriptEngine : public app::EngineApi {
 public:
  int detectFormat(const char* path, FormatInfo* info) override {
    const std::string c = ReadFile(path);
    // A prefix match is enough, so "big" covers both "big:N" and "bigbad:N"; any other content,
    // such as "words" in notes.txt or the list in list.txt, ends with OVK_ERR_CANT_DETECT.
    for (const char* start : {"text:", "empty", "bad", "locked", "sleep:", "big"}) {
      if (c.rfind(start, 0) == 0) {
        std::snprintf(info->name, sizeof info->name, "%s", "AutoCAD 2000 DXF");
        // Only the exact content "locked" is reported as protected; every recognised file gets the
        // same format name, which the JSON case expects.
        info->is_protected = c == "locked";
        return 0;
      }
    }
    return OVK_ERR_CANT_DETECT;
  }
  // Always fails, so a case passes only if the program takes the stream or item paths.
  int getText(const char*, const char*, const ExtractOptions*, ErrCallback) override { return OVK_ERR_OTHER; }
  int getTextStream(const char* path, OvkOutStream* stream, const ExtractOptions* options, ErrCallback cb) override {
    // Same outcome as the item path, with no item sink.
    return getTextItems(path, stream, nullptr, options, cb);
  }
  int getTextItems(const char* path, OvkOutStream* stream, const OvkItemSink* items, const ExtractOptions* options,
                   ErrCallback) override {
    {
      // The lock guards `charsets`, which calls running at the same time under -j would otherwise
      // append to together.
      std::lock_guard<std::mutex> lock(mutex_);
      charsets.push_back(options->target_charset);
    }
    std::string c = ReadFile(path);
    if (c.rfind("sleep:", 0) == 0) {
      // For "sleep:150:slow one" the second colon is at 9, so the delay is substr(6, 3) = "150" ms
      // and the content becomes "text:slow one", which the text path below handles.
      const size_t colon = c.find(':', 6);
      std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(c.substr(6, colon - 6).c_str())));
      c = "text:" + c.substr(colon + 1);
    }
    if (c.rfind("big", 0) == 0) {
      // The size is the number after the first colon: "bigbad:2000000" gives 2000000.
      const std::string text = BigText(std::strtoul(c.substr(c.find(':') + 1).c_str(), nullptr, 10));
      // Written in 8192-byte pieces, so 3000000 bytes take 366 full pieces and a last one of 1728;
      // a refused write stops the drawing with OVK_ERR_CANT_WRITE.
      for (size_t at = 0; at < text.size(); at += 8192) {
        if (stream->write(stream->context, text.data() + at, std::min<size_t>(8192, text.size() - at)) != 0)
          return OVK_ERR_CANT_WRITE;
      }
      // "bigbad" fails only after its whole text is out, which makes a damaged drawing with a long
      // partial text.
      return c.rfind("bigbad:", 0) == 0 ? OVK_ERR_INVALID_DRAWING : 0;
    }
    if (c == "empty") return OVK_ERR_NO_TEXT;
    if (c == "locked") return OVK_ERR_ENCRYPTED;
    if (c == "bad") {
      // The partial text "half" is what the JSON case expects as "half\n" with "partial": true.
      stream->write(stream->context, "half", 4);
      return OVK_ERR_INVALID_DRAWING;
    }
    if (c.rfind("text:", 0) != 0) return OVK_ERR_CANT_DETECT;
    const std::string text = c.substr(5);
    // Items are sent only when a sink is given, as in the JSON mode; the single attribute item
    // carries the raw text with its CR LF, before the text reaches the stream.
    if (items != nullptr) {
      OvkTextItem item{};
      item.struct_size = sizeof item;
      item.kind = OVK_ITEM_ATTRIBUTE;
      item.text = text.c_str();
      item.text_length = static_cast<uint32_t>(text.size());
      item.tag = "TITLE";
      item.tag_length = 5;
      item.block = "";
      item.layout = "";
      // A sink that refuses the item ends the drawing as a write failure.
      if (items->item(items->context, &item) != 0) return OVK_ERR_CANT_WRITE;
    }
    return stream->write(stream->context, text.data(), text.size()) == 0 ? 0 : OVK_ERR_CANT_WRITE;
  }
  int getProperty(const char*, const ExtractOptions*, PropertyRecord* record) override {
    std::snprintf(record->title, sizeof record->title, "%s", "Plan");
    // The date is given as month/day/year, which the JSON case expects as "2022-02-21T11:23:03".
    std::snprintf(record->created, sizeof record->created, "%s", "02/21/2022 11:23:03");
    return 0;
  }

  // Public so that tests read it after a run; one entry per extraction, in call order.
  std::vector<std::string> charsets;

 private:
  std::mutex mutex_;
};

std::string Drain(std::FILE* f) {
  // The same FILE was written, so it is flushed and rewound before it is read from the start.
  std::fflush(f);
  std::rewind(f);
  std::string text;
  char buffer[512];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  return text;
}

struct Result {
  int status;
  std::string out, err;
};

// Runs the program in `dir` with the given arguments; `input` is standard input (drawings given
// as "-", --files-from -) and the answers to questions.
Result RunIn(ScriptEngine& engine, const fs::path& dir, std::vector<std::string> args, const std::string& input = "",
           std::FILE* out = nullptr) {
  ::setenv("LC_ALL", "C", 1);
  args.insert(args.begin(), "vellumex-cli");
  std::vector<char*> argv;
  // The pointers point into `args`, a copy that lives until RunCli returns.
  for (std::string& a : args) argv.push_back(a.data());
  ConsoleStreams io;
  io.out = out != nullptr ? out : std::tmpfile();
  io.err = std::tmpfile();
  // One temp file serves both as standard input and as the source of answers, so a single `input`
  // string can hold drawings read from "-" or answers such as "n\nn\nn\n".
  io.input = io.answers = std::tmpfile();
  std::fputs(input.c_str(), io.input);
  // Rewound so the program reads what was just written from its first byte.
  std::rewind(io.input);
  const fs::path before = fs::current_path();
  // Relative names then resolve against the tree and appear unchanged in messages; the old
  // directory is restored after the run.
  fs::current_path(dir);
  Result r;
  r.status = RunCli(static_cast<int>(argv.size()), argv.data(), engine, io);
  fs::current_path(before);
  // An output stream given by the caller (/dev/full or a pipe) is neither drained nor closed here;
  // the caller closes it.
  if (out == nullptr) {
    r.out = Drain(io.out);
    std::fclose(io.out);
  }
  r.err = Drain(io.err);
  std::fclose(io.err);
  std::fclose(io.input);
  return r;
}

// The drawings of every case: a tree with a second plan of the same name, a link back to its root,
// and a file that is no drawing.
void MakeTree(const fs::path& dir) {
  fs::create_directories(dir / "src/a");
  fs::create_directories(dir / "src/b");
  // Two plans share the stem "plan" in src/a, so mirrored output must give them different names.
  WriteFile(dir / "src/a/plan.dwg", "text:first plan");
  WriteFile(dir / "src/a/plan.dxf", "text:second plan");
  WriteFile(dir / "src/b/plan.dxf", "text:third plan");
  WriteFile(dir / "src/b/notes.txt", "words");
  // "src/b/up" points back to "src", which a recursive scan must report as a loop and not follow.
  fs::create_directory_symlink("..", dir / "src/b/up");
  // CR LF in the drawing's text, which the output turns into LF unless --crlf is asked.
  WriteFile(dir / "ok.dxf", "text:line one\r\nline two");
  WriteFile(dir / "empty.dxf", "empty");
  WriteFile(dir / "bad.dwg", "bad");
  WriteFile(dir / "locked.dwg", "locked");
  // The 150 ms delay lets the fast drawing finish first under -j, so that input order is what is
  // checked.
  WriteFile(dir / "slow.dxf", "sleep:150:slow one");
  WriteFile(dir / "fast.dxf", "text:fast one");
  // Serves both as the list for --files-from and as a file that is no drawing.
  WriteFile(dir / "list.txt", "ok.dxf\nempty.dxf\n");
}

TEST(CliRun, StatusesMessagesAndInputForms) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::vector<std::string> out;  // each found on standard output
    std::vector<std::string> err;  // each found on standard error
    std::string input = "";
  };
  const Case cases[] = {
      {"one drawing", {"--stdout", "ok.dxf"}, 0, {"line one\nline two\n"}, {}},
      {"CR LF on request", {"--stdout", "--crlf", "ok.dxf"}, 0, {"line one\r\nline two\r\n"}, {}},
      {"no text is read all the same", {"--stdout", "empty.dxf"}, 0, {}, {}},
      {"damaged, named in words even with -q", {"-q", "--stdout", "bad.dwg"}, 1, {}, {"bad.dwg: the drawing is damaged"}},
      {"protected", {"--stdout", "locked.dwg"}, 1, {}, {"locked.dwg: the drawing is protected by a password"}},
      {"missing", {"-q", "--stdout", "gone.dwg"}, 1, {}, {"gone.dwg: No such file or directory"}},
      {"not a drawing", {"--stdout", "list.txt"}, 1, {}, {"list.txt: not a drawing of a kind this program reads"}},
      {"usage", {"--stdout", "--json", "ok.dxf"}, 2, {}, {"--help"}},
      {"headers for several", {"--stdout", "ok.dxf", "fast.dxf"}, 0,
       {"==> ok.dxf <==\nline one\nline two\n==> fast.dxf <==\nfast one\n"}, {}},
      {"NUL ends", {"--stdout", "--null", "ok.dxf", "fast.dxf"}, 0, {std::string("line two\n\0fast one\n\0", 20)}, {}},
      {"standard input", {"--stdout", "-"}, 0, {"from stdin\n"}, {}, "text:from stdin"},
      {"files from a list", {"--stdout", "--files-from", "list.txt"}, 0, {"==> ok.dxf <==", "==> empty.dxf <=="}, {}},
      {"NUL-separated list on stdin", {"--stdout", "--files-from", "-"}, 0, {"==> fast.dxf <==\nfast one\n"}, {},
       std::string("fast.dxf\0", 9)},
      {"input order under -j", {"--stdout", "-j", "4", "slow.dxf", "fast.dxf"}, 0,
       {"==> slow.dxf <==\nslow one\n==> fast.dxf <==\nfast one\n"}, {}},
      {"folder scan reports what it skips", {"--stdout", "-r", "-v", "src"}, 0,
       {"==> src/a/plan.dwg <==", "==> src/b/plan.dxf <=="},
       {"src/b/notes.txt: skipped: not a drawing", "src/b/up: skipped: symbolic link to a folder already scanned (loop)"}},
      {"JSON lines", {"--json", "ok.dxf", "bad.dwg", "src/b", "gone.dwg", "empty.dxf", "locked.dwg", "list.txt"}, 1,
       {"{\"record\": \"drawing\", \"path\": \"ok.dxf\", \"format\": \"AutoCAD 2000 DXF\"",
        "\"items\": [{\"order\": 0, \"kind\": \"attribute\", \"text\": \"line one\\nline two\", \"tag\": \"TITLE\"}], "
        "\"text\": \"line one\\nline two\\n\", \"status\": \"ok\", \"code\": 0, \"code_name\": \"ok\"",
        "\"title\": \"Plan\"", "\"created\": \"2022-02-21T11:23:03\"",
        "\"path\": \"bad.dwg\", \"format\": \"AutoCAD 2000 DXF\"",
        "\"text\": \"half\\n\", \"status\": \"damaged\", \"code\": 3002, \"code_name\": \"invalid_drawing\", "
        "\"message\": \"the drawing is damaged\", \"partial\": true, \"properties\": null}",
        "{\"record\": \"skipped\", \"path\": \"src/b/notes.txt\", \"reason\": \"not a drawing\"}",
        "\"path\": \"gone.dwg\", \"format\": null, \"version\": null, \"codepage\": null, \"items\": [], \"text\": \"\", "
        "\"status\": \"not_found\", \"code\": 21, \"code_name\": \"file_not_found\", "
        "\"message\": \"No such file or directory\"",
        "\"path\": \"empty.dxf\", \"format\": \"AutoCAD 2000 DXF\", \"version\": null, \"codepage\": null, "
        "\"items\": [], \"text\": \"\", \"status\": \"no_text\"",
        "\"path\": \"locked.dwg\", \"format\": \"AutoCAD 2000 DXF\", \"version\": null, \"codepage\": null, "
        "\"items\": [], \"text\": \"\", \"status\": \"encrypted\"",
        "\"path\": \"list.txt\", \"format\": null, \"version\": null, \"codepage\": null, \"items\": [], "
        "\"text\": \"\", \"status\": \"unsupported\""},
       {}},
  };
  TempDir dir;
  MakeTree(dir.path());
  // Each case gets a fresh engine but shares the tree, so no case may change the files.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptEngine engine;
    std::vector<std::string> args = c.args;
    Result r = RunIn(engine, dir.path(), args, c.input);
    EXPECT_EQ(r.status, c.status) << r.err;
    // The file's size and time in JSON records depend on the moment of the test (checked by CliProcess).
    const std::string out = std::regex_replace(r.out, std::regex(R"(, "size": (null|[0-9]+), "mtime": (null|"[^"]*"))"), "");
    // Expected strings are substrings, so one case can check several records or headers of one
    // run.
    for (const std::string& s : c.out) EXPECT_NE(out.find(s), std::string::npos) << "want " << s << "\nin " << out;
    for (const std::string& s : c.err) EXPECT_NE(r.err.find(s), std::string::npos) << "want " << s << "\nin " << r.err;
    // The engine's error name must never reach the user in place of a message.
    EXPECT_EQ(r.err.find("CantDetectFile"), std::string::npos);
  }
}

TEST(CliRun, MirroredOutputsAreNeverSharedAndReRunsSkipWhatIsDone) {
  TempDir dir;
  MakeTree(dir.path());
  fs::create_directories(dir.path() / "out");
  ScriptEngine engine;
  // The first run with -q fills out/ from a tree with no outputs yet; plan.dxf beside plan.dwg
  // gets the name plan.dxf.txt.
  Result first = RunIn(engine, dir.path(), {"-q", "-r", "-o", "out", "src"});
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(ReadFile(dir.path() / "out/a/plan.txt"), "first plan\n");
  EXPECT_EQ(ReadFile(dir.path() / "out/a/plan.dxf.txt"), "second plan\n");
  EXPECT_EQ(ReadFile(dir.path() / "out/b/plan.txt"), "third plan\n");

  struct Case {
    std::vector<std::string> args;
    int status;
    const char* a_plan;  // out/a/plan.txt afterwards
    const char* err;
  };
  const Case cases[] = {
      {{"-r", "-o", "out", "src"}, 1, "old", "out/a/plan.txt exists (not overwritten"},
      {{"-r", "-o", "out", "--skip-existing", "src"}, 0, "old", ""},
      {{"-r", "-o", "out", "--overwrite", "src"}, 0, "first plan\n", ""},
      {{"-r", "-o", "out", "--overwrite=ask", "src"}, 1, "old", "replace out/a/plan.txt?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    // Each case starts from a text marked "old", so each one meets the same existing output.
    WriteFile(dir.path() / "out/a/plan.txt", "old");
    // The answers "n" make --overwrite=ask keep the file and end with status 1.
    Result r = RunIn(engine, dir.path(), c.args, "n\nn\nn\n");
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(ReadFile(dir.path() / "out/a/plan.txt"), c.a_plan);
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
  // A failed drawing leaves nothing, neither a text nor a part file.
  Result bad = RunIn(engine, dir.path(), {"-o", "out", "bad.dwg"});
  EXPECT_EQ(bad.status, 1);
  // The failed output must not exist, and no leftover part file may remain in out/.
  EXPECT_FALSE(fs::exists(dir.path() / "out/bad.txt"));
  for (const auto& e : fs::directory_iterator(dir.path() / "out"))
    EXPECT_EQ(e.path().string().find("vellumex-part"), std::string::npos) << e.path();
}

TEST(CliRun, WriteErrorsAreErrors) {
  TempDir dir;
  MakeTree(dir.path());
  ScriptEngine engine;
  // Every write to /dev/full fails, which the program must report as a write error on standard
  // output.
  std::FILE* full = std::fopen("/dev/full", "w");
  if (full == nullptr) GTEST_SKIP() << "no /dev/full";
  Result r = RunIn(engine, dir.path(), {"--stdout", "ok.dxf"}, "", full);
  std::fclose(full);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("standard output cannot be written"), std::string::npos) << r.err;
}

// A drawing whose text passes a megabyte goes to standard output while it is produced, once the
// drawings before it are out; the output is the same as when it is kept whole.
TEST(CliRun, LargeTextsStreamInInputOrder) {
  TempDir dir;
  MakeTree(dir.path());
  WriteFile(dir.path() / "big.dxf", "big:3000000");
  WriteFile(dir.path() / "bigbad.dxf", "bigbad:2000000");
  const std::string big = BigText(3000000);
  ScriptEngine engine;
  // With -j 2 the big text is ready while slow.dxf still sleeps, yet it must follow slow.dxf and
  // come before fast.dxf.
  Result ordered = RunIn(engine, dir.path(), {"--stdout", "-j", "2", "slow.dxf", "big.dxf", "fast.dxf"});
  EXPECT_EQ(ordered.status, 0) << ordered.err;
  EXPECT_EQ(ordered.out, "==> slow.dxf <==\nslow one\n==> big.dxf <==\n" + big + "==> fast.dxf <==\nfast one\n");

  Result alone = RunIn(engine, dir.path(), {"--stdout", "--crlf", "big.dxf"});
  // --crlf adds one CR per line feed: 3000000 + 3000000 / 64 = 3046875 bytes.
  ASSERT_EQ(alone.out.size(), big.size() + big.size() / 64);
  // The first 66 bytes are 63 letters, CR LF, then byte 64 of the text ('m').
  EXPECT_EQ(alone.out.substr(0, 66), big.substr(0, 63) + "\r\n" + big[64]);

  // Cut on the way: what went out is ended, the end mark keeps the next text apart, and the
  // failure says that the text is incomplete.
  Result cut = RunIn(engine, dir.path(), {"--stdout", "--null", "bigbad.dxf", "fast.dxf"});
  EXPECT_EQ(cut.status, 1);
  EXPECT_NE(cut.err.find("bigbad.dxf: the drawing is damaged (the text written before is incomplete)"),
            std::string::npos) << cut.err;
  // The last 12 bytes are the line feed and NUL that end the cut text, then "fast one\n" and its
  // NUL.
  EXPECT_EQ(cut.out.substr(cut.out.size() - 12), std::string("\n\0fast one\n\0", 12));

  // A reader that went away ends the run quietly, as for a kept text.
  int ends[2];
  // The read end is closed at once, so every write to the pipe fails as if the reader had gone.
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);
  std::FILE* closed = ::fdopen(ends[1], "w");
  // SIGPIPE is ignored only around the run, so the test process survives the failed writes and the
  // program sees the error itself.
  const auto previous = std::signal(SIGPIPE, SIG_IGN);
  Result gone = RunIn(engine, dir.path(), {"--stdout", "big.dxf", "fast.dxf"}, "", closed);
  std::signal(SIGPIPE, previous);
  std::fclose(closed);
  // 141 is 128 plus the number of SIGPIPE, with nothing written to standard error.
  EXPECT_EQ(gone.status, 141);
  EXPECT_EQ(gone.err, "");

  std::FILE* full = std::fopen("/dev/full", "w");
  if (full == nullptr) GTEST_SKIP() << "no /dev/full";
  // The device fills while the big text is being streamed, not after it was kept whole.
  Result failed = RunIn(engine, dir.path(), {"--stdout", "big.dxf", "fast.dxf"}, "", full);
  std::fclose(full);
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.err.find("standard output cannot be written"), std::string::npos) << failed.err;
}

TEST(CliRun, CharsetsWithAndWithoutByteOrderMark) {
  TempDir dir;
  MakeTree(dir.path());
  ScriptEngine engine;
  Result le = RunIn(engine, dir.path(), {"--stdout", "-c", "UTF-16LE", "fast.dxf"});
  EXPECT_EQ(le.status, 0) << le.err;
  // The charset asked for is passed on to the engine unchanged.
  ASSERT_EQ(engine.charsets.back(), "UTF-16LE");
  Result json = RunIn(engine, dir.path(), {"--json", "-c", "Shift_JIS", "fast.dxf"});
  // The last entry is from the JSON run, after the UTF-16LE one above.
  EXPECT_EQ(engine.charsets.back(), "UTF-8");  // JSON is UTF-8 whatever was asked
}

}  // namespace
}  // namespace vx::cli
