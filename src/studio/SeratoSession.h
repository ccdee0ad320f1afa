#pragma once

#include "studio/Pickers.h"
#include "studio/StudioResult.h"

#include "launch/EngineChoice.h"
#include "launch/LaunchEnvironment.h"
#include "launch/SeratoLauncher.h"
#include "launch/SeratoSelection.h"

#include <QList>
#include <QString>

#include <optional>

class StudioDesign;

// One entry of the top bar's Serato pop-up.
struct SeratoPopupItem
{
    QString title;
    // The bundle the entry stands for; nothing for the "未找到 Serato" entry.
    std::optional<QString> bundlePath;

    bool operator==(const SeratoPopupItem &) const = default;
};

// What the Serato pop-up shows after a scan.
struct SeratoPopup
{
    QList<SeratoPopupItem> items;
    bool enabled = false;
    int currentIndex = 0;

    bool operator==(const SeratoPopup &) const = default;
};

// The top bar's Serato side: the bundles found and the one picked in the pop-up, the engine
// indicator, and every start and stop of Serato (launch, restore, the untouched restart after
// "取消自定义（用默认皮肤）"). The window shows what comes back; the waiting for Serato to stop
// happens here, synchronously.
class SeratoSession
{
public:
    explicit SeratoSession(LaunchEnvironment environment = LaunchEnvironment::systemDefault());

    const SeratoSelection &selection() const { return m_selection; }
    const EngineChoice::EngineState &engineState() const { return m_engineState; }
    // The launch button: an engine and a bundle are there, and no export is running.
    bool launchEnabled(bool exportRunning) const;

    // The index the pop-up reports as picked; an index outside the list is ignored.
    void select(int index);
    // Scans the Applications folder again, keeping the pop-up's picked index (shownIndex, when
    // the pop-up exists) clamped into the new list, then reads the engine state again.
    SeratoPopup refreshSeratoList(std::optional<int> shownIndex = std::nullopt);
    // Reads the engine path again (AppPaths::dylib()).
    void refreshEngineState();

    // "启动 Serato" with the design's skin name: refused with a status while an export runs
    // (Serato never starts on a skin still being written), else the launcher's checks, the stop
    // and the start.
    StudioResult launchSerato(const StudioDesign &design, bool exportRunning) const;
    // "恢复原版": the picked bundle restarted untouched.
    StudioResult restoreSerato() const;
    // The untouched restart that follows "取消自定义（用默认皮肤）".
    StudioResult cancelCustomSkinRestart() const;

    // The panel of "引擎…".
    static OpenPanel enginePanel();
    // The path chosen in that panel: an engine found there is stored and the engine state read
    // again; else the alert "不是有效路径" and nothing changes.
    StudioResult chooseEngine(const QString &chosenPath);

private:
    SeratoLauncher m_launcher;
    SeratoSelection m_selection;
    EngineChoice::EngineState m_engineState;
};
