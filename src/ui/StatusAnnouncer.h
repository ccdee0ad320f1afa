#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>

class QWidget;

// Speaks the status line's texts through the screen reader, each once and at the next pause:
// a text waits until no newer one has come for a moment, and only the last of several quick
// ones is spoken. A region's settled place waits beside the status text: when one step sets
// both, they are spoken together ("已撤销：移动「曲库」，「曲库 library」x 0，…"). The voice is the
// platform's (an announcement request on macOS, a notification inside the status bar over AT-SPI
// elsewhere) unless a test gives its own.
class StatusAnnouncer : public QObject
{
    Q_OBJECT

public:
    using Voice = std::function<void(const QString &text)>;

    static constexpr std::chrono::milliseconds defaultPause{150};

    // Speaks on behalf of the given status line.
    explicit StatusAnnouncer(QWidget *statusLine, QObject *parent = nullptr);

    // Replaces the platform's voice.
    void setVoice(Voice voice);
    void setPause(std::chrono::milliseconds pause);

    // The text waits for the next pause; a newer text replaces it and restarts the wait.
    void announce(const QString &text);
    // A region's settled place: it waits as a status text does and follows the waiting status
    // text when it is spoken; a newer place replaces it.
    void announcePlace(const QString &text);
    // Speaks a waiting text now.
    void flush();
    bool isWaiting() const { return m_timer.isActive(); }
    // What the next pause speaks: the status text, then the place.
    QString waitingText() const;

    // The platform's voice: asks the screen reader to speak the text now.
    static void speakThroughPlatform(QWidget *statusLine, const QString &text);

private:
    QPointer<QWidget> m_statusLine;
    Voice m_voice;
    QTimer m_timer;
    QString m_waiting;
    QString m_waitingPlace;
};
