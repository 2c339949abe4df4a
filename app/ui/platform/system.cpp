/*
 * Answers questions about the user's system: standard folders, the locale as a numeric language
 * identifier, the session's TMPDIR and the per-user runtime folder. runtime_folder looks under the
 * session's TMPDIR only after set_session_temp_dir has been called; before that it uses
 * QDir::tempPath(). SingleInstanceLock opens a file in that folder and holds a non-blocking flock
 * on it.
 */
#include "app/ui/platform/system.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStandardPaths>

namespace vx::ui::platform {

QString desktop_folder() { return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)); }

QString documents_folder() {
  return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

int language_id_of(const QString& locale_name) {
  const QLocale locale(locale_name);
  switch (locale.language()) {
    case QLocale::English:
      // English outside the United States maps to an identifier other than kLangEnglish.
      return locale.territory() == QLocale::UnitedStates ? kLangEnglish : 2057;
    case QLocale::Japanese:
      return kLangJapanese;
    case QLocale::Chinese: {
      // Only Simplified Chinese has a table; Taiwan, Hong Kong and Macau use other identifiers.
      const auto t = locale.territory();
      const bool traditional = locale.script() == QLocale::TraditionalChineseScript || t == QLocale::Taiwan ||
                               t == QLocale::HongKong || t == QLocale::Macao;
      return traditional ? 1028 : kLangChinese;
    }
    case QLocale::German:
      return 1031;
    case QLocale::French:
      return 1036;
    case QLocale::Korean:
      return 1042;
    default:
      return 0;
  }
}

int system_language_id() {
  // Unix locales name the language in LC_ALL, LC_MESSAGES or LANG ("ja_JP.UTF-8").
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const QString value = qEnvironmentVariable(var);
    // The first non-empty variable decides even if a later one differs; "ja_JP.UTF-8" is cut to
    // "ja_JP" and gives kLangJapanese, while "C" and "POSIX" give 0.
    if (!value.isEmpty()) return value == "C" || value == "POSIX" ? 0 : language_id_of(value.section('.', 0, 0));
  }
  // Used only when none of the three variables is set.
  return language_id_of(QLocale::system().name());
}

void remove_temp_etc() {
  QDir etc(QDir(QDir::tempPath()).filePath("etc"));
  if (etc.exists()) etc.removeRecursively();
}

namespace {
// Stays unknown until set_session_temp_dir is called.
SessionTempDir g_session_temp;
}  // namespace

void set_session_temp_dir(bool set, const QString& value) {
  g_session_temp.known = true;
  g_session_temp.set = set;
  g_session_temp.value = value;
}

SessionTempDir session_temp_dir() { return g_session_temp; }

QString runtime_folder() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QDir(runtime).exists()) return runtime;
  // A folder of this user under the session's temporary folder (not the process's private one,
  // which every start has for itself).
  QString base = QDir::tempPath();
  // Once known, an unset, empty or missing session TMPDIR falls back to /tmp.
  if (g_session_temp.known)
    base = g_session_temp.set && !g_session_temp.value.isEmpty() && QDir(g_session_temp.value).exists()
               ? g_session_temp.value
               : QString("/tmp");
  // The effective user id in the name gives each user sharing the base folder a folder of their
  // own.
  const QString folder = QDir(base).filePath(QString("vellumex-runtime-%1").arg(::geteuid()));
  const QByteArray path = QFile::encodeName(folder);
  ::mkdir(path.constData(), 0700);
  struct stat st;
  // lstat does not follow a symbolic link, so only a real folder owned by this user is used; any
  // other result, including a failed mkdir, falls back to the base folder itself.
  if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return base;
  return folder;
}

SingleInstanceLock::SingleInstanceLock(const QString& name) {
  const QString folder = runtime_folder();
  const QByteArray path = QFile::encodeName(QDir(folder).filePath(name + ".lock"));
  // O_CLOEXEC keeps the descriptor, and with it the flock, out of programs this process starts.
  fd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    state_ = State::failed;
    return;
  }
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
    state_ = State::acquired;
    return;
  }
  // EWOULDBLOCK means another process holds the lock, and the descriptor stays open; any other
  // error is a failure and closes it.
  state_ = errno == EWOULDBLOCK ? State::already_running : State::failed;
  if (state_ == State::failed) release();
}

SingleInstanceLock::~SingleInstanceLock() { release(); }

void SingleInstanceLock::release() {
  if (fd_ >= 0) ::close(fd_);
  // Resetting to -1 lets release run twice, as when the destructor follows an explicit release,
  // without closing the descriptor again.
  fd_ = -1;
}

}  // namespace vx::ui::platform
