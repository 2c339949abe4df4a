#include "app/cli/cli_options.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/run/settings.h"
#include "app/run/text_compare.h"
#include "common/code_page.h"

namespace vx::cli {

namespace {
constexpr const char* kGroupNames[] = {"unicode", "simplified-chinese", "traditional-chinese",
                                       "japanese", "english", "korean"};

// Splits "--name=value"; returns true when a value was attached.
bool SplitAttached(const std::string& arg, std::string& name, std::string& value) {
  std::size_t eq = arg.find('=');
  if (arg.compare(0, 2, "--") != 0 || eq == std::string::npos) {
    name = arg;
    return false;
  }
  name = arg.substr(0, eq);
  value = arg.substr(eq + 1);
  return true;
}
}  // namespace

const char* CodePageCharset(const std::string& name) {
  for (const CodePage& page : kCodePages)
    if (!page.multibyte() && app::SameText(name, page.charset)) return page.charset;
  // The drawing's own spellings ("ANSI_1251", "DOS866", "ISO8859-7", "windows-1253") as well.
  const CodePage* page = code_page_of_dxf_name(name);
  return page != nullptr && !page->multibyte() ? page->charset : nullptr;
}

int ParseLanguageGroup(const std::string& text) {
  if (text.size() == 1 && text[0] >= '0' && text[0] <= '5') return text[0] - '0';
  for (int i = 0; i < app::kGroupCount; ++i) {
    if (app::SameText(text, kGroupNames[i])) return i;
  }
  return -1;
}

bool ParseArgs(int argc, char** argv, CliOptions& o, std::string& error) {
  bool stdout_mode = false, properties_mode = false, help = false, version = false, list = false;
  int folder_options = 0;
  bool only_inputs = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (only_inputs || arg == "-" || arg.empty() || arg[0] != '-') {
      o.inputs.push_back(arg);
      continue;
    }
    if (arg == "--") {
      only_inputs = true;
      continue;
    }
    std::string name, value;
    bool attached = SplitAttached(arg, name, value);
    // Options that take a value read it from "--name=value" or from the next argument.
    auto take_value = [&](std::string& out) {
      if (attached) {
        out = value;
        return true;
      }
      if (i + 1 >= argc) {
        error = "option " + name + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    auto no_value = [&]() {
      if (attached) error = "option " + name + " takes no value";
      return !attached;
    };
    if (name == "-h" || name == "--help") {
      if (!no_value()) return false;
      help = true;
    } else if (name == "-V" || name == "--version") {
      if (!no_value()) return false;
      version = true;
    } else if (name == "--list-charsets") {
      if (!no_value()) return false;
      list = true;
    } else if (name == "--stdout") {
      if (!no_value()) return false;
      stdout_mode = true;
    } else if (name == "--properties") {
      if (!no_value()) return false;
      properties_mode = true;
    } else if (name == "--json") {
      if (!no_value()) return false;
      o.json = true;
    } else if (name == "--null" || name == "-0") {
      if (!no_value()) return false;
      o.null_end = true;
    } else if (name == "--crlf") {
      if (!no_value()) return false;
      o.crlf = true;
    } else if (name == "--skip-existing") {
      if (!no_value()) return false;
      o.skip_existing = true;
    } else if (name == "--files-from") {
      if (!take_value(o.files_from)) return false;
      if (o.files_from.empty()) {
        error = "option --files-from needs a file ('-' for standard input)";
        return false;
      }
    } else if (name == "-j" || name == "--jobs") {
      std::string text;
      if (!take_value(text)) return false;
      char* end = nullptr;
      const long n = std::strtol(text.c_str(), &end, 10);
      if (text.empty() || *end != '\0' || n < 1 || n > 256) {
        error = "-j takes a number of drawings from 1 to 256, not '" + text + "'";
        return false;
      }
      o.jobs = static_cast<int>(n);
    } else if (name == "-o" || name == "--output") {
      if (!take_value(o.output_folder)) return false;
      if (o.output_folder.empty()) {
        error = "option " + name + " needs a folder";
        return false;
      }
      o.folder_choice = app::FolderChoice::specified;
      ++folder_options;
    } else if (name == "--beside") {
      if (!no_value()) return false;
      o.folder_choice = app::FolderChoice::same;
      ++folder_options;
    } else if (name == "--desktop") {
      if (!no_value()) return false;
      o.folder_choice = app::FolderChoice::desktop;
      ++folder_options;
    } else if (name == "--documents") {
      if (!no_value()) return false;
      o.folder_choice = app::FolderChoice::documents;
      ++folder_options;
    } else if (name == "-r" || name == "--recursive") {
      if (!no_value()) return false;
      o.recursive = true;
    } else if (name == "-t" || name == "--time-stamp") {
      if (!no_value()) return false;
      o.add_time = true;
    } else if (name == "-c" || name == "--charset") {
      if (!take_value(o.charset)) return false;
    } else if (name == "-g" || name == "--language-group") {
      std::string text;
      if (!take_value(text)) return false;
      o.language_group = ParseLanguageGroup(text);
      if (o.language_group < 0) {
        error = "unknown language group '" + text +
                "' (unicode, simplified-chinese, traditional-chinese, japanese, english, korean or 0-5)";
        return false;
      }
    } else if (name == "--byte-order") {
      std::string text;
      if (!take_value(text)) return false;
      if (text != "big" && text != "little") {
        error = "byte order must be 'big' or 'little', not '" + text + "'";
        return false;
      }
      o.byte_order_given = true;
      o.little_endian = text == "little";
    } else if (name == "--overwrite") {
      // Alone it replaces existing outputs; "--overwrite=WHEN" (or "--overwrite WHEN", as earlier
      // releases took it) chooses.
      std::string text = attached ? value : "always";
      if (!attached && i + 1 < argc &&
          (std::strcmp(argv[i + 1], "ask") == 0 || std::strcmp(argv[i + 1], "always") == 0 ||
           std::strcmp(argv[i + 1], "never") == 0))
        text = argv[++i];
      if (text == "ask") o.overwrite = Overwrite::ask;
      else if (text == "always") o.overwrite = Overwrite::always;
      else if (text == "never") o.overwrite = Overwrite::never;
      else {
        error = "--overwrite takes 'ask', 'always' or 'never', not '" + text + "'";
        return false;
      }
      o.overwrite_given = true;
    } else if (name == "-q" || name == "--quiet") {
      if (!no_value()) return false;
      o.quiet = true;
    } else if (name == "-v" || name == "--verbose") {
      if (!no_value()) return false;
      o.verbose = true;
    } else {
      error = "unknown option '" + arg + "'";
      return false;
    }
  }

  if (help) {
    o.mode = Mode::help;
    return true;
  }
  if (version) {
    o.mode = Mode::version;
    return true;
  }
  if (list) {
    o.mode = Mode::list_charsets;
    return true;
  }
  if (stdout_mode && properties_mode) {
    error = "--stdout and --properties cannot be combined";
    return false;
  }
  if (folder_options > 1) {
    error = "choose one of --beside, --output, --desktop, --documents";
    return false;
  }
  if (stdout_mode && o.json) {
    error = "--stdout and --json cannot be combined";
    return false;
  }
  // --json prints the properties with everything else.
  o.mode = o.json ? Mode::json : stdout_mode ? Mode::to_stdout : properties_mode ? Mode::properties : Mode::convert;
  if (o.null_end && o.mode != Mode::to_stdout) {
    error = "--null goes with --stdout";
    return false;
  }
  if (o.skip_existing && o.overwrite_given) {
    error = "--skip-existing and --overwrite cannot be combined";
    return false;
  }
  if (o.inputs.empty() && o.files_from.empty()) {
    error = "no drawing or folder given";
    return false;
  }
  if (o.files_from == "-" && std::count(o.inputs.begin(), o.inputs.end(), "-") > 0) {
    error = "standard input cannot carry both the file list and a drawing";
    return false;
  }

  // Charset and language group.
  if (o.charset.empty()) {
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
    o.charset = app::SameText(o.charset, "UTF-16LE") ? "UTF-16LE" : "UTF-16BE";
    o.language_group = 0;
    return true;
  } else if (o.language_group < 0) {
    o.language_group = app::GroupOfCharset(o.charset);
    if (o.language_group < 0) {
      if (const char* page = CodePageCharset(o.charset)) {
        // An 8-bit code page: the drawings' own charsets, written with the Western language.
        o.charset = page;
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
  o.charset = app::GroupCharsets(o.language_group)[static_cast<std::size_t>(index)];
  if (o.byte_order_given && !app::ByteOrderEnabled(o.language_group, index)) {
    error = "--byte-order applies to ISO-10646-UCS-2, ISO-10646-UCS-4 and UTF-16 only";
    return false;
  }
  return true;
}

app::RunSettings MakeRunSettings(const CliOptions& o) {
  app::RunSettings s;
  s.folder_choice = o.folder_choice;
  s.output_folder = app::OutputFolderFor(o.folder_choice, o.output_folder);
  s.add_time = o.add_time;
  s.charset = o.charset;
  s.language_group = o.language_group;
  s.little_endian = o.byte_order_given && o.little_endian;
  return s;
}

const char* UsageText() {
  return R"(Usage: vellumex-cli [OPTIONS] DRAWING|FOLDER|-...
       vellumex-cli --stdout [--null] [OPTIONS] DRAWING|FOLDER|-...
       vellumex-cli --json [OPTIONS] DRAWING|FOLDER|-...
       vellumex-cli --properties DRAWING...

Extracts the text of AutoCAD drawings (DWG R2.x to R12, R13/R14, 2000, 2004, 2007, 2010, 2013, 2018;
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
      --skip-existing       leave existing text files alone and count them as done
Input:
  -r, --recursive           also take the drawings in subfolders of the given folders; with
                            --output the tree of each folder is mirrored under DIR
      --files-from FILE     also take the drawings and folders listed in FILE ("-": standard
                            input), one a line or separated by NUL
  -j, --jobs N              convert N drawings at once (default: the number of processors);
                            output and messages keep the order of the inputs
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
      --null                with --stdout: no header lines, each drawing's text ends with NUL
      --json                write one JSON object a line per drawing (status, items with their
                            kind and attribute tag, text, properties; see docs/json-lines.schema.json)
      --properties          print the document properties ("name: value" lines)
  -q, --quiet               no progress and no summary (errors are still reported)
  -v, --verbose             also list the files a folder scan passes over, and the engine's
                            diagnostic lines
  -h, --help                this text
  -V, --version             the program's version

Each text file is written under a hidden part name (".NAME.txt.<digits>.vellumex-part") and renamed
when the drawing was read whole: a failed or interrupted conversion leaves no text file behind and
never harms an existing one. Part files of a run that was killed are removed by the next run that
writes into that folder.

Exit status: 0 when every drawing was read (a drawing without text included), 1 when one failed,
was not overwritten or was not reached, 2 for a usage error, 130 after an interrupt. Interrupt
(Ctrl-C) stops after the drawings being converted; a second interrupt, or SIGTERM, ends at once and
removes the unfinished files. A closed output pipe ends the program quietly.
)";
}

}  // namespace vx::cli
