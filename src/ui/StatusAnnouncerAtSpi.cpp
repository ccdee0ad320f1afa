// The announcer's voice where there is no announcement request to ask for (AT-SPI and the
// rest): the text shows as a notification inside the status bar.

#include "ui/StatusAnnouncer.h"

#include "ui/StatusLineAccessible.h"

#include <QAccessible>
#include <QWidget>

void StatusAnnouncer::speakThroughPlatform(QWidget *statusLine, const QString &text)
{
    if (!statusLine || !QAccessible::isActive()) {
        return;
    }
    if (auto *line = dynamic_cast<StatusLineAccessible *>(
            QAccessible::queryAccessibleInterface(statusLine))) {
        line->announce(text);
    }
}
