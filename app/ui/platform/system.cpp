#include "app/ui/platform/system.h"

#include <fcntl.h>
#include <sys/file.h>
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
    if (!value.isEmpty()) return value == "C" || value == "POSIX" ? 0 : language_id_of(value.section('.', 0, 0));
  }
  return language_id_of(QLocale::system().name());
}

void remove_temp_etc() {
  QDir etc(QDir(QDir::tempPath()).filePath("etc"));
  if (etc.exists()) etc.removeRecursively();
}

SingleInstanceLock::SingleInstanceLock(const QString& name) {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  const QByteArray path = QFile::encodeName(QDir(folder).filePath(name + ".lock"));
  fd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    state_ = State::failed;
    return;
  }
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
    state_ = State::acquired;
    return;
  }
  state_ = errno == EWOULDBLOCK ? State::already_running : State::failed;
  if (state_ == State::failed) release();
}

SingleInstanceLock::~SingleInstanceLock() { release(); }

void SingleInstanceLock::release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace vx::ui::platform
