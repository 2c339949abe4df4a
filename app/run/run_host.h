#pragma once
// The interface through which a batch run reaches its owner (the main window, the console program or
// a test), and the settings a run reads once when it starts.
#include <string>
#include <vector>

#include "app/run/file_list.h"

namespace vx::app {

// Where the text files of a run go.
enum class FolderChoice : int {
  same = 0,       // beside each drawing
  desktop = 1,    // the user's desktop folder
  documents = 2,  // the user's documents folder
  specified = 3,  // a folder the user chose
};

struct RunSettings {
  FolderChoice folder_choice = FolderChoice::same;
  std::string output_folder;  // used unless folder_choice is `same`; a trailing '/' is optional
  bool add_time = false;      // append "_YYYYMMDD_hhmmss" to every output name
  std::string charset = "UTF-8";  // output charset handed to the engine
  int language_group = 0;         // 0..5; gives the language name handed to the engine
  bool little_endian = false;     // already resolved: the little-endian option is enabled and selected
  bool include_hidden = false;    // also the texts the drawing hides (frozen layers, invisible attributes)
  std::string settings_file;      // setting.ini that receives LineStatus at the end of a run ("" = none)
  std::vector<int> rows;          // the rows of this run, in order; empty: every row
};

// How one row ended: its state (a text number: 165 converting, 166 converted, 238 failed, 400 no
// text, 401 skipped, 402 not reached), the reason in words for a failed or skipped row (a text
// number, 0 for none), and the text file a converted row was written to.
struct RowResult {
  int state = kTextWaiting;
  int reason = 0;
  std::string output;
};

// The counts of a run, for its closing message.
struct RunSummary {
  int converted = 0;
  int no_text = 0;
  int failed = 0;
  int skipped = 0;
  int not_reached = 0;  // left when the run was cancelled
  int total() const { return converted + no_text + failed + skipped + not_reached; }
  // "Success!" is said only then.
  bool all_converted() const { return total() > 0 && converted == total(); }
};

enum class MessageStyle : int {
  ok,          // OK button, owned by the host's window
  ok_cancel,   // OK and Cancel buttons
  info,        // OK with the information icon
  ok_unowned,  // OK button, no owner window (engine error boxes)
  yes_no_all,  // Yes, Yes to all, No, No to all (the overwrite question)
};

// `ok` is also Yes, `cancel` also No.
enum class MessageAnswer : int { ok, cancel, yes_to_all, no_to_all };

// All operations are called from the run's thread; a host that shows a window must reach it safely.
class RunHost {
 public:
  virtual ~RunHost() = default;
  // Rows of the list when the run starts.
  virtual int rowCount() = 0;
  // A copy of entry i.
  virtual FileEntry entry(int index) = 0;
  // Sets the conversion state of entry i (with its reason and output, see RowResult) and redraws it.
  virtual void setState(int index, const RowResult& result) = 0;
  // The stop request: read before each file.
  virtual bool isRunning() = 0;
  // Cleared by the run when it ends.
  virtual void setRunning(bool running) = 0;
  virtual RunSettings settings() = 0;
  // A modal message built from two text numbers; returns the button pressed.
  virtual MessageAnswer message(int text_number, int caption_number, MessageStyle style) = 0;
  // Whether the text file `output` that exists already is replaced by the text of `drawing` (both
  // whole paths); the four answers of yes_no_all. A host without a question of its own asks the
  // numbered overwrite question.
  virtual MessageAnswer askReplace(const std::string& /*output*/, const std::string& /*drawing*/) {
    return message(kTextOverwriteQuestion, kTextNotice2, MessageStyle::yes_no_all);
  }
  // The host's part of the end of a run, after `running` is cleared: unlock the controls, show
  // "Start", and report the counts (the closing message). Rows keep the states the run gave them.
  virtual void endRun(const RunSummary& summary) = 0;
};

}  // namespace vx::app
