/*
 * Decides which process runs the application for a state folder and lets later launches call it
 * forward. claim() prepares the folder, then tries a lock file in it: the winner listens on a
 * local socket, and the others send it a short text. In the winner, onConnection() collects that
 * text per connection and emits showRequested(). The lock alone decides who is first; the socket
 * only carries the request.
 */
#include "App/SingleInstance.h"

#include "Files/StateFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace kbl::shell {

namespace {

constexpr QByteArrayView showCommand = "show\n";
constexpr int connectTries = 20;
constexpr int connectWaitMs = 250;

} // namespace

SingleInstance::SingleInstance(const QString &stateFolder, QObject *parent)
    : QObject(parent), m_stateFolder(stateFolder)
{
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName(const QString &stateFolder)
{
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    // A relative and an absolute spelling of one folder hash alike, and 16 hex digits keep the
    // socket path short however deep the folder lies.
    const QByteArray hash = QCryptographicHash::hash(QDir(stateFolder).absolutePath().toUtf8(), QCryptographicHash::Sha256);
    return runtime + QStringLiteral("/kobalin-") + QString::fromLatin1(hash.toHex().left(16)) + QStringLiteral(".socket");
}

SingleInstance::Claim SingleInstance::claim()
{
    if (const auto problem = files::prepareStateFolder(m_stateFolder)) {
        m_refusal = *problem;
        return Claim::Refused;
    }
    m_lock = std::make_unique<QLockFile>(m_stateFolder + QStringLiteral("/kobalin.lock"));
    m_lock->setStaleLockTime(0); // held for the whole run: only a dead holder makes it stale
    const QString name = serverName(m_stateFolder);
    if (m_lock->tryLock(0)) {
        // Done only with the lock held, so a running first instance does not lose its socket.
        QLocalServer::removeServer(name); // left by a run that crashed
        m_server.setSocketOptions(QLocalServer::UserAccessOption);
        m_server.listen(name);
        return Claim::First;
    }
    // The first one may be between taking the lock and listening.
    for (int attempt = 0; attempt < connectTries; ++attempt) {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (socket.waitForConnected(connectWaitMs)) {
            socket.write(showCommand.data(), showCommand.size());
            const bool sent = socket.waitForBytesWritten(connectWaitMs * 4);
            socket.disconnectFromServer();
            if (sent)
                return Claim::AskedFirst;
        }
        // With nobody listening, the 20 pauses alone give the first instance 5 s to begin.
        QThread::msleep(connectWaitMs);
    }
    return Claim::Unreachable;
}

void SingleInstance::onConnection()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        const auto read = [this, socket] {
            // The text may arrive in pieces, such as "sh" then "ow", so the search covers
            // everything received so far.
            m_received[socket] += socket->readAll();
            if (m_received[socket].contains("show")) {
                m_received.remove(socket);
                socket->disconnectFromServer();
                Q_EMIT showRequested();
            }
        };
        connect(socket, &QLocalSocket::readyRead, this, read);
        connect(socket, &QObject::destroyed, this, [this, socket] { m_received.remove(socket); });
        // Bytes that arrived before readyRead was connected would otherwise wait for a further
        // signal.
        if (socket->bytesAvailable() > 0)
            read();
    }
}

} // namespace kbl::shell
