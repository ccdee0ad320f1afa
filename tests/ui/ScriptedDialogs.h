#pragma once

#include "ui/Dialogs.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Dialogs that answer from a script and record what was asked, in order. A panel or question
// beyond the script is cancelled (nothing, or −1).
class ScriptedDialogs final : public Dialogs
{
public:
    enum class Kind { Alert, Ask, OpenFile, SaveFile, ChooseFolder, About, ChooseColor };

    struct Call
    {
        Kind kind;
        QString title;
        // The alert's message, the question's text, the about text.
        QString text;
        QStringList buttons;
        OpenPanel panel;
        QString suggestedName;
        QString type;
        QString startDir;
        // The question's button that Return presses.
        int defaultButton = 0;
        // The colour a colour chooser started at.
        QColor initialColor;
    };

    // Answers for openFile, saveFile and chooseFolder, taken in order.
    QList<std::optional<QString>> paths;
    // Buttons pressed for ask, taken in order.
    QList<int> answers;
    // Colours picked in chooseColor, taken in order; nothing cancels.
    QList<std::optional<QColor>> colors;

    QList<Call> calls;

    void alert(const QString &title, const QString &message) override;
    int ask(const QString &title, const QString &text, const QStringList &buttons,
            int defaultButton) override;
    std::optional<QString> openFile(const OpenPanel &panel) override;
    std::optional<QString> saveFile(const QString &title, const QString &suggestedName,
                                    const QString &type) override;
    std::optional<QString> chooseFolder(const QString &title, const QString &startDir) override;
    std::optional<QColor> chooseColor(const QString &title, const QColor &initial) override;
    void about(const QString &title, const QString &text) override;

    // The calls of one kind.
    QList<Call> of(Kind kind) const;
    // "title: text" of every alert, in order.
    QStringList alerts() const;

private:
    std::optional<QString> nextPath();
};
