#pragma once
// The system's file and folder choosers, and the shell's "open" action. Each has a hook that
// tests install to answer without a dialog.
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace vx::ui::platform {

struct FileFilter {
  QString description;
  QStringList patterns;
};

// The chosen file (an existing file) or empty when cancelled.
QString choose_open_file(QWidget* owner, const QList<FileFilter>& filters);
// The chosen folder (file-system folders only) or empty when cancelled.
QString choose_folder(QWidget* owner, const QString& title);
// Opens a file with the program the desktop associates with it; false when that failed.
bool shell_open(const QString& path);

using OpenFileHook = std::function<QString(const QList<FileFilter>&)>;
using FolderHook = std::function<QString(const QString& title)>;
using ShellOpenHook = std::function<bool(const QString& path)>;
void set_open_file_hook(OpenFileHook hook);
void set_folder_hook(FolderHook hook);
void set_shell_open_hook(ShellOpenHook hook);

}  // namespace vx::ui::platform
