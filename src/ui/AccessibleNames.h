#pragma once

#include <QString>

class QWidget;
struct MainWindowControls;

// The names a screen reader gives the main window's controls: what each does and to what,
// with no symbol. A button's own text is shown to the eye; these are heard.
namespace AccessibleNames {

// A text without its leading "＋ " or "－ ".
QString withoutSign(const QString &text);

// Names every control of the window, and keeps the value labels beside sliders from being
// read a second time.
void apply(QWidget *window, const MainWindowControls &controls);

} // namespace AccessibleNames
