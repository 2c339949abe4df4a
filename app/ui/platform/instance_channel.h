#pragma once
// The running window's mailbox for later starts of the program: a local socket beside the
// single-instance lock. A second start hands it the files of its command line (or only asks the
// window to come to the front) instead of merely refusing to start.
#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

namespace vx::ui::platform {

class InstanceChannel : public QObject {
  Q_OBJECT
 public:
  // `name`: the lock name; the socket is "<name>.socket" in the user's runtime folder.
  explicit InstanceChannel(const QString& name, QObject* parent = nullptr);
  ~InstanceChannel() override;

  // First instance: takes the socket (one left by a process that is gone is replaced). False when
  // it cannot listen.
  bool listen();
  // Later instance: sends the paths (none: come to the front) to the running instance; true when it
  // confirmed them.
  static bool send(const QString& name, const QStringList& paths, int timeout_ms = 5000);
  // The socket's path for a lock name.
  static QString socket_path(const QString& name);

 signals:
  // Paths received from a later start (possibly none); emitted on the UI thread.
  void received(const QStringList& paths);

 private:
  QString name_;
  QLocalServer* server_ = nullptr;
};

}  // namespace vx::ui::platform
