/*
 * Keeps a status text and a place text in two slots under one single-shot timer. Each accepted
 * text restarts the wait; flush joins what is waiting and passes it to the set voice, or else to
 * the platform's.
 */
#include "ui/StatusAnnouncer.h"

#include <QWidget>

StatusAnnouncer::StatusAnnouncer(QWidget *statusLine, QObject *parent)
    : QObject(parent)
    , m_statusLine(statusLine)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(defaultPause);
    connect(&m_timer, &QTimer::timeout, this, &StatusAnnouncer::flush);
}

void StatusAnnouncer::setVoice(Voice voice)
{
    m_voice = std::move(voice);
}

void StatusAnnouncer::setPause(std::chrono::milliseconds pause)
{
    m_timer.setInterval(pause);
}

void StatusAnnouncer::announce(const QString &text)
{
    // An empty text neither drops the waiting one nor restarts the wait.
    if (text.isEmpty()) {
        return;
    }
    m_waiting = text;
    m_timer.start();
}

void StatusAnnouncer::announcePlace(const QString &text)
{
    if (text.isEmpty()) {
        return;
    }
    m_waitingPlace = text;
    m_timer.start();
}

QString StatusAnnouncer::waitingText() const
{
    if (m_waiting.isEmpty() || m_waitingPlace.isEmpty()) {
        return m_waiting + m_waitingPlace;
    }
    return m_waiting + QStringLiteral("，") + m_waitingPlace;
}

void StatusAnnouncer::flush()
{
    m_timer.stop();
    const QString text = waitingText();
    // Both slots are emptied before the voice runs, so a text announced from inside the voice is
    // kept for the next pause.
    m_waiting.clear();
    m_waitingPlace.clear();
    if (text.isEmpty()) {
        return;
    }
    if (m_voice) {
        m_voice(text);
    } else if (m_statusLine) {
        speakThroughPlatform(m_statusLine, text);
    }
}
