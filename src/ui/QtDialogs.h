#pragma once

#include "ui/Dialogs.h"

#include <QPointer>
#include <QWidget>

// Dialogs shown with Qt: window-modal on the main window while it is visible (a sheet on macOS),
// application-modal otherwise.
class QtDialogs final : public Dialogs
{
public:
    QtDialogs() = default;

    // The window that dialogs attach to; may be null or hidden.
    void setWindow(QWidget *window) override { m_window = window; }

    void alert(const QString &title, const QString &message) override;
    int ask(const QString &title, const QString &text, const QStringList &buttons,
            int defaultButton) override;
    std::optional<QString> openFile(const OpenPanel &panel) override;
    std::optional<QString> saveFile(const QString &title, const QString &suggestedName,
                                    const QString &type) override;
    std::optional<QString> chooseFolder(const QString &title, const QString &startDir) override;
    std::optional<QColor> chooseColor(const QString &title, const QColor &initial) override;
    void about(const QString &title, const QString &text) override;

private:
    // The visible main window, or null.
    QWidget *anchor() const;

    QPointer<QWidget> m_window;
};
