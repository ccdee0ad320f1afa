/*
 * Lets a second process pass one file path to the process already listening, over a local socket
 * whose name both sides derive from the lock's folder. The listening side is driven by the event
 * loop: each new connection gets its own buffer, bytes collect there until a newline, and a path
 * that passes the checks is acknowledged and then announced by signal. The sending side is one
 * blocking call that spends a single time budget on connecting, writing and waiting for the
 * answer.
 */
#include "InstanceChannel.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>

namespace {

const QByteArray acknowledgement = QByteArrayLiteral("ok\n");

// The pause between two connection attempts while the running instance may not listen yet.
constexpr int retryPauseMs = 50;

} // namespace

InstanceChannel::InstanceChannel(const QString &lockPath, QObject *parent)
    : QObject(parent)
    , m_name(serverName(lockPath))
{}

InstanceChannel::~InstanceChannel() = default;

QString InstanceChannel::serverName(const QString &lockPath)
{
    const QFileInfo folder(QFileInfo(lockPath).absolutePath());
    const QString canonical = folder.canonicalFilePath();
    // canonicalFilePath is empty for a folder that does not exist, so the absolute path stands in.
    // Resolving links first gives two routes to one folder the same name.
    const QString key = canonical.isEmpty() ? folder.absoluteFilePath() : canonical;
    // A hash keeps the socket's path short whatever the home folder is called.
    const QByteArray hash =
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    return QStringLiteral("vellacor-") + QString::fromLatin1(hash);
}

bool InstanceChannel::listen()
{
    if (m_server && m_server->isListening()) {
        return true;
    }
    m_server = std::make_unique<QLocalServer>();
    // The option takes effect only when it is set before listen.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server.get(), &QLocalServer::newConnection, this, &InstanceChannel::accept);
    // Only the lock holder gets here, so a name that exists was left by a killed instance.
    QLocalServer::removeServer(m_name);
    if (!m_server->listen(m_name)) {
        m_server.reset();
        return false;
    }
    return true;
}

bool InstanceChannel::isListening() const
{
    return m_server && m_server->isListening();
}

void InstanceChannel::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        // The socket belongs to the server until it is deleted here.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this,
                [this, socket, buffer] { receive(socket, *buffer); });
        // A connection that says nothing useful in time is dropped.
        QTimer::singleShot(receiveTimeoutMs, socket, [socket] { socket->abort(); });
        // Bytes may have come in before readyRead was connected, and no new signal would announce
        // them.
        if (socket->bytesAvailable() > 0) {
            receive(socket, *buffer);
        }
    }
}

void InstanceChannel::receive(QLocalSocket *socket, QByteArray &buffer)
{
    // Once a connection was answered or aborted, later bytes are ignored, so it hands over at most
    // one path.
    if (socket->state() != QLocalSocket::ConnectedState) {
        return;
    }
    // The buffer never grows past maxMessageSize: 4096 bytes without a newline end the connection,
    // while 4095 bytes and a newline still fit.
    buffer += socket->read(maxMessageSize - buffer.size());
    const qsizetype end = buffer.indexOf('\n');
    if (end < 0) {
        if (buffer.size() >= maxMessageSize) {
            socket->abort();
        }
        return;
    }
    const std::optional<QString> path = acceptedPath(buffer.left(end));
    buffer.clear();
    if (!path) {
        socket->abort();
        return;
    }
    // The answer goes out before the signal, so slots that take long to open the file do not use
    // up the sender's time.
    socket->write(acknowledgement);
    socket->flush();
    socket->disconnectFromServer();
    emit fileHandedOver(*path);
}

std::optional<QString> InstanceChannel::acceptedPath(const QByteArray &line)
{
    if (line.isEmpty() || line.size() >= maxMessageSize) {
        return std::nullopt;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString path = decoder.decode(line);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    for (const QChar c : path) {
        if (c.category() == QChar::Other_Control) {
            return std::nullopt;
        }
    }
    // A relative path would be resolved against this process's working directory, not the
    // sender's.
    if (!QDir::isAbsolutePath(path) || !QFileInfo(path).isFile()) {
        return std::nullopt;
    }
    return QDir::cleanPath(path);
}

bool InstanceChannel::handOver(const QString &lockPath, const QString &path, int timeoutMs)
{
    const QByteArray message = path.toUtf8() + '\n';
    if (message.size() > maxMessageSize) {
        return false;
    }
    const QString name = serverName(lockPath);
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    // The running instance may hold the lock a moment before it listens.
    for (;;) {
        socket.connectToServer(name);
        // Qt's waits take -1 as no limit, so the remaining time is clamped to 0 or more.
        if (socket.waitForConnected(int(qMax<qint64>(deadline.remainingTime(), 0)))) {
            break;
        }
        if (deadline.hasExpired()) {
            return false;
        }
        QThread::msleep(retryPauseMs);
        if (deadline.hasExpired()) {
            return false;
        }
    }
    socket.write(message);
    if (!socket.waitForBytesWritten(int(qMax<qint64>(deadline.remainingTime(), 0)))) {
        return false;
    }
    QByteArray answer;
    // The answer may come in pieces, so each read asks only for the bytes still lacking.
    while (answer.size() < acknowledgement.size() && !deadline.hasExpired()) {
        if (socket.bytesAvailable() == 0 &&
            !socket.waitForReadyRead(int(qMax<qint64>(deadline.remainingTime(), 0)))) {
            break;
        }
        answer += socket.read(acknowledgement.size() - answer.size());
    }
    // Whatever was read still counts when the running instance closed right after its answer.
    answer += socket.read(acknowledgement.size() - answer.size());
    socket.abort();
    return answer == acknowledgement;
}
