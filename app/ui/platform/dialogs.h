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
// Several existing files at once (empty when cancelled), under a title, opening in `folder`.
QStringList choose_open_files(QWidget* owner, const QString& title, const QList<FileFilter>& filters,
                              const QString& folder = {});
// The chosen folder (file-system folders only) or empty when cancelled, opening in `folder`.
QString choose_folder(QWidget* owner, const QString& title, const QString& folder = {});
// Opens a file or folder with the program the desktop associates with it; false when that failed.
bool shell_open(const QString& path);
// Programs it starts get the session's TMPDIR (see set_session_temp_dir in system.h).

using OpenFileHook = std::function<QString(const QList<FileFilter>&)>;
using OpenFilesHook = std::function<QStringList(const QList<FileFilter>&)>;
using FolderHook = std::function<QString(const QString& title)>;
using ShellOpenHook = std::function<bool(const QString& path)>;
// A single-file hook also answers choose_open_files (with its one file) unless a files hook is set.
void set_open_file_hook(OpenFileHook hook);
void set_open_files_hook(OpenFilesHook hook);
void set_folder_hook(FolderHook hook);
void set_shell_open_hook(ShellOpenHook hook);

}  // namespace vx::ui::platform
