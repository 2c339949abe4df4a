/*
 * Implements the locked work list: each member holds the one mutex for its whole body, so a call
 * sees and leaves the entries consistent, and readers get copies (at, snapshot) rather than
 * references that a scan thread's append could invalidate. Entries are matched by their folder run
 * through WithSlash plus the exact name, so contains and addEntry agree on what a duplicate is. An
 * index handed out by addEntry, rowsInState or a move stays valid only until the next remove, sort
 * or move, which is why every method taking an index checks the range again under the lock.
 */
#include "app/run/file_list.h"

#include <algorithm>
#include <utility>

#include "app/run/output_name.h"
#include "app/run/text_compare.h"

namespace vx::app {

std::string FileEntry::path() const { return folder + name; }

std::size_t FileList::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

std::optional<FileEntry> FileList::at(std::size_t index) const {
  std::lock_guard lock(mutex_);
  if (index >= entries_.size()) return std::nullopt;
  return entries_[index];
}

std::vector<FileEntry> FileList::snapshot() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

bool FileList::contains(const std::string& folder, const std::string& name) const {
  // WithSlash runs before the lock is taken, so the lock covers only the scan; "docs" and "docs/"
  // both match an entry stored as "docs/".
  std::string dir = WithSlash(folder);
  std::lock_guard lock(mutex_);
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const FileEntry& e) { return e.folder == dir && e.name == name; });
}

std::optional<std::size_t> FileList::addEntry(const std::string& folder, const std::string& name) {
  FileEntry entry;
  entry.folder = WithSlash(folder);
  entry.name = name;
  std::lock_guard lock(mutex_);
  // The duplicate test and the push_back happen under one hold of the lock, so two threads adding
  // the same file cannot both succeed.
  for (const FileEntry& e : entries_) {
    if (e.folder == entry.folder && e.name == entry.name) return std::nullopt;
  }
  entries_.push_back(std::move(entry));
  // The index of the entry just appended; it stays correct only until another call removes or
  // reorders entries.
  return entries_.size() - 1;
}

bool FileList::setState(std::size_t index, int text_number) {
  std::lock_guard lock(mutex_);
  if (index >= entries_.size()) return false;
  entries_[index].state = text_number;
  return true;
}

bool FileList::setResult(std::size_t index, int text_number, int reason, const std::string& output) {
  std::lock_guard lock(mutex_);
  if (index >= entries_.size()) return false;
  entries_[index].state = text_number;
  entries_[index].reason = reason;
  entries_[index].output = output;
  return true;
}

void FileList::setAllStates(int text_number) {
  std::lock_guard lock(mutex_);
  for (FileEntry& e : entries_) {
    e.state = text_number;
    // Unlike setState, the reset also clears reason and output, so a row starting over shows
    // nothing left from an earlier run.
    e.reason = 0;
    e.output.clear();
  }
}

bool FileList::allProtection(int text_number) const {
  std::lock_guard lock(mutex_);
  return std::all_of(entries_.begin(), entries_.end(), [&](const FileEntry& e) { return e.protection == text_number; });
}

std::vector<int> FileList::rowsInState(int text_number) const {
  std::lock_guard lock(mutex_);
  std::vector<int> rows;
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].state == text_number) rows.push_back(static_cast<int>(i));
  return rows;
}

bool FileList::remove(std::size_t index) {
  std::lock_guard lock(mutex_);
  if (index >= entries_.size()) return false;
  // Erasing shifts every later entry down by one, so an index a caller holds above this one now
  // points at the next entry.
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

void FileList::clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

std::optional<std::size_t> FileList::moveUp(std::size_t selection) {
  std::lock_guard lock(mutex_);
  // With three entries, moveUp(2) swaps entries 1 and 2 and returns 1, while moveUp(0) and
  // moveUp(3) return nullopt.
  if (selection < 1 || selection >= entries_.size()) return std::nullopt;
  std::swap(entries_[selection], entries_[selection - 1]);
  return selection - 1;
}

std::optional<std::size_t> FileList::moveDown(std::size_t selection) {
  std::lock_guard lock(mutex_);
  // The size test comes first because size() - 1 would wrap around to the largest size_t on an
  // empty list; with one entry nothing can move either.
  if (entries_.size() < 2 || selection >= entries_.size() - 1) return std::nullopt;
  std::swap(entries_[selection], entries_[selection + 1]);
  return selection + 1;
}

void FileList::sort(SortColumn column, bool descending, int text_language) {
  std::lock_guard lock(mutex_);
  if (entries_.size() < 2) return;
  sort_entries(entries_, column, descending, text_language);
}

namespace {
// The texts of one entry as UTF-16, prepared once for the comparisons.
struct SortKey {
  std::u16string name, folder, state;
};

std::u16string StateTextIn(int number, int language) {
  const char* text = TextOf(number, language);
  return ToUtf16(text == nullptr ? "" : text);
}
}  // namespace

void sort_entries(std::vector<FileEntry>& entries, SortColumn column, bool descending, int text_language) {
  // Each entry is moved into a pair with its key, so the comparator never converts text; the
  // entries are moved back out at the end.
  std::vector<std::pair<SortKey, FileEntry>> items;
  items.reserve(entries.size());
  for (FileEntry& e : entries) {
    SortKey key;
    key.name = ToUtf16(e.name);
    key.folder = ToUtf16(e.folder);
    // Only the protection and state columns need a looked-up text; for a name or folder sort
    // key.state stays empty and is never the first key.
    if (column == SortColumn::protection) key.state = StateTextIn(e.protection, text_language);
    if (column == SortColumn::state) key.state = StateTextIn(e.state, text_language);
    items.emplace_back(std::move(key), std::move(e));
  }
  auto less = [column, descending](const auto& x, const auto& y) {
    const SortKey& a = x.first;
    const SortKey& b = y.first;
    const std::u16string* first_a = &a.name;
    const std::u16string* first_b = &b.name;
    // The first key is the name by default, the folder for the folder column, and the state text
    // for protection and state.
    if (column == SortColumn::folder) {
      first_a = &a.folder;
      first_b = &b.folder;
    } else if (column != SortColumn::name) {
      first_a = &a.state;
      first_b = &b.state;
    }
    // The column's own order may be reversed; the tie-breaks stay ascending.
    if (const auto order = NaturalCompare(*first_a, *first_b); order != 0) return descending ? order > 0 : order < 0;
    if (const auto order = NaturalCompare(a.name, b.name); order != 0) return order < 0;
    return NaturalCompare(a.folder, b.folder) < 0;
  };
  // stable_sort keeps the given order of entries whose name and folder still compare equal under
  // NaturalCompare, for example names that differ only in case.
  std::stable_sort(items.begin(), items.end(), less);
  // The old elements were moved from, so the vector is emptied and refilled in sorted order.
  entries.clear();
  for (auto& item : items) entries.push_back(std::move(item.second));
}

}  // namespace vx::app
