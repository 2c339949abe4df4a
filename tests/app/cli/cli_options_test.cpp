/*
 * Checks how the console program's arguments become CliOptions: charset names are normalized with
 * their language group, bad words and clashing options fail with a message, and modes, output
 * folder and inputs are parsed. The Parse helper prepends a program name and hands ParseArgs a
 * char* view of the strings. Getopt-style joined short options and unique long prefixes are
 * covered, and MakeRunSettings and MakeExtractOptions carry parsed values through to the run and
 * the engine.
 */
#include "app/cli/cli_options.h"

#include "app/run/batch_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vx::cli {
namespace {

// Taking args by value gives writable strings whose data() stays valid for the whole ParseArgs
// call; argc comes from argv.size(), including the program name.
bool Parse(std::vector<std::string> args, CliOptions& o, std::string& error) {
  args.insert(args.begin(), "vellumex-cli");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  return ParseArgs(static_cast<int>(argv.size()), argv.data(), o, error);
}

TEST(CliOptions, CharsetAndLanguageGroupResolution) {
  struct Case {
    std::vector<std::string> args;
    const char* charset;
    int group;
  };
  // Each case pairs a command line with the charset name as normalized and the group number; "-g
  // japanese" alone picks EUC-JP, while an explicit -c keeps its name even with -g.
  const Case cases[] = {
      {{"a.dwg"}, "UTF-8", 0},
      {{"-c", "shift_jis", "a.dwg"}, "Shift_JIS", 3},
      {{"--charset=GB18030", "a.dwg"}, "GB18030", 1},
      {{"-g", "japanese", "a.dwg"}, "EUC-JP", 3},
      {{"--language-group", "4", "a.dwg"}, "ISO-8859-1", 4},
      {{"-g", "korean", "-c", "KoreanKSC", "a.dwg"}, "KoreanKSC", 5},
      {{"-c", "UTF-16", "--byte-order", "little", "a.dwg"}, "UTF-16", 0},
      {{"-c", "utf-16le", "a.dwg"}, "UTF-16LE", 0},  // no byte-order mark
      // The 8-bit code pages of drawings, by their charset or by the drawing's name of the page.
      {{"-c", "CP1251", "a.dwg"}, "CP1251", 4},
      {{"--charset=cp1253", "a.dwg"}, "CP1253", 4},
      {{"-c", "ANSI_1256", "a.dwg"}, "CP1256", 4},
      {{"-c", "DOS866", "a.dwg"}, "CP866", 4},
      {{"-c", "iso-8859-7", "a.dwg"}, "ISO-8859-7", 4},
      {{"-c", "MACINTOSH", "a.dwg"}, "MACINTOSH", 4},
  };
  for (const Case& c : cases) {
    // A fresh CliOptions per case, so nothing from an earlier case leaks in.
    CliOptions o;
    std::string error;
    ASSERT_TRUE(Parse(c.args, o, error)) << error;
    EXPECT_EQ(o.charset, c.charset);
    EXPECT_EQ(o.language_group, c.group);
  }
}

TEST(CliOptions, UsageErrors) {
  // Each line must be rejected, from an empty command line to values that clash or do not parse.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--bogus", "a.dwg"},
      {"-c", "KOI8-R", "a.dwg"},
      {"-c", "ANSI_9999", "a.dwg"},
      {"-c", "CP1251", "--byte-order", "little", "a.dwg"},
      {"-g", "english", "-c", "UTF-8", "a.dwg"},
      {"--byte-order", "little", "a.dwg"},  // UTF-8 has no byte order
      {"--byte-order", "middle", "-c", "UTF-16", "a.dwg"},
      {"--stdout", "--properties", "a.dwg"},
      {"--stdout", "--json", "a.dwg"},
      {"--null", "a.dwg"},
      {"-j", "0", "a.dwg"},
      {"--jobs=many", "a.dwg"},
      {"--skip-existing", "--overwrite", "a.dwg"},
      {"--stdout", "--manifest", "m.jsonl", "a.dwg"},
      {"--manifest=", "a.dwg"},
      {"--files-from", "-", "-"},
      {"-c", "UTF-16LE", "--byte-order", "big", "a.dwg"},
      {"-o"},
      {"-o", "/tmp", "--desktop", "a.dwg"},
      {"--overwrite=sometimes", "a.dwg"},
      {"--quiet=yes", "a.dwg"},
      {"-rx", "a.dwg"},          // unknown letter in a group
      {"-rj", "a.dwg"},          // -j takes "a.dwg", not a number
      {"-qc"},                   // -c at the end of a group with nothing after it
      {"--s", "a.dwg"},          // --stdout or --skip-existing
      {"--o=out", "a.dwg"},      // --output or --overwrite
      {"--verbose2", "a.dwg"},
      {"--hidden", "--properties", "a.dwg"},
  };
  for (const auto& args : cases) {
    CliOptions o;
    std::string error;
    EXPECT_FALSE(Parse(args, o, error)) << ::testing::PrintToString(args);
    // A rejection must always come with a message, never an empty error.
    EXPECT_FALSE(error.empty());
  }
}

TEST(CliOptions, ModesFolderChoiceAndInputs) {
  CliOptions o;
  std::string error;
  // "--" ends the options, so "-odd.dwg" is an input rather than -o with the value "dd.dwg".
  ASSERT_TRUE(Parse({"-o", "/out", "-t", "-r", "--overwrite=always", "--", "-odd.dwg", "dir"}, o, error)) << error;
  EXPECT_EQ(o.mode, Mode::convert);
  EXPECT_EQ(o.folder_choice, app::FolderChoice::specified);
  EXPECT_EQ(o.output_folder, "/out");
  EXPECT_TRUE(o.add_time && o.recursive && o.overwrite_given);
  EXPECT_EQ(o.overwrite, Overwrite::always);
  EXPECT_EQ(o.inputs, (std::vector<std::string>{"-odd.dwg", "dir"}));
  // The run settings take the folder and the time flag straight from the options.
  app::RunSettings s = MakeRunSettings(o);
  EXPECT_EQ(s.output_folder, "/out");
  EXPECT_TRUE(s.add_time);

  CliOptions p;
  ASSERT_TRUE(Parse({"--properties", "--json", "-j", "3", "a.dwg", "b.dxf"}, p, error));
  // --properties with --json is accepted and still gives json mode.
  EXPECT_EQ(p.mode, Mode::json);  // the JSON lines carry the properties
  EXPECT_EQ(p.jobs, 3);
  CliOptions t;
  // Here --overwrite has no value and the next word is an input, giving Overwrite::always.
  ASSERT_TRUE(Parse({"--stdout", "--null", "--files-from", "-", "--overwrite", "a.dwg"}, t, error)) << error;
  EXPECT_EQ(t.mode, Mode::to_stdout);
  EXPECT_TRUE(t.null_end);
  EXPECT_EQ(t.files_from, "-");
  EXPECT_EQ(t.overwrite, Overwrite::always);
  CliOptions u;  // the value as a word of its own, as earlier releases took it
  // "never" after --overwrite is consumed as its value, so the inputs hold only a.dwg.
  ASSERT_TRUE(Parse({"--overwrite", "never", "a.dwg"}, u, error)) << error;
  EXPECT_EQ(u.overwrite, Overwrite::never);
  EXPECT_EQ(u.inputs, (std::vector<std::string>{"a.dwg"}));
  CliOptions k;
  ASSERT_TRUE(Parse({"--skip-existing", "--keep-partial", "--manifest", "m.jsonl", "a.dwg"}, k, error)) << error;
  EXPECT_TRUE(k.skip_existing && k.keep_partial);
  EXPECT_EQ(k.manifest, "m.jsonl");
  CliOptions h;
  // --help is accepted with no input at all.
  ASSERT_TRUE(Parse({"--help"}, h, error));
  EXPECT_EQ(h.mode, Mode::help);
  // --hidden reaches the engine's options, in every text mode; without it the flag stays clear.
  for (const char* mode : {"--json", "--stdout", "--beside"}) {
    CliOptions hidden;
    ASSERT_TRUE(Parse({mode, "--hidden", "a.dwg"}, hidden, error)) << error;
    EXPECT_NE(app::MakeExtractOptions(MakeRunSettings(hidden)).flags & OVK_FLAG_INCLUDE_HIDDEN, 0u) << mode;
  }
  // p was parsed without --hidden, so the engine flag must stay clear.
  EXPECT_EQ(app::MakeExtractOptions(MakeRunSettings(p)).flags & OVK_FLAG_INCLUDE_HIDDEN, 0u);
}

TEST(CliOptions, JoinedShortOptionsAndLongPrefixesAsGetopt) {
  struct Case {
    std::vector<std::string> args;
    bool (*holds)(const CliOptions&);
  };
  // In "-rc CP1251" c ends the group and takes the next word; in "-o-x" the joined value is taken
  // even though it starts with a dash; "--verb" is accepted as a unique prefix.
  const Case cases[] = {
      {{"-j1", "a.dwg"}, [](const CliOptions& o) { return o.jobs == 1; }},
      {{"-rq", "a.dwg"}, [](const CliOptions& o) { return o.recursive && o.quiet && !o.verbose; }},
      {{"-cUTF-16", "a.dwg"}, [](const CliOptions& o) { return o.charset == "UTF-16"; }},
      {{"-oDIR", "a.dwg"}, [](const CliOptions& o) { return o.output_folder == "DIR"; }},
      {{"-rtj2", "a.dwg"}, [](const CliOptions& o) { return o.recursive && o.add_time && o.jobs == 2; }},
      {{"-rc", "CP1251", "a.dwg"}, [](const CliOptions& o) { return o.recursive && o.charset == "CP1251"; }},
      {{"-gjapanese", "a.dwg"}, [](const CliOptions& o) { return o.language_group == 3; }},
      {{"--jobs=4", "--output=x", "a.dwg"}, [](const CliOptions& o) { return o.jobs == 4 && o.output_folder == "x"; }},
      {{"--verb", "--rec", "a.dwg"}, [](const CliOptions& o) { return o.verbose && o.recursive; }},
      {{"--char=CP1253", "--std", "a.dwg"},
       [](const CliOptions& o) { return o.charset == "CP1253" && o.mode == Mode::to_stdout; }},
      {{"-o-x", "a.dwg"}, [](const CliOptions& o) { return o.output_folder == "-x" && o.inputs.size() == 1; }},
  };
  for (const Case& c : cases) {
    CliOptions o;
    std::string error;
    ASSERT_TRUE(Parse(c.args, o, error)) << ::testing::PrintToString(c.args) << ": " << error;
    EXPECT_TRUE(c.holds(o)) << ::testing::PrintToString(c.args);
    // In every case a.dwg must be the only input, so no option value was taken for an input.
    EXPECT_EQ(o.inputs, std::vector<std::string>{"a.dwg"}) << ::testing::PrintToString(c.args);
  }
}

}  // namespace
}  // namespace vx::cli
