#include "app/ui/platform/dialogs.h"

#include "app/ui/platform/system.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDesktopServices>
#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>
#include <vector>

extern char** environ;
#include <QFileDialog>
#include <QUrl>

namespace vx::ui::platform {
namespace {
// Hooks are set by tests on the UI thread before the dialogs are used, and read there only.
OpenFileHook open_file_hook;
OpenFilesHook open_files_hook;

FolderHook folder_hook;
ShellOpenHook shell_open_hook;
}  // namespace

void set_open_file_hook(OpenFileHook hook) { open_file_hook = std::move(hook); }
void set_open_files_hook(OpenFilesHook hook) { open_files_hook = std::move(hook); }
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

QStringList choose_open_files(QWidget* owner, const QString& title, const QList<FileFilter>& filters,
                              const QString& folder) {
  if (open_files_hook) return open_files_hook(filters);
  if (open_file_hook) {
    const QString one = open_file_hook(filters);
    return one.isEmpty() ? QStringList() : QStringList{one};
  }
  QStringList parts;
  for (const FileFilter& f : filters) parts << QString("%1 (%2)").arg(f.description, f.patterns.join(' '));
  QFileDialog dialog(owner, title, folder);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setNameFilters(parts);
  if (!parts.isEmpty()) dialog.selectNameFilter(parts.first());
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles();
}

QString choose_folder(QWidget* owner, const QString& title, const QString& folder) {
  if (folder_hook) return folder_hook(title);
  return QFileDialog::getExistingDirectory(owner, title, folder, QFileDialog::ShowDirsOnly);
}

namespace {
// Starts xdg-open on the path with the environment of the user's session: TMPDIR as it was
// before the program changed it, and no signal blocked (the program takes its signals on a thread
// of its own, with them blocked everywhere else). False when xdg-open cannot be started.
bool spawn_xdg_open(const QString& path) {
  const QByteArray program = QFile::encodeName(QStandardPaths::findExecutable("xdg-open"));
  if (program.isEmpty()) return false;
  std::vector<QByteArray> env_store;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "TMPDIR=", 7) == 0) continue;
    env_store.emplace_back(*e);
  }
  const SessionTempDir session = session_temp_dir();
  if (session.set) env_store.push_back("TMPDIR=" + QFile::encodeName(session.value));
  std::vector<char*> envp;
  for (QByteArray& e : env_store) envp.push_back(e.data());
  envp.push_back(nullptr);
  QByteArray arg = QFile::encodeName(path);
  char* argv[] = {const_cast<char*>(program.constData()), arg.data(), nullptr};
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, all;
  sigemptyset(&none);
  sigemptyset(&all);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&all, sig);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.constData(), nullptr, &attr, argv, envp.data());
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return false;
  // xdg-open hands the file to the desktop and ends; its exit status is collected so that no
  // zombie stays behind.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}
}  // namespace

bool shell_open(const QString& path) {
  if (shell_open_hook) return shell_open_hook(path);
  if (session_temp_dir().known && spawn_xdg_open(path)) return true;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace vx::ui::platform
