#pragma once

#include <QString>

// The editor is a program of its own, installed beside this one: the self-test and the command
// line then start without loading the window toolkit and the libraries only the editor uses.
namespace EditorHandOff {

// Replaces this process by the editor, vellacor-editor, found beside the program in dir,
// handing it the same arguments. The process keeps its id, so whoever started it (a file
// manager, the system's launcher, a test) goes on talking to the editor. Returns only when the
// editor cannot be started: the exit status, after a line on standard error that names it.
int replaceProcessWithEditor(const QString &dir, char **argv);

} // namespace EditorHandOff
