#include "app/ui/platform/instance_channel.h"

#include "app/ui/platform/system.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QUrl>
#include <memory>

namespace vx::ui::platform {
namespace {
// One request: a header line, one percent-encoded path per line, then an empty line.
constexpr char kHeader[] = "VELLUMEX-FILES 1";
constexpr char kConfirm[] = "OK\n";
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
  QLocalSocket socket;
  socket.connectToServer(socket_path(name));
  if (!socket.waitForConnected(timeout_ms)) return false;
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
