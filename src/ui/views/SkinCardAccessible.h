#pragma once

#include <QAccessibleWidget>

class SkinCardView;

// A skin card as an item of the "皮肤库" list: named by its title, described by its subtitle
// (and "，默认" while the badge shows), selected while it is the active card.
class SkinCardAccessible : public QAccessibleWidget
{
public:
    explicit SkinCardAccessible(SkinCardView *card);

    // The interface factory for the cards (installed by the cards themselves).
    static QAccessibleInterface *create(const QString &className, QObject *object);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
};
