#pragma once
// Command line of the console program.
#include <cstdint>
#include <string>
#include <vector>

#include "app/run/run_host.h"

namespace vx::cli {

enum class Mode { convert, to_stdout, json, properties, help, version, list_charsets };
enum class Overwrite { ask, always, never };

struct CliOptions {
  Mode mode = Mode::convert;
  std::vector<std::string> inputs;
  app::FolderChoice folder_choice = app::FolderChoice::same;
  std::string output_folder;  // --output DIR
  bool recursive = false;
  bool add_time = false;
  std::string charset;     // empty: UTF-8, or the first charset of the given group
  int language_group = -1; // -1: the group of the charset
  bool byte_order_given = false;
  bool little_endian = false;
  bool overwrite_given = false;
  Overwrite overwrite = Overwrite::never;
  bool skip_existing = false;  // a drawing the manifest records unchanged counts as done (re-runs)
  bool keep_partial = false;   // a damaged drawing's partial text is written all the same
  std::string manifest;        // --manifest FILE: where the run's manifest is kept
  bool json = false;
  bool hash = false;           // --json: the SHA-256 of each input in its record
  bool include_hidden = false; // --hidden: also the texts the drawing hides
  bool quiet = false;
  bool verbose = false;
  bool null_end = false;       // --stdout: each drawing's text ends with NUL, no header lines
  bool crlf = false;           // CR LF line ends instead of LF
  std::string files_from;      // --files-from FILE ("-": standard input)
  int jobs = 0;                // drawings converted at once; 0: the number of cores
  uint32_t timeout_ms = 0;     // --timeout: each drawing's time limit, 0: none
  uint64_t max_memory = 0;     // --max-memory: each drawing's memory limit in bytes, 0: none
};

// Parses argv (without resolving folders or touching files). False with a message in `error` for a
// usage error. Resolves the charset and language group: both given must agree; the group alone gives
// its first charset; the charset alone gives its group; neither gives UTF-8.
bool ParseArgs(int argc, char** argv, CliOptions& options, std::string& error);

// The run settings of a conversion (the output folder resolved for desktop and documents).
app::RunSettings MakeRunSettings(const CliOptions& options);

// "unicode", "simplified-chinese", ... or "0".."5"; -1 when not a group.
int ParseLanguageGroup(const std::string& text);
// The output charset name of an 8-bit code page of drawings (common/code_page.h), by that name or by
// the drawing's spelling of the page ("cp1251", "ANSI_1251" give "CP1251"); null for other names.
const char* CodePageCharset(const std::string& name);
// The language group the code-page charsets are written with (English: drawings that declare no
// page are read as code page 1252).
inline constexpr int kCodePageGroup = 4;

const char* UsageText();

}  // namespace vx::cli
