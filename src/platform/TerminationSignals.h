#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the event loop, so that a logout, a kill
// or Ctrl+C ends the program the way its own quit command does instead of dropping unsaved work.
//
// The handler only writes the signal's number into one end of a socket pair; a socket notifier
// on the other end reads it on the event loop and emits received. While an object exists its
// handlers stay installed; the destructor puts the earlier handlers back. Only one object may
// exist at a time: the write end of the pair is the one process-wide value the handler needs.
// On a system without POSIX signals nothing is installed.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

    // False when the handlers could not be installed (another object has them, or the socket
    // pair could not be made); the signals then keep their earlier handling.
    bool isInstalled() const { return m_installed; }

    // Holds received back while false (the signals wait); true again delivers what waited.
    void setEnabled(bool enabled);

signals:
    // One of the three signals arrived (its number), delivered on the event loop.
    void received(int signalNumber);

private:
    void readPending();

    struct PreviousHandlers;

    std::unique_ptr<PreviousHandlers> m_previous;
    bool m_installed = false;
    int m_readEnd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
