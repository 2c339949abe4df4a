#pragma once
// The interface through which a batch run reaches its owner (the main window, the console program or
// a test), and the settings a run reads once when it starts.
#include <string>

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
  std::string settings_file;      // setting.ini that receives LineStatus at the end of a run ("" = none)
};

enum class MessageStyle : int {
  ok,          // OK button, owned by the host's window
  ok_cancel,   // OK and Cancel buttons
  info,        // OK with the information icon
  ok_unowned,  // OK button, no owner window (engine error boxes)
};

enum class MessageAnswer : int { ok, cancel };

// All operations are called from the run's thread; a host that shows a window must reach it safely.
class RunHost {
 public:
  virtual ~RunHost() = default;
  // Rows of the list when the run starts.
  virtual int rowCount() = 0;
  // A copy of entry i.
  virtual FileEntry entry(int index) = 0;
  // Sets the conversion state (a text number: 164, 165, 166 or 238) of entry i and redraws it.
  virtual void setState(int index, int text_number) = 0;
  // The stop request: read before each file.
  virtual bool isRunning() = 0;
  // Cleared by the run when it ends.
  virtual void setRunning(bool running) = 0;
  virtual RunSettings settings() = 0;
  // A modal message built from two text numbers; returns the button pressed.
  virtual MessageAnswer message(int text_number, int caption_number, MessageStyle style) = 0;
  // The host's part of the end of a run, after the closing message and after `running` is cleared:
  // unlock the controls, set every entry to 164 "Waiting conversion" and redraw, show "Start".
  virtual void endRun() = 0;
};

}  // namespace vx::app
