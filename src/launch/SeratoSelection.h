#pragma once

#include "launch/SeratoApp.h"

#include <QList>
#include <QStringList>

#include <optional>

// The found bundles and the one picked in the pop-up. A rescan keeps the picked index, clamped
// into the new list.
class SeratoSelection
{
public:
    // Replaces the list. The selection becomes min(count - 1, max(previous index, 0)), or none
    // when the list is empty.
    void refresh(QList<SeratoApp> apps);

    const QList<SeratoApp> &apps() const { return m_apps; }
    bool isEmpty() const { return m_apps.isEmpty(); }

    // The picked index, -1 when the list is empty.
    int selectedIndex() const { return m_index; }
    // Picks an index (what the pop-up reports); an index outside the list is ignored.
    void select(int index);

    // The picked bundle; the first one when nothing is picked; nothing for an empty list.
    std::optional<SeratoApp> selectedSeratoApp() const;

    // The pop-up's item titles: the bundle names without ".app", or the single disabled item
    // "未找到 Serato" for an empty list.
    QStringList itemTitles() const;
    bool popupEnabled() const { return !m_apps.isEmpty(); }

private:
    QList<SeratoApp> m_apps;
    int m_index = -1;
};
