#include "app/ui/platform/dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>

namespace vx::ui::platform {
namespace {
// Hooks are set by tests on the UI thread before the dialogs are used, and read there only.
OpenFileHook open_file_hook;
FolderHook folder_hook;
ShellOpenHook shell_open_hook;
}  // namespace

void set_open_file_hook(OpenFileHook hook) { open_file_hook = std::move(hook); }
void set_folder_hook(FolderHook hook) { folder_hook = std::move(hook); }
void set_shell_open_hook(ShellOpenHook hook) { shell_open_hook = std::move(hook); }

QString choose_open_file(QWidget* owner, const QList<FileFilter>& filters) {
  if (open_file_hook) return open_file_hook(filters);
  QStringList parts;
  for (const FileFilter& f : filters) parts << QString("%1 (%2)").arg(f.description, f.patterns.join(' '));
  QFileDialog dialog(owner);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters(parts);
  if (!parts.isEmpty()) dialog.selectNameFilter(parts.first());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

QString choose_folder(QWidget* owner, const QString& title) {
  if (folder_hook) return folder_hook(title);
  return QFileDialog::getExistingDirectory(owner, title, {}, QFileDialog::ShowDirsOnly);
}

bool shell_open(const QString& path) {
  if (shell_open_hook) return shell_open_hook(path);
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace vx::ui::platform
