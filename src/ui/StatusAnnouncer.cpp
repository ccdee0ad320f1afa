#include "ui/StatusAnnouncer.h"

#include <QWidget>

#include <utility>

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
    if (text.isEmpty()) {
        return;
    }
    m_waiting = text;
    m_timer.start();
}

void StatusAnnouncer::flush()
{
    m_timer.stop();
    if (m_waiting.isEmpty()) {
        return;
    }
    const QString text = std::exchange(m_waiting, QString());
    if (m_voice) {
        m_voice(text);
    } else if (m_statusLine) {
        speakThroughPlatform(m_statusLine, text);
    }
}
