// The controller's undo and redo: the menu commands, their enabled state, and the ends of the
// continuous edits that the controls report.

#include "ui/StudioController.h"

#include "ui/DoubleSlider.h"
#include "ui/MainWindow.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTextEdit>
#include <QUndoStack>

namespace {

// A widget whose own undo and redo act on the text it edits.
bool isTextField(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) ||
           qobject_cast<const QAbstractSpinBox *>(widget) ||
           qobject_cast<const QTextEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget);
}

} // namespace

bool StudioController::historyEditAction(const QByteArray &slot)
{
    const bool isUndo = slot == "undo";
    if (!isUndo && slot != "redo") {
        return false;
    }
    QWidget *focus = QApplication::focusWidget();
    if (isTextField(focus)) {
        // A spin box has no undo of its own: its text is in the line edit inside.
        if (qobject_cast<QAbstractSpinBox *>(focus)) {
            if (auto *line = focus->findChild<QLineEdit *>()) {
                isUndo ? line->undo() : line->redo();
            }
            return true;
        }
        return false;
    }
    isUndo ? undo() : redo();
    return true;
}

void StudioController::undo()
{
    const QList<SkinRegion> before = m_design.regions().list();
    show(m_design.undo());
    refreshStatusBar();
    speakMovedPlace(before);
}

void StudioController::redo()
{
    const QList<SkinRegion> before = m_design.regions().list();
    show(m_design.redo());
    refreshStatusBar();
    speakMovedPlace(before);
}

void StudioController::attachHistoryActions(QAction *undo, QAction *redo)
{
    m_undoAction = undo;
    m_redoAction = redo;
    const QUndoStack *stack = &m_design.history().stack();
    connect(stack, &QUndoStack::canUndoChanged, this, &StudioController::updateHistoryActions);
    connect(stack, &QUndoStack::canRedoChanged, this, &StudioController::updateHistoryActions);
    connect(qApp, &QApplication::focusChanged, this, &StudioController::updateHistoryActions);
    updateHistoryActions();
}

void StudioController::updateHistoryActions()
{
    const bool textFocused = isTextField(QApplication::focusWidget());
    if (m_undoAction) {
        m_undoAction->setEnabled(textFocused || m_design.canUndo());
    }
    if (m_redoAction) {
        m_redoAction->setEnabled(textFocused || m_design.canRedo());
    }
}

void StudioController::connectHistory()
{
    // A slider's drag with the mouse is one step, ended by the release; each keyboard or wheel
    // move is a step of its own. These run after the sliders' own handlers.
    for (DoubleSlider *slider : m_window->findChildren<DoubleSlider *>()) {
        QSlider *steps = slider->slider();
        connect(steps, &QSlider::sliderReleased, this, [this] { m_design.finishContinuousEdit(); });
        connect(slider, &DoubleSlider::valueChanged, this, [this, steps] {
            if (!steps->isSliderDown()) {
                m_design.finishContinuousEdit();
            }
        });
    }
    // The field's own undo and redo (its keys or the menu) change its text without an edit
    // signal: the design takes the text all the same.
    QLineEdit *nameField = m_window->controls().skinNameField;
    connect(nameField, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!m_syncing && text != m_design.skinName()) {
            skinNameEdited(text);
        }
    });
    // Typing in a field is one step until its editing ends.
    for (QLineEdit *field : m_window->findChildren<QLineEdit *>()) {
        connect(field, &QLineEdit::editingFinished, this,
                [this] { m_design.finishContinuousEdit(); });
    }
}
