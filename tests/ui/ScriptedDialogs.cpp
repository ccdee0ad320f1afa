/*
 * Plays the user in tests: a dialog method first appends its arguments to calls, and one that
 * returns something then takes the next entry of a script list. openFile, saveFile and
 * chooseFolder share one queue through nextPath, so a test lists their answers in the order the
 * panels open. Entries left over stay in the list for a later dialog.
 */
#include "ScriptedDialogs.h"

void ScriptedDialogs::alert(const QString &title, const QString &message)
{
    // The braces fill Call's fields by position, so a field inserted in the middle of Call shifts
    // the values here and in the methods below.
    calls.append({Kind::Alert, title, message, {}, {}, {}, {}, {}, 0, {}});
}

int ScriptedDialogs::ask(const QString &title, const QString &text, const QStringList &buttons,
                         int defaultButton)
{
    calls.append({Kind::Ask, title, text, buttons, {}, {}, {}, {}, defaultButton, {}});
    // With answers = {1} the first question returns 1 and the next one -1.
    return answers.isEmpty() ? -1 : answers.takeFirst();
}

std::optional<QString> ScriptedDialogs::openFile(const OpenPanel &panel)
{
    calls.append({Kind::OpenFile, panel.title, {}, {}, panel, {}, {}, panel.startDir, 0, {}});
    return nextPath();
}

std::optional<QString> ScriptedDialogs::saveFile(const QString &title, const QString &suggestedName,
                                                 const QString &type)
{
    calls.append({Kind::SaveFile, title, {}, {}, {}, suggestedName, type, {}, 0, {}});
    return nextPath();
}

std::optional<QString> ScriptedDialogs::chooseFolder(const QString &title, const QString &startDir)
{
    calls.append({Kind::ChooseFolder, title, {}, {}, {}, {}, {}, startDir, 0, {}});
    return nextPath();
}

std::optional<QColor> ScriptedDialogs::chooseColor(const QString &title, const QColor &initial)
{
    Call call{Kind::ChooseColor, title, {}, {}, {}, {}, {}, {}, 0, initial};
    calls.append(call);
    return colors.isEmpty() ? std::nullopt : colors.takeFirst();
}

void ScriptedDialogs::about(const QString &title, const QString &text)
{
    calls.append({Kind::About, title, text, {}, {}, {}, {}, {}, 0, {}});
}

QList<ScriptedDialogs::Call> ScriptedDialogs::of(Kind kind) const
{
    QList<Call> result;
    for (const Call &call : calls) {
        if (call.kind == kind) {
            result.append(call);
        }
    }
    return result;
}

QStringList ScriptedDialogs::alerts() const
{
    QStringList result;
    for (const Call &call : of(Kind::Alert)) {
        result.append(call.title + QStringLiteral(": ") + call.text);
    }
    return result;
}

std::optional<QString> ScriptedDialogs::nextPath()
{
    // An entry may itself be nullopt, a scripted cancel, and is used up like a path.
    return paths.isEmpty() ? std::nullopt : paths.takeFirst();
}
