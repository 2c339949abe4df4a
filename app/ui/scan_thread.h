#pragma once
// ScanThread: adds drawings to the list in the background (a chosen folder, or dropped files and
// folders), checking each candidate with the engine's format detection. Rows reach the view
// through MSG_ADD_ROW, one per new entry.
#include <QStringList>

namespace vx::ui {

class FolioZephWnd;

// `from_drop`: paths are dropped files and folders; otherwise `paths` holds one chosen folder.
void StartScanThread(FolioZephWnd* window, const QStringList& paths, bool from_drop);

}  // namespace vx::ui
