#include "InstanceGuard.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

namespace {
const QByteArray kRaiseRequest = QByteArrayLiteral("raise\n");
} // namespace

InstanceGuard::InstanceGuard(const QString& runtimeDir, QObject* parent)
    : QObject(parent)
    , lockPath(QDir(runtimeDir).filePath(QStringLiteral("tessano.lock")))
    , serverPath(QDir(runtimeDir).filePath(QStringLiteral("tessano.sock")))
    , lock(lockPath)
{
    // A lock is never stale by age: only a dead owner (checked by its process id) frees it.
    lock.setStaleLockTime(0);
}

InstanceGuard::~InstanceGuard()
{
    if (server) {
        server->close();
        QLocalServer::removeServer(serverPath);
    }
}

bool InstanceGuard::acquire()
{
    if (server)
        return true;
    QDir().mkpath(QFileInfo(lockPath).absolutePath());
    if (!lock.tryLock(0))
        return false;
    server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so a socket file left behind belongs to a dead instance.
    QLocalServer::removeServer(serverPath);
    connect(server, &QLocalServer::newConnection, this, &InstanceGuard::onNewConnection);
    // Without the socket the station still runs; a later start then only gets its message.
    server->listen(serverPath);
    return true;
}

bool InstanceGuard::askRunningInstanceToRaise(int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(serverPath);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(kRaiseRequest);
    const bool sent = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return sent;
}

void InstanceGuard::onNewConnection()
{
    while (QLocalSocket* peer = server->nextPendingConnection()) {
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
            // Only the one short request is understood; anything else ends the connection.
            if (peer->bytesAvailable() < kRaiseRequest.size())
                return;
            const QByteArray request = peer->read(kRaiseRequest.size());
            peer->disconnectFromServer();
            if (request == kRaiseRequest)
                emit raiseRequested();
        });
    }
}
