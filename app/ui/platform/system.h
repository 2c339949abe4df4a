#pragma once
// Facts about the user's system: special folders, the locale as a language identifier, the
// temporary folder, and the single-instance lock.
#include <QString>

namespace vx::ui::platform {

// Language identifiers of the three string tables.
constexpr int kLangEnglish = 1033;
constexpr int kLangJapanese = 1041;
constexpr int kLangChinese = 2052;

QString desktop_folder();    // without a trailing separator
QString documents_folder();  // without a trailing separator

// The system locale as a language identifier: 1033, 1041 or 2052 for English, Japanese and
// Simplified Chinese; another identifier (or 0 when none is known) for any other language.
int system_language_id();
int language_id_of(const QString& locale_name);

// Removes the folder "etc" in the temporary directory with everything in it; errors are ignored.
void remove_temp_etc();

// TMPDIR of the session, as it was before the program gave itself a private temporary folder:
// programs it starts get it back, and folders shared by all starts of the program (the lock and
// the socket when there is no XDG_RUNTIME_DIR) are found under it.
struct SessionTempDir {
  bool known = false;  // set_session_temp_dir was called
  bool set = false;    // TMPDIR was set
  QString value;
};
void set_session_temp_dir(bool set, const QString& value);
SessionTempDir session_temp_dir();
// The folder of the single-instance lock and socket: $XDG_RUNTIME_DIR, else the session's
// temporary folder.
QString runtime_folder();

// A lock held for the life of the process: a locked file in the user's runtime directory.
// The lock ends with the process, also when it crashes.
class SingleInstanceLock {
 public:
  enum class State { acquired, already_running, failed };
  explicit SingleInstanceLock(const QString& name);
  ~SingleInstanceLock();
  SingleInstanceLock(const SingleInstanceLock&) = delete;
  SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;
  State state() const { return state_; }
  // Gives the lock up (the second instance releases its handle before it ends).
  void release();

 private:
  int fd_ = -1;
  State state_ = State::failed;
};

}  // namespace vx::ui::platform
