#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;

// The line between the windowed Vellacor that holds the instance lock and a second one started
// for the same home folder: the second hands over the file it was asked to open and ends, and
// the running one opens it.
//
// The channel is a local socket named after the lock's folder, so instances of two homes never
// reach each other, and only the same user may connect. A message is one absolute path in UTF-8
// ended by a newline; the running instance answers an accepted path with a short
// acknowledgement and ignores anything else.
class InstanceChannel : public QObject
{
    Q_OBJECT

public:
    // The longest message read, newline included; a longer one is dropped.
    static constexpr qsizetype maxMessageSize = 4096;
    // How long a connection may take to deliver its message.
    static constexpr int receiveTimeoutMs = 5000;

    // lockPath is the instance lock's file; its folder names the channel.
    explicit InstanceChannel(const QString &lockPath, QObject *parent = nullptr);
    ~InstanceChannel() override;

    InstanceChannel(const InstanceChannel &) = delete;
    InstanceChannel &operator=(const InstanceChannel &) = delete;

    // Starts listening. Call it only while holding the lock: a name left behind by an instance
    // that was killed is removed first. False when the name cannot be taken.
    bool listen();
    bool isListening() const;

    // The second instance's side: connects (retrying while the running one may not listen
    // yet), sends path and waits for the acknowledgement. True only when the running instance
    // accepted the path within timeoutMs.
    static bool handOver(const QString &lockPath, const QString &path, int timeoutMs = 2000);

    // The channel's name for a lock file: derived from its folder's absolute (canonical when it
    // exists) path.
    static QString serverName(const QString &lockPath);

    // The path a received line (without its newline) carries: valid UTF-8 without control
    // characters, absolute, naming an existing file. Nothing otherwise.
    static std::optional<QString> acceptedPath(const QByteArray &line);

signals:
    // A path another instance handed over, on the thread the channel lives in.
    void fileHandedOver(const QString &path);

private:
    void accept();
    void receive(QLocalSocket *socket, QByteArray &buffer);

    QString m_name;
    std::unique_ptr<QLocalServer> m_server;
};
