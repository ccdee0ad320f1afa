#include "ui/AccessibleFactory.h"

#include "ui/QuietLabelAccessible.h"
#include "ui/StatusLineAccessible.h"
#include "ui/StatusTextLabel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QVariant>

namespace {

constexpr char quietProperty[] = "vellacorAccessibleQuiet";
constexpr char listProperty[] = "vellacorAccessibleList";

// An interface made before the mark was set would stay as it was: drop it, so the next query
// goes through the factory again. Qt makes interfaces while accessibility is still off too (a
// screen reader's bus switches it on only once the window is built), so this never waits for it.
void remake(QObject *object)
{
    if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
    }
}

} // namespace

namespace AccessibleFactory {

void install()
{
    QAccessible::installFactory(&create);
}

QAccessibleInterface *create(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType()) {
        return nullptr;
    }
    auto *widget = static_cast<QWidget *>(object);
    if (className == QLatin1String("StatusTextLabel")) {
        return new StatusLineAccessible(static_cast<StatusTextLabel *>(widget));
    }
    if (className == QLatin1String("QLabel") && widget->property(quietProperty).toBool()) {
        return new QuietLabelAccessible(static_cast<QLabel *>(widget));
    }
    if (className == QLatin1String("QWidget") && widget->property(listProperty).toBool()) {
        return new QAccessibleWidget(widget, QAccessible::List);
    }
    return nullptr;
}

void markQuiet(QLabel *label)
{
    if (label) {
        label->setProperty(quietProperty, true);
        remake(label);
    }
}

void markList(QWidget *widget)
{
    if (widget) {
        widget->setProperty(listProperty, true);
        remake(widget);
    }
}

} // namespace AccessibleFactory
