#pragma once
// Private window messages of the main window.
namespace vx::ui {

// Rebuild the main window after the UI language changed.
constexpr unsigned MSG_RELOAD_UI = 1034;
// Append one row to the file list (its entry is already in the FileList).
constexpr unsigned MSG_ADD_ROW = 1074;

}  // namespace vx::ui
