#include "ui/QtDialogs.h"

#include "studio/Pickers.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

QWidget *QtDialogs::anchor() const
{
    return m_window && m_window->isVisible() ? m_window.data() : nullptr;
}

void QtDialogs::alert(const QString &title, const QString &message)
{
    QMessageBox box(QMessageBox::Warning, title, title, QMessageBox::NoButton, anchor());
    box.setInformativeText(message);
    box.addButton(QStringLiteral("好"), QMessageBox::AcceptRole);
    box.setWindowModality(anchor() ? Qt::WindowModal : Qt::ApplicationModal);
    box.exec();
}

int QtDialogs::ask(const QString &title, const QString &text, const QStringList &buttons,
                   int defaultButton)
{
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
    QMessageBox::about(anchor(), title, text);
}
