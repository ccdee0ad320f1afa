// The controller's side of crash recovery: the offer at start and the writer afterwards.

#include "ui/StudioController.h"

#include "ui/Dialogs.h"

#include "studio/RecoveryOffer.h"
#include "studio/SlotWorkflow.h"

#include <QDateTime>

void StudioController::recoverUnsavedEdits(bool launchSlotFollows)
{
    if (m_recoveryWriter) {
        return;
    }
    const RecoveryOffer::Outcome outcome = RecoveryOffer::run(
        m_design,
        [this](const Question &question) {
            return m_dialogs.ask(question.title, question.text, question.buttons,
                                 question.defaultButton);
        },
        QDateTime::currentDateTime());

    SlotResult shown;
    shown.studio = outcome.result;
    // A recovered slot's card shows the name and regions of its new project.
    shown.refreshCards = true;
    shown.refreshStatusBar = true;
    show(shown);

    // The launch slot is loaded without saving the one it replaces.
    if (outcome.currentRecovered && launchSlotFollows) {
        if (const StudioResult saved = m_design.saveCurrentSlot(false); saved.alert) {
            alert(saved.alert->title, saved.alert->message);
        }
    }
    m_recoveryWriter = std::make_unique<RecoveryWriter>(m_design);
}
