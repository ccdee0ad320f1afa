#pragma once

#include "studio/Pickers.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// Every modal interaction of the editor goes through this interface: the application uses the
// Qt implementation, tests install a scripted one and check what was asked.
class Dialogs
{
public:
    virtual ~Dialogs() = default;

    // A warning with one button "好".
    virtual void alert(const QString &title, const QString &message) = 0;
    // A warning-style question; returns the index of the button pressed, or -1 when the dialog
    // was dismissed otherwise. Return presses the button at defaultButton, Escape the last
    // button (the cancel answer).
    virtual int ask(const QString &title, const QString &text, const QStringList &buttons,
                    int defaultButton) = 0;
    // One file or folder as the panel allows; nothing when cancelled.
    virtual std::optional<QString> openFile(const OpenPanel &panel) = 0;
    // A place to save a file of the given extension; nothing when cancelled.
    virtual std::optional<QString> saveFile(const QString &title, const QString &suggestedName,
                                            const QString &type) = 0;
    // One folder, new folders allowed; nothing when cancelled.
    virtual std::optional<QString> chooseFolder(const QString &title, const QString &startDir) = 0;
    // A colour, starting at initial; nothing when cancelled.
    virtual std::optional<QColor> chooseColor(const QString &title, const QColor &initial) = 0;
    // The program's about panel.
    virtual void about(const QString &title, const QString &text) = 0;

    // The main window that dialogs attach to (as sheets while it is visible); may be null.
    virtual void setWindow(QWidget *) {}
};
