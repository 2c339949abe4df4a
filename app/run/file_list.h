#pragma once
// The program's work list: the drawings of the next run, guarded by one lock so that scan threads can
// append while the window draws rows and a run reads entries and writes their states.
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/run/texts.h"

namespace vx::app {

// One row of the list. The two state fields hold text numbers; the text shown is that of the UI
// language, looked up when the row is drawn.
struct FileEntry {
  std::string name;    // file name with its extension, no folder part
  std::string folder;  // folder of the file, always ending with '/'
  int protection = kTextUnencrypted;  // 159 for every entry this program adds
  std::string spare;                  // always empty
  int state = kTextWaiting;           // 164 waiting, 165 converting, 166 converted, 238 failed,
                                      // 400 no text, 401 skipped, 402 not reached
  int reason = 0;                     // why a row failed or was skipped (a text number), 0 for none
  std::string output;                 // the text file of a converted row

  // folder + name.
  std::string path() const;
};

// Sortable columns, in the order of the list's header buttons.
enum class SortColumn : int { name, folder, protection, state };

class FileList {
 public:
  std::size_t size() const;
  bool empty() const { return size() == 0; }
  // A copy of entry i; nullopt when i is out of range (the list may have changed meanwhile).
  std::optional<FileEntry> at(std::size_t index) const;
  std::vector<FileEntry> snapshot() const;

  // True when an entry with this folder and name (exact, case-sensitive) is listed.
  bool contains(const std::string& folder, const std::string& name) const;
  // Appends a new entry unless it is a duplicate; the test and the append are one step under the
  // lock. Returns the new entry's index, or nullopt for a duplicate. A folder without a trailing
  // '/' gets one.
  std::optional<std::size_t> addEntry(const std::string& folder, const std::string& name);

  // Sets the state alone (reason and output stay).
  bool setState(std::size_t index, int text_number);
  // Sets state, reason and output of entry i.
  bool setResult(std::size_t index, int text_number, int reason, const std::string& output);
  // Sets every entry to the state, without reason or output.
  void setAllStates(int text_number);
  // True when every entry has this protection state (also when the list is empty).
  bool allProtection(int text_number) const;
  // Indexes of the entries in the given state, in order.
  std::vector<int> rowsInState(int text_number) const;

  // Removes entry i; false when out of range.
  bool remove(std::size_t index);
  void clear();
  // Moves entry s to s-1 (s >= 1); returns the new selection, or nullopt when nothing moved.
  std::optional<std::size_t> moveUp(std::size_t selection);
  // Moves entry s to s+1 (s < size-1); returns the new selection, or nullopt when nothing moved.
  std::optional<std::size_t> moveDown(std::size_t selection);

  // Sorts in place by the column (see sort_entries). Nothing happens with fewer than two entries.
  void sort(SortColumn column, bool descending, int text_language);

 private:
  mutable std::mutex mutex_;
  std::vector<FileEntry> entries_;
};

// The list's sort: the column's texts in natural order (without regard to case, numbers by value,
// see NaturalCompare), ascending or descending; ties fall back to the name and the folder,
// ascending. State texts are compared in the given text language. Stable.
void sort_entries(std::vector<FileEntry>& entries, SortColumn column, bool descending, int text_language);

}  // namespace vx::app
