/*
 * Presents a skin card to assistive technology as a selectable list item. Text and state are read
 * from the card on each request, so no copy has to be kept up to date.
 */
#include "ui/views/SkinCardAccessible.h"

#include "ui/views/SkinCardView.h"

SkinCardAccessible::SkinCardAccessible(SkinCardView *card)
    : QAccessibleWidget(card, QAccessible::ListItem)
{}

QAccessibleInterface *SkinCardAccessible::create(const QString &className, QObject *object)
{
    // The class name check is what makes the cast valid; null for other objects lets Qt try its
    // other factories.
    if (className == QLatin1String("SkinCardView") && object && object->isWidgetType()) {
        return new SkinCardAccessible(static_cast<SkinCardView *>(object));
    }
    return nullptr;
}

QString SkinCardAccessible::text(QAccessible::Text t) const
{
    const auto *card = static_cast<const SkinCardView *>(widget());
    switch (t) {
    case QAccessible::Name:
        // A name set on the widget wins over the title.
        return card->accessibleName().isEmpty() ? card->title() : card->accessibleName();
    case QAccessible::Description: {
        QString text = card->subtitle();
        if (const auto badge = card->badge(); badge && !badge->isEmpty()) {
            text += QStringLiteral("，") + *badge;
        }
        return text;
    }
    default:
        return QAccessibleWidget::text(t);
    }
}

QAccessible::State SkinCardAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    const auto *card = static_cast<const SkinCardView *>(widget());
    // Selectable is reported for inactive cards too.
    state.selectable = true;
    state.selected = card->isActive();
    return state;
}
