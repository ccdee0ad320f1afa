/*
 * Connects the top bar's controls to the Serato launcher. Two cached values drive it: the
 * selection, filled by scanning the applications folder, and the engine state, which also depends
 * on whether that selection is empty. A rescan therefore updates the selection first and the
 * engine state last. Launch, restore and restart act on the selected bundle and turn the
 * launcher's outcome into an alert or a status.
 */
#include "studio/SeratoSession.h"

#include "studio/ExportFlow.h"
#include "studio/StudioDesign.h"

#include "launch/LaunchRequest.h"
#include "launch/SeratoScanner.h"
#include "platform/AppPaths.h"

namespace {

// A launcher outcome as the window shows it: its alert, or else its status.
StudioResult shown(const LaunchOutcome &outcome)
{
    // The alert wins: when it is present, the status text is dropped.
    if (outcome.alert) {
        return StudioResult::withAlert(*outcome.alert);
    }
    return StudioResult::withStatus(outcome.status);
}

} // namespace

SeratoSession::SeratoSession(LaunchEnvironment environment)
    : m_launcher(std::move(environment))
{}

bool SeratoSession::launchEnabled(bool exportRunning) const
{
    return m_engineState.launchEnabled && !exportRunning;
}

void SeratoSession::select(int index)
{
    m_selection.select(index);
}

SeratoPopup SeratoSession::refreshSeratoList(std::optional<int> shownIndex)
{
    // The index refers to the old list, so it is selected before refresh() brings in the new one;
    // afterwards it could stand for a different bundle.
    if (shownIndex) {
        m_selection.select(*shownIndex);
    }
    m_selection.refresh(SeratoScanner::scan(m_launcher.environment().applicationsDir));
    SeratoPopup popup;
    const QStringList titles = m_selection.itemTitles();
    for (int i = 0; i < titles.size(); ++i) {
        SeratoPopupItem item{titles.at(i), std::nullopt};
        // With no bundle found, the placeholder title has no app behind it: i = 0 fails the test 0
        // < 0 and the entry keeps no path.
        if (i < m_selection.apps().size()) {
            item.bundlePath = m_selection.apps().at(i).path;
        }
        popup.items.append(item);
    }
    popup.enabled = m_selection.popupEnabled();
    // A negative index, such as -1, becomes 0, the first entry.
    popup.currentIndex = std::max(m_selection.selectedIndex(), 0);
    refreshEngineState();
    return popup;
}

void SeratoSession::refreshEngineState()
{
    m_engineState = EngineChoice::refreshEngineState(AppPaths::dylib(), !m_selection.isEmpty());
}

StudioResult SeratoSession::launchSerato(const StudioDesign &design, bool exportRunning) const
{
    if (exportRunning) {
        return StudioResult::withStatus(ExportFlow::busyStatus());
    }
    const LaunchRequest request =
        LaunchRequest::current(m_selection.selectedSeratoApp(), design.skinName());
    return shown(m_launcher.launchSerato(request));
}

StudioResult SeratoSession::restoreSerato() const
{
    return shown(m_launcher.restoreSerato(m_selection.selectedSeratoApp()));
}

StudioResult SeratoSession::cancelCustomSkinRestart() const
{
    return shown(m_launcher.cancelCustomSkinRestart(m_selection.selectedSeratoApp()));
}

OpenPanel SeratoSession::enginePanel()
{
    const EngineChoice::PanelRequest request = EngineChoice::panelRequest();
    OpenPanel panel;
    panel.title = request.title;
    panel.prompt = request.prompt;
    panel.allowFiles = request.allowFiles;
    panel.allowFolders = request.allowFolders;
    panel.startDir = request.startDir;
    return panel;
}

StudioResult SeratoSession::chooseEngine(const QString &chosenPath)
{
    const EngineChoice::Outcome outcome = EngineChoice::chooseEngine(chosenPath);
    // A refusal leaves the cached engine state as it was; after a success it is read again, or
    // launchEnabled() would go on answering from the old one.
    if (outcome.alert) {
        return StudioResult::withAlert(*outcome.alert);
    }
    refreshEngineState();
    return StudioResult::withStatus(outcome.status);
}
