#pragma once

#include <QString>

class QAccessibleInterface;
class QLabel;
class QObject;
class QWidget;

// How the main window's own widgets are exposed to a screen reader where Qt's standard
// interfaces say too much or too little: the status line as a status bar, lists of cards as a
// list, and value labels that only repeat the slider beside them as nothing at all.
namespace AccessibleFactory {

// Installs the factory; calling it again does nothing more.
void install();
QAccessibleInterface *create(const QString &className, QObject *object);

// A label whose text a slider beside it already reports.
void markQuiet(QLabel *label);
// A container whose children are the items of one list.
void markList(QWidget *widget);

} // namespace AccessibleFactory
