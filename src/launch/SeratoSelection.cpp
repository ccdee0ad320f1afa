#include "SeratoSelection.h"

#include "launch/LaunchTexts.h"

#include <algorithm>

void SeratoSelection::refresh(QList<SeratoApp> apps)
{
    const int previous = m_index;
    m_apps = std::move(apps);
    m_index = m_apps.isEmpty() ? -1 : std::min(int(m_apps.size()) - 1, std::max(previous, 0));
}

void SeratoSelection::select(int index)
{
    if (index >= 0 && index < m_apps.size()) {
        m_index = index;
    }
}

std::optional<SeratoApp> SeratoSelection::selectedSeratoApp() const
{
    if (m_index >= 0 && m_index < m_apps.size()) {
        return m_apps.at(m_index);
    }
    if (!m_apps.isEmpty()) {
        return m_apps.first();
    }
    return std::nullopt;
}

QStringList SeratoSelection::itemTitles() const
{
    if (m_apps.isEmpty()) {
        return {LaunchTexts::noSeratoItem};
    }
    QStringList titles;
    for (const SeratoApp &app : m_apps) {
        titles.append(app.name());
    }
    return titles;
}
