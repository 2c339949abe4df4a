#include "app/ui/platform/instance_channel.h"

#include "app/ui/platform/system.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <memory>

namespace vx::ui::platform {
namespace {
// One request: a header line, one percent-encoded path per line, then an empty line.
constexpr char kHeader[] = "VELLUMEX-FILES 1";
constexpr char kConfirm[] = "OK\n";
constexpr int kRetryMs = 50;  // between attempts to reach an instance that is starting
}  // namespace

InstanceChannel::InstanceChannel(const QString& name, QObject* parent) : QObject(parent), name_(name) {}

InstanceChannel::~InstanceChannel() {
  if (server_) server_->close();
}

QString InstanceChannel::socket_path(const QString& name) {
  return QDir(runtime_folder()).filePath(name + ".socket");
}

bool InstanceChannel::listen() {
  // The caller holds the single-instance lock: a socket file that exists is a left-over.
  const QString path = socket_path(name_);
  QLocalServer::removeServer(path);
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(path)) return false;
  connect(server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      auto buffer = std::make_shared<QByteArray>();
      connect(socket, &QLocalSocket::readyRead, socket, [this, socket, buffer] {
        *buffer += socket->readAll();
        if (buffer->size() > (1 << 20)) {  // nobody sends that much: not one of ours
          socket->abort();
          return;
        }
        if (!buffer->endsWith("\n\n")) return;
        const QList<QByteArray> lines = buffer->split('\n');
        if (lines.isEmpty() || lines.first() != kHeader) {
          socket->abort();
          return;
        }
        QStringList paths;
        for (qsizetype i = 1; i < lines.size(); ++i)
          if (!lines[i].isEmpty()) paths << QUrl::fromPercentEncoding(lines[i]);
        socket->write(kConfirm);
        socket->flush();
        socket->disconnectFromServer();
        emit received(paths);
      });
    }
  });
  return true;
}

bool InstanceChannel::send(const QString& name, const QStringList& paths, int timeout_ms) {
  // The running instance takes its lock at once but listens only once its window is up: a start
  // that comes in between keeps trying until the time is up.
  QElapsedTimer waited;
  waited.start();
  QLocalSocket socket;
  for (;;) {
    socket.connectToServer(socket_path(name));
    if (socket.waitForConnected(timeout_ms)) break;
    const bool not_yet = socket.error() == QLocalSocket::ServerNotFoundError ||
                         socket.error() == QLocalSocket::ConnectionRefusedError;
    if (!not_yet || waited.elapsed() + kRetryMs >= timeout_ms) return false;
    QThread::msleep(kRetryMs);
  }
  QByteArray request = QByteArray(kHeader) + "\n";
  for (const QString& path : paths) request += QUrl::toPercentEncoding(path) + "\n";
  request += "\n";
  socket.write(request);
  if (!socket.waitForBytesWritten(timeout_ms)) return false;
  QByteArray reply;
  while (!reply.contains('\n')) {
    if (!socket.waitForReadyRead(timeout_ms)) return false;
    reply += socket.readAll();
  }
  return reply == kConfirm;
}

}  // namespace vx::ui::platform
