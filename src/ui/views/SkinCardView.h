#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>
#include <utility>

// A selectable card of the skin library: a thumbnail, two lines of text and an optional badge.
// A title too long for the room before the badge ends with "…" and shows whole on hover. A left
// mouse press emits selected(); the card never changes its own state.
//
// The cards of one list are one stop of the tab chain: only one card takes the focus by Tab (the
// focused card, else the active one, else the first), and it holds the place in the chain that
// the stop had before (before any card, the list's own place when the list takes tab focus).
// A click gives no focus. Up and Down move the focus to the card above or below without
// switching; Space or Return on the focused card emits selected() as a click does.
class SkinCardView : public QWidget
{
    Q_OBJECT

public:
    explicit SkinCardView(const QString &slotID, QWidget *parent = nullptr);

    QString slotID() const { return m_slotID; }

    // Setting the texts, the badge or the colours does not redraw; the owner calls update().
    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    QString subtitle() const { return m_subtitle; }
    void setSubtitle(const QString &subtitle) { m_subtitle = subtitle; }
    std::optional<QString> badge() const { return m_badge; }
    void setBadge(const std::optional<QString> &badge) { m_badge = badge; }
    std::pair<QColor, QColor> thumbColors() const { return m_thumbColors; }
    void setThumbColors(const std::pair<QColor, QColor> &colors) { m_thumbColors = colors; }

    // The title as drawn: cut with "…" where it would reach the badge (or the card's edge).
    QString displayedTitle() const;
    // What the pointer shows over the card: the whole title when it is cut, otherwise nothing.
    QString hoverText() const;

    bool isActive() const { return m_active; }
    void setActive(bool active);

    // The pointer is over the card in the active window.
    bool hovering() const { return m_hovering; }

    QSize sizeHint() const override { return QSize(cardWidth, cardHeight); }

    static constexpr int cardWidth = 178;
    static constexpr int cardHeight = 56;

signals:
    void selected();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setHovering(bool hovering);
    // Makes one card of the list the tab stop (see the class comment).
    void updateTabStop();
    // The badge's pill, empty without a badge.
    QRectF badgeRect() const;

    QString m_slotID;
    QString m_title;
    QString m_subtitle;
    std::optional<QString> m_badge;
    std::pair<QColor, QColor> m_thumbColors;
    bool m_active = false;
    bool m_hovering = false;
};
