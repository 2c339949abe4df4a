/*
 * Turns the console program's argument vector into a CliOptions record in three steps whose order
 * matters. ReadArguments walks argv once, applying switches through the kSwitches table and valued
 * options through ApplyValue, while modes and folder choices go into a separate Requests record.
 * ChooseMode then settles the single mode and refuses option pairs that do not go together; its
 * rules read flags that are only complete once every argument has been read. ResolveCharset
 * finally matches the charset and language group against the group lists and the 8-bit code pages,
 * and is skipped for help, version and the charset list. MakeRunSettings copies the result into
 * run settings.
 */
#include "app/cli/cli_options.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/run/settings.h"
#include "app/run/text_compare.h"
#include "common/code_page.h"

namespace vx::cli {

namespace {
// Indexed by group number, so the digit form and the name form of ParseLanguageGroup agree ("3"
// and "japanese" both give 3).
constexpr const char* kGroupNames[] = {"unicode", "simplified-chinese", "traditional-chinese",
                                       "japanese", "english", "korean"};

// Splits "--name=value"; returns true when a value was attached.
bool SplitAttached(const std::string& arg, std::string& name, std::string& value) {
  std::size_t eq = arg.find('=');
  // Only a "--" argument with an '=' splits; otherwise `value` is left as it was and the whole
  // argument becomes the name.
  if (arg.compare(0, 2, "--") != 0 || eq == std::string::npos) {
    name = arg;
    return false;
  }
  name = arg.substr(0, eq);
  // Only the first '=' splits, so "--output=a=b" gives the folder "a=b", and "--charset=" gives an
  // empty value that still counts as attached.
  value = arg.substr(eq + 1);
  return true;
}
}  // namespace

const char* CodePageCharset(const std::string& name) {
  // Multibyte pages are skipped in both passes, so their names give null. The pointer returned is
  // the table's own spelling, not the caller's text.
  for (const CodePage& page : kCodePages)
    if (!page.multibyte() && app::SameText(name, page.charset)) return page.charset;
  // The drawing's own spellings ("ANSI_1251", "DOS866", "ISO8859-7", "windows-1253") as well.
  const CodePage* page = code_page_of_dxf_name(name);
  return page != nullptr && !page->multibyte() ? page->charset : nullptr;
}

int ParseLanguageGroup(const std::string& text) {
  // Exactly one digit from '0' to '5'; "6" or "05" fall through to the name comparison and give
  // -1.
  if (text.size() == 1 && text[0] >= '0' && text[0] <= '5') return text[0] - '0';
  for (int i = 0; i < app::kGroupCount; ++i) {
    if (app::SameText(text, kGroupNames[i])) return i;
  }
  return -1;
}

namespace {

// What the arguments ask beside the options themselves: the modes and the folder choices given.
struct Requests {
  // Kept apart from CliOptions because ChooseMode turns these into the one Mode and checks their
  // combinations.
  bool stdout_mode = false, properties_mode = false, help = false, version = false, list = false;
  // Counts every folder option given, a repeated one included, so ChooseMode can refuse more than
  // one.
  int folder_options = 0;
};

// Options without a value: their names and what they set.
struct Switch {
  // FindSwitch tests the first character, so an entry without a short name never matches.
  const char* short_name;  // "" when the option has only its long name
  const char* long_name;
  void (*apply)(CliOptions&, Requests&);
};
// Each folder switch both sets folder_choice and counts in folder_options; a later one would
// silently win without that count.
const Switch kSwitches[] = {
    {"-h", "--help", [](CliOptions&, Requests& r) { r.help = true; }},
    {"-V", "--version", [](CliOptions&, Requests& r) { r.version = true; }},
    {"", "--list-charsets", [](CliOptions&, Requests& r) { r.list = true; }},
    {"", "--stdout", [](CliOptions&, Requests& r) { r.stdout_mode = true; }},
    {"", "--properties", [](CliOptions&, Requests& r) { r.properties_mode = true; }},
    {"", "--json", [](CliOptions& o, Requests&) { o.json = true; }},
    {"", "--hash", [](CliOptions& o, Requests&) { o.hash = true; }},
    {"", "--hidden", [](CliOptions& o, Requests&) { o.include_hidden = true; }},
    {"-0", "--null", [](CliOptions& o, Requests&) { o.null_end = true; }},
    {"", "--crlf", [](CliOptions& o, Requests&) { o.crlf = true; }},
    {"", "--skip-existing", [](CliOptions& o, Requests&) { o.skip_existing = true; }},
    {"", "--keep-partial", [](CliOptions& o, Requests&) { o.keep_partial = true; }},
    {"", "--beside", [](CliOptions& o, Requests& r) { o.folder_choice = app::FolderChoice::same, ++r.folder_options; }},
    {"", "--desktop",
     [](CliOptions& o, Requests& r) { o.folder_choice = app::FolderChoice::desktop, ++r.folder_options; }},
    {"", "--documents",
     [](CliOptions& o, Requests& r) { o.folder_choice = app::FolderChoice::documents, ++r.folder_options; }},
    {"-r", "--recursive", [](CliOptions& o, Requests&) { o.recursive = true; }},
    {"-t", "--time-stamp", [](CliOptions& o, Requests&) { o.add_time = true; }},
    {"-q", "--quiet", [](CliOptions& o, Requests&) { o.quiet = true; }},
    {"-v", "--verbose", [](CliOptions& o, Requests&) { o.verbose = true; }},
};

// Exact names only; ReadArguments expands shortened long names with FullLongName before calling
// this.
const Switch* FindSwitch(const std::string& name) {
  for (const Switch& s : kSwitches)
    if (name == s.long_name || (s.short_name[0] != '\0' && name == s.short_name)) return &s;
  return nullptr;
}

// One option that takes a value; false with `error` set when the value is refused.
bool ApplyValue(const std::string& name, const std::string& text, CliOptions& o, Requests& r, std::string& error) {
  // The value is stored before the empty check, but an empty value still fails the parse.
  if (name == "--files-from") {
    o.files_from = text;
    if (!text.empty()) return true;
    error = "option --files-from needs a file ('-' for standard input)";
    return false;
  }
  if (name == "--manifest") {
    o.manifest = text;
    if (!text.empty()) return true;
    error = "option --manifest needs a file";
    return false;
  }
  if (name == "-j" || name == "--jobs") {
    char* end = nullptr;
    // Base 10 only, so "08" gives 8; strtol skips leading blanks and takes a sign, so " 4" and
    // "+4" are accepted.
    const long n = std::strtol(text.c_str(), &end, 10);
    // `end` must reach the end of the text: "4x" and "" are refused, as are "0" and "257".
    if (text.empty() || *end != '\0' || n < 1 || n > 256) {
      error = "-j takes a number of drawings from 1 to 256, not '" + text + "'";
      return false;
    }
    o.jobs = static_cast<int>(n);
    return true;
  }
  if (name == "--timeout" || name == "--max-memory") {
    // A positive number: seconds (fractions allowed) or megabytes (MiB).
    char* end = nullptr;
    // strtod also takes exponents such as "1e3"; "inf" is refused by the upper bound.
    const double n = std::strtod(text.c_str(), &end);
    const bool time = name == "--timeout";
    const double scale = time ? 1000.0 : 1024.0 * 1024.0;
    const double most = time ? 4'000'000.0 : 1e12;  // a bit over 46 days; a million TiB
    // !(n > 0) also refuses NaN. n * scale < 1 refuses what would truncate to zero: "0.0004"
    // seconds gives 0.4 ms. The upper bounds keep the casts in range: 4e6 s is 4e9 ms, under the
    // uint32_t limit.
    if (text.empty() || *end != '\0' || !(n > 0) || n > most || n * scale < 1) {
      error = time ? "--timeout takes a number of seconds above 0, not '" + text + "'"
                   : "--max-memory takes a number of megabytes above 0, not '" + text + "'";
      return false;
    }
    // The cast truncates: "1.5" seconds gives 1500 ms, "0.5" MiB gives 524288 bytes.
    if (time) o.timeout_ms = static_cast<uint32_t>(n * scale);
    else o.max_memory = static_cast<uint64_t>(n * scale);
    return true;
  }
  if (name == "-o" || name == "--output") {
    if (text.empty()) {
      error = "option " + name + " needs a folder";
      return false;
    }
    // The folder is not checked here; it counts as a folder choice like --beside.
    o.output_folder = text;
    o.folder_choice = app::FolderChoice::specified;
    ++r.folder_options;
    return true;
  }
  if (name == "-c" || name == "--charset") {
    // Any text, an empty one included, is taken here; ResolveCharset decides whether it names a
    // charset.
    o.charset = text;
    return true;
  }
  if (name == "-g" || name == "--language-group") {
    // A refused value leaves -1, which ResolveCharset reads as "not given", but the parse fails
    // first.
    o.language_group = ParseLanguageGroup(text);
    if (o.language_group >= 0) return true;
    error = "unknown language group '" + text +
            "' (unicode, simplified-chinese, traditional-chinese, japanese, english, korean or 0-5)";
    return false;
  }
  // --byte-order
  if (text != "big" && text != "little") {
    error = "byte order must be 'big' or 'little', not '" + text + "'";
    return false;
  }
  o.byte_order_given = true;
  // Meaningful only with byte_order_given; MakeRunSettings requires both.
  o.little_endian = text == "little";
  return true;
}

// The options that take a value, short and long names.
constexpr const char* kValueOptions[] = {"--files-from", "--manifest", "-j", "--jobs", "-o", "--output", "-c",
                                         "--charset", "-g", "--language-group", "--byte-order", "--timeout",
                                         "--max-memory"};

bool TakesValue(const std::string& name) {
  // Exact names; a shortened long name must have gone through FullLongName first.
  for (const char* n : kValueOptions)
    if (name == n) return true;
  return false;
}

bool IsOverwriteWord(const char* word) {
  // Decides whether the argument after a bare --overwrite is its value or an input.
  return std::strcmp(word, "ask") == 0 || std::strcmp(word, "always") == 0 || std::strcmp(word, "never") == 0;
}

// The full name of a long option given whole or shortened to a prefix that only it has
// ("--verb" for "--verbose"), as getopt_long takes them; false with `error` set otherwise.
bool FullLongName(const std::string& given, std::string& name, std::string& error) {
  // --overwrite is neither a switch nor a value option, so it is added by hand; value options
  // contribute only their long names.
  std::vector<std::string> names{"--overwrite"};
  for (const Switch& s : kSwitches) names.emplace_back(s.long_name);
  for (const char* n : kValueOptions)
    if (n[1] == '-') names.emplace_back(n);
  std::vector<std::string> matches;
  for (const std::string& n : names) {
    // An exact name wins at once, even where it is also the prefix of a longer one.
    if (n == given) {
      name = n;
      return true;
    }
    // A given name longer than the candidate never matches. "--verb" matches only "--verbose";
    // "--h" matches "--help", "--hash" and "--hidden" and is reported as ambiguous.
    if (n.compare(0, given.size(), given) == 0) matches.push_back(n);
  }
  if (matches.size() == 1) {
    name = matches[0];
    return true;
  }
  if (matches.empty()) {
    error = "unknown option '" + given + "'";
  } else {
    error = "option '" + given + "' is ambiguous (";
    for (size_t i = 0; i < matches.size(); ++i) error += (i ? ", " : "") + matches[i];
    error += ")";
  }
  return false;
}

// One group of short options ("-rq", "-j1", "-c" "UTF-16"): switches may be joined, and an option
// that takes a value takes the rest of the group, or else the next argument.
bool ReadShortOptions(int argc, char** argv, int& i, CliOptions& o, Requests& r, std::string& error) {
  const std::string arg = argv[i];
  // Each letter becomes "-x": "-rq" applies -r then -q; "-rj2" applies -r, then -j takes "2".
  for (size_t at = 1; at < arg.size(); ++at) {
    const std::string name{'-', arg[at]};
    if (const Switch* s = FindSwitch(name)) {
      s->apply(o, r);
      continue;
    }
    if (!TakesValue(name)) {
      // The whole group is quoted only when it holds more than one letter, so the user sees where
      // the unknown letter sat.
      error = "unknown option '" + name + "'" + (arg.size() > 2 ? " in '" + arg + "'" : std::string());
      return false;
    }
    // A value option ends the group: the rest of it is the value, so "-j16" gives 16.
    if (at + 1 < arg.size()) return ApplyValue(name, arg.substr(at + 1), o, r, error);
    if (i + 1 >= argc) {
      error = "option " + name + " needs a value";
      return false;
    }
    // The next argument is consumed even when it starts with '-', so "-c -q" sets the charset
    // "-q"; advancing `i` makes ReadArguments skip it.
    return ApplyValue(name, argv[++i], o, r, error);
  }
  return true;
}

// Reads the options and inputs of the command line into `o` and `r`, as getopt_long does: short
// options joined or apart, "--name=value" or "--name value", long names shortened to a unique
// prefix, "--" before inputs that begin with '-'.
bool ReadArguments(int argc, char** argv, CliOptions& o, Requests& r, std::string& error) {
  bool only_inputs = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // "-" (standard input) and an empty argument are inputs, not options. Anything after "--" is
    // an input too.
    if (only_inputs || arg == "-" || arg.empty() || arg[0] != '-') {
      o.inputs.push_back(arg);
      continue;
    }
    // Only the first "--" is swallowed; a later one is taken as an input.
    if (arg == "--") {
      only_inputs = true;
      continue;
    }
    // Here the argument is at least two characters and starts with '-', so arg[1] exists.
    if (arg[1] != '-') {
      if (!ReadShortOptions(argc, argv, i, o, r, error)) return false;
      continue;
    }
    std::string given, value, name;
    // Split before expansion, so "--verb=1" resolves to --verbose and is then refused as taking no
    // value.
    const bool attached = SplitAttached(arg, given, value);
    if (!FullLongName(given, name, error)) return false;
    if (const Switch* s = FindSwitch(name)) {
      if (attached) {
        error = "option " + name + " takes no value";
        return false;
      }
      s->apply(o, r);
    } else if (TakesValue(name)) {
      // The value comes from "--name=value" or from the next argument.
      if (!attached && i + 1 >= argc) {
        error = "option " + name + " needs a value";
        return false;
      }
      // As with short options, the next argument is taken whatever it looks like: "--output
      // --quiet" sets the folder "--quiet".
      if (!ApplyValue(name, attached ? value : argv[++i], o, r, error)) return false;
    } else {
      // --overwrite: alone it replaces existing outputs; "--overwrite=WHEN" (or "--overwrite
      // WHEN", as earlier releases took it) chooses.
      std::string text = attached ? value : "always";
      // The next argument is taken only when it is one of the three words: "--overwrite never
      // a.dwg" sets never; "--overwrite a.dwg" sets always and keeps a.dwg as an input.
      if (!attached && i + 1 < argc && IsOverwriteWord(argv[i + 1])) text = argv[++i];
      if (text == "ask") o.overwrite = Overwrite::ask;
      else if (text == "always") o.overwrite = Overwrite::always;
      else if (text == "never") o.overwrite = Overwrite::never;
      else {
        error = "--overwrite takes 'ask', 'always' or 'never', not '" + text + "'";
        return false;
      }
      // Recorded apart from the value so ChooseMode can refuse it beside --skip-existing even when
      // the value equals the default.
      o.overwrite_given = true;
    }
  }
  return true;
}

// The mode, from the requests; false for options that do not go together.
bool ChooseMode(const Requests& r, CliOptions& o, std::string& error) {
  // Help beats version, which beats the charset list. None of the rules below applies then, so
  // "--help" needs no input.
  if (r.help || r.version || r.list) {
    o.mode = r.help ? Mode::help : r.version ? Mode::version : Mode::list_charsets;
    return true;
  }
  // --json prints the properties with everything else.
  o.mode = o.json ? Mode::json : r.stdout_mode ? Mode::to_stdout : r.properties_mode ? Mode::properties : Mode::convert;
  // Every rule is evaluated, but only the first broken one in table order is reported: "--stdout
  // --json" with no input reports the combination, not the missing drawing.
  const struct {
    bool broken;
    const char* message;
  } rules[] = {
      {r.stdout_mode && r.properties_mode, "--stdout and --properties cannot be combined"},
      {r.folder_options > 1, "choose one of --beside, --output, --desktop, --documents"},
      {r.stdout_mode && o.json, "--stdout and --json cannot be combined"},
      {o.null_end && o.mode != Mode::to_stdout, "--null goes with --stdout"},
      {o.hash && o.mode != Mode::json, "--hash goes with --json"},
      {o.include_hidden && o.mode == Mode::properties, "--hidden and --properties cannot be combined"},
      {o.skip_existing && o.overwrite_given, "--skip-existing and --overwrite cannot be combined"},
      {!o.manifest.empty() && o.mode != Mode::convert, "--manifest goes with conversion to text files"},
      {o.inputs.empty() && o.files_from.empty(), "no drawing or folder given"},
      {o.files_from == "-" && std::count(o.inputs.begin(), o.inputs.end(), "-") > 0,
       "standard input cannot carry both the file list and a drawing"},
  };
  for (const auto& rule : rules) {
    if (rule.broken) {
      error = rule.message;
      return false;
    }
  }
  return true;
}

// The output charset and its language group: both given must agree; the group alone gives its
// first charset; the charset alone gives its group; neither gives UTF-8.
bool ResolveCharset(CliOptions& o, std::string& error) {
  if (o.charset.empty()) {
    // Neither given: group 0 and UTF-8. The group alone: its first charset from the group list.
    if (o.language_group < 0) o.language_group = 0;
    auto names = app::GroupCharsets(o.language_group);
    // UTF-8 for the Unicode group, the first charset of any other group (as the charset list does).
    o.charset = o.language_group == 0 ? "UTF-8" : names[0];
  } else if (app::SameText(o.charset, "UTF-16LE") || app::SameText(o.charset, "UTF-16BE")) {
    // UTF-16 in a fixed byte order, without byte-order mark (as iconv names them).
    if (o.language_group > 0 || o.byte_order_given) {
      error = "charset '" + o.charset + "' has its byte order in its name and belongs to the unicode group";
      return false;
    }
    // Stored in a single spelling whatever case-form matched; the group list check below is
    // skipped.
    o.charset = app::SameText(o.charset, "UTF-16LE") ? "UTF-16LE" : "UTF-16BE";
    o.language_group = 0;
    return true;
  } else if (o.language_group < 0) {
    // Charset without group: the group comes from the charset. When both are given, the code-page
    // fallback is not tried and the charset must be in the group's list.
    o.language_group = app::GroupOfCharset(o.charset);
    if (o.language_group < 0) {
      if (const char* page = CodePageCharset(o.charset)) {
        // An 8-bit code page: the drawings' own charsets, written with the Western language.
        o.charset = page;
        // The code-page branch returns early because these charsets are not in the group lists
        // that CharsetIndex searches.
        o.language_group = kCodePageGroup;
        if (o.byte_order_given) {
          error = "--byte-order applies to ISO-10646-UCS-2, ISO-10646-UCS-4 and UTF-16 only";
          return false;
        }
        return true;
      }
      error = "unknown charset '" + o.charset + "' (see --list-charsets)";
      return false;
    }
  }
  int index = app::CharsetIndex(o.language_group, o.charset);
  if (index < 0) {
    error = "charset '" + o.charset + "' is not in language group " + kGroupNames[o.language_group] +
            " (see --list-charsets)";
    return false;
  }
  // Replaces the user's spelling with the group list's own.
  o.charset = app::GroupCharsets(o.language_group)[static_cast<std::size_t>(index)];
  // Checked last, because the byte-order permission depends on the charset's index within its
  // group.
  if (o.byte_order_given && !app::ByteOrderEnabled(o.language_group, index)) {
    error = "--byte-order applies to ISO-10646-UCS-2, ISO-10646-UCS-4 and UTF-16 only";
    return false;
  }
  return true;
}

}  // namespace

bool ParseArgs(int argc, char** argv, CliOptions& o, std::string& error) {
  Requests requests;
  // ChooseMode runs only after every argument has been read, since its rules combine options given
  // anywhere on the line.
  if (!ReadArguments(argc, argv, o, requests, error) || !ChooseMode(requests, o, error)) return false;
  // These modes skip charset resolution, so "--version -c bogus" still succeeds.
  if (o.mode == Mode::help || o.mode == Mode::version || o.mode == Mode::list_charsets) return true;
  return ResolveCharset(o, error);
}

app::RunSettings MakeRunSettings(const CliOptions& o) {
  app::RunSettings s;
  s.folder_choice = o.folder_choice;
  // For desktop and documents the folder comes from OutputFolderFor rather than from --output.
  s.output_folder = app::OutputFolderFor(o.folder_choice, o.output_folder);
  s.add_time = o.add_time;
  s.charset = o.charset;
  s.language_group = o.language_group;
  // Big-endian unless --byte-order little was given.
  s.little_endian = o.byte_order_given && o.little_endian;
  s.include_hidden = o.include_hidden;
  return s;
}

const char* UsageText() {
  // A string literal with static storage: the caller prints it and must not free it. Its option
  // list mirrors kSwitches, kValueOptions and --overwrite.
  return R"(Usage: vellumex-cli [OPTIONS] DRAWING|FOLDER|-...
       vellumex-cli --stdout [--null] [OPTIONS] DRAWING|FOLDER|-...
       vellumex-cli --json [OPTIONS] DRAWING|FOLDER|-...
       vellumex-cli --properties DRAWING...

Extracts the text of AutoCAD drawings (DWG R1.x to R12, R13/R14, 2000, 2004, 2007, 2010, 2013, 2018;
ASCII and binary DXF) into one text file per drawing, named after the drawing with ".txt".
"-" reads a drawing from standard input.

Output folder (one of):
      --beside              beside each drawing (default)
  -o, --output DIR          into the folder DIR (it must exist)
      --desktop             into the desktop folder
      --documents           into the documents folder
  -t, --time-stamp          add the local time to each name: NAME_YYYYMMDD_hhmmss.txt
      --overwrite           replace existing text files
      --overwrite=WHEN      when a text file of that name exists: ask, always, never
                            (default: ask when standard input is a terminal, else never;
                            the question takes y, n, a for yes to all, s to skip all)
      --skip-existing       leave drawings alone that the manifest records as converted (or
                            without text) and that have not changed since; convert the others
      --manifest FILE       keep the manifest in FILE (default: .vellumex-manifest.jsonl in the
                            output folder; written by every run into a chosen output folder,
                            beside the drawings only with --skip-existing or --manifest)
      --keep-partial        also write the text read from a damaged drawing, or one stopped at
                            a limit (it still counts as failed)
Input:
  -r, --recursive           also take the drawings in subfolders of the given folders; with
                            --output the tree of each folder is mirrored under DIR
      --files-from FILE     also take the drawings and folders listed in FILE ("-": standard
                            input), one a line or separated by NUL
  -j, --jobs N              convert N drawings at once (default: the number of processors);
                            output and messages keep the order of the inputs
      --timeout SECONDS     stop reading a drawing after SECONDS (fractions allowed); it fails
                            with the status "limit" and the run goes on with the next one
      --max-memory MB       stop reading a drawing whose reading needs more than MB megabytes
                            (its buffers, texts and their copies); status "limit"
Text:
      --hidden              also the texts the drawing hides (on frozen layers, invisible
                            attributes, attribute definitions inside placed blocks), where the
                            drawing would place them; with --json their items have
                            "visible": false and "hidden" naming the reason
Encoding:
  -c, --charset NAME        output charset (default UTF-8; see --list-charsets), or an 8-bit
                            code page of drawings (CP1251, ANSI_1253, DOS866, ISO-8859-7, ...)
  -g, --language-group G    unicode, simplified-chinese, traditional-chinese, japanese,
                            english, korean (or 0-5); with no charset: the group's first one
      --byte-order ORDER    big (default) or little, for ISO-10646-UCS-2, ISO-10646-UCS-4, UTF-16
                            (UTF-16 starts with a byte-order mark; UTF-16LE and UTF-16BE have none)
      --crlf                end lines with CR LF (default: LF); every output ends with a line end
      --list-charsets       print the language groups and their charsets
Other modes:
      --stdout              write the texts to standard output, each after a line "==> NAME <=="
                            when there can be more than one drawing
      --null                with --stdout: no header lines; one record per input, in input
                            order, each ended by NUL (empty for a drawing without text or one
                            that failed), so the Nth record belongs to the Nth input
      --json                write one JSON object a line per drawing (file size and time, status,
                            items with their kind and attribute tag, text, properties; see
                            docs/json-lines.schema.json)
      --hash                with --json: also the SHA-256 of each drawing file ("sha256")
      --properties          print the document properties ("name: value" lines)
  -q, --quiet               no progress and no summary (errors are still reported)
  -v, --verbose             also list the files a folder scan passes over, and the engine's
                            diagnostic lines
  -h, --help                this text
  -V, --version             the program's version

Every output name is decided before the first conversion: the drawings in the order of their paths
take NAME.txt, or NAME.EXT.txt when another drawing of the run has that name, so no two drawings
share an output and no output is named like a drawing of the run. Each text file is written under a
hidden part name (".NAME.txt.<digits>.vellumex-part") and moved to its name when the drawing was
read whole: a failed or interrupted conversion leaves no text file behind and never harms an
existing one. A file that is at the name by then (another run's) is kept unless --overwrite allows
replacing that very file; a drawing, or an input of the run, is never replaced. Part files of a run
that was killed are removed by the next run that writes into that folder.

Exit status: 0 when every drawing was read (a drawing without text included), 1 when one failed,
was not overwritten or was not reached, 2 for a usage error, 130 after an interrupt. Interrupt
(Ctrl-C) stops after the drawings being converted; a second interrupt, or SIGTERM, ends at once and
removes the unfinished files. A closed output pipe ends the program quietly.
)";
}

}  // namespace vx::cli
