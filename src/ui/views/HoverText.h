#pragma once

#include <QString>

class QEvent;
class QWidget;

namespace HoverText {

// Answers a widget's tooltip request with `whole` (a text the widget shows cut), or hides the
// tooltip when `whole` is empty. True when the event was such a request and is answered; a
// widget with a tooltip of its own is left to Qt.
bool answer(QWidget *widget, QEvent *event, const QString &whole);

} // namespace HoverText
