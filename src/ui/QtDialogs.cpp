#include "ui/QtDialogs.h"

#include "ui/views/CanvasView.h"

#include "studio/Pickers.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWindow>

namespace {

// Gives the keyboard back to the control that had it (or to the canvas) once a dialog closes.
// Where nothing brings the window back to the front by itself (no window manager), it asks for
// it. Qt's file dialog can also close while its path completer is still open: the window is then
// told it has the keyboard again while the completer holds the input, Qt ignores that, and no
// control has the focus until the window is clicked.
class FocusReturn
{
public:
    explicit FocusReturn(QWidget *window)
        : m_window(window)
        , m_focus(QApplication::focusWidget())
    {}

    FocusReturn(const FocusReturn &) = delete;
    FocusReturn &operator=(const FocusReturn &) = delete;

    ~FocusReturn()
    {
        if (!m_window || !m_window->isVisible()) {
            return;
        }
        QWidget *target = usable(m_focus) ? m_focus.data() : nullptr;
        if (!target) {
            target = usable(m_window->focusWidget()) ? m_window->focusWidget()
                                                     : m_window->findChild<CanvasView *>();
        }
        if (target && target->focusPolicy() != Qt::NoFocus && m_window->focusWidget() != target) {
            // As when the window comes back to the front: the control looks as it did before.
            target->setFocus(Qt::ActiveWindowFocusReason);
        }
        if (QApplication::activeWindow()) {
            return; // this window again, or another one of ours the user went to
        }
        if (QGuiApplication::focusWindow() == m_window->windowHandle()) {
#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
            QApplication::setActiveWindow(m_window);
#else
            m_window->activateWindow();
#endif
        } else {
            m_window->activateWindow();
        }
    }

private:
    bool usable(const QWidget *widget) const
    {
        return widget && widget->window() == m_window && widget->isVisible() && widget->isEnabled();
    }

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_focus;
};

} // namespace

QWidget *QtDialogs::anchor() const
{
    return m_window && m_window->isVisible() ? m_window.data() : nullptr;
}

void QtDialogs::alert(const QString &title, const QString &message)
{
    const FocusReturn focusReturn(anchor());
    QMessageBox box(QMessageBox::Warning, title, title, QMessageBox::NoButton, anchor());
    box.setInformativeText(message);
    box.addButton(QStringLiteral("好"), QMessageBox::AcceptRole);
    box.setWindowModality(anchor() ? Qt::WindowModal : Qt::ApplicationModal);
    box.exec();
}

int QtDialogs::ask(const QString &title, const QString &text, const QStringList &buttons,
                   int defaultButton)
{
    const FocusReturn focusReturn(anchor());
    QMessageBox box(QMessageBox::Warning, title, title, QMessageBox::NoButton, anchor());
    box.setInformativeText(text);
    QList<QAbstractButton *> added;
    for (const QString &label : buttons) {
        added.append(box.addButton(label, added.isEmpty() ? QMessageBox::AcceptRole
                                                          : QMessageBox::RejectRole));
    }
    if (!added.isEmpty()) {
        const int index = defaultButton >= 0 && defaultButton < added.size() ? defaultButton : 0;
        box.setDefaultButton(static_cast<QPushButton *>(added.at(index)));
        box.setEscapeButton(added.last());
    }
    box.setWindowModality(anchor() ? Qt::WindowModal : Qt::ApplicationModal);
    box.exec();
    return int(added.indexOf(box.clickedButton()));
}

std::optional<QString> QtDialogs::openFile(const OpenPanel &panel)
{
    const FocusReturn focusReturn(anchor());
    QFileDialog dialog(anchor(), panel.title, panel.startDir);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (panel.allowFolders && !panel.allowFiles) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
    } else {
        // Qt's own dialog accepts a typed folder path in this mode as well.
        dialog.setFileMode(panel.allowFolders ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    }
    if (!panel.prompt.isEmpty()) {
        dialog.setLabelText(QFileDialog::Accept, panel.prompt);
    }
    if (!panel.types.isEmpty()) {
        dialog.setNameFilters(Pickers::nameFilters(panel.types));
    }
    dialog.setWindowModality(anchor() ? Qt::WindowModal : Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().first();
}

std::optional<QString> QtDialogs::saveFile(const QString &title, const QString &suggestedName,
                                           const QString &type)
{
    const FocusReturn focusReturn(anchor());
    QFileDialog dialog(anchor(), title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(suggestedName);
    if (!type.isEmpty()) {
        dialog.setNameFilters(Pickers::nameFilters({type}));
        dialog.setDefaultSuffix(type);
    }
    dialog.setWindowModality(anchor() ? Qt::WindowModal : Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().first();
}

std::optional<QString> QtDialogs::chooseFolder(const QString &title, const QString &startDir)
{
    const FocusReturn focusReturn(anchor());
    QFileDialog dialog(anchor(), title, startDir);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("选择"));
    dialog.setWindowModality(anchor() ? Qt::WindowModal : Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().first();
}

std::optional<QColor> QtDialogs::chooseColor(const QString &title, const QColor &initial)
{
    const FocusReturn focusReturn(anchor());
    QColorDialog dialog(initial, anchor());
    dialog.setWindowTitle(title);
    dialog.setWindowModality(anchor() ? Qt::WindowModal : Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted || !dialog.selectedColor().isValid()) {
        return std::nullopt;
    }
    return dialog.selectedColor();
}

void QtDialogs::about(const QString &title, const QString &text)
{
    const FocusReturn focusReturn(anchor());
    QMessageBox::about(anchor(), title, text);
}
