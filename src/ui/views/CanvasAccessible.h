#pragma once

#include <QAccessibleWidget>
#include <QList>
#include <QString>

class CanvasView;

// The canvas as a screen reader sees it: a list named "画布" with one item per region, in
// drawing order. The items keep their identity while the number and order of the regions stay
// the same; the canvas calls canvasChanged() after every change it shows, and only what a
// listener has not heard yet is sent: a new name, a new place (not while a drag is under way,
// but once it ends), the selection, and the focus when the selection moves while the canvas has
// the keyboard.
class CanvasAccessible : public QAccessibleWidget
{
public:
    explicit CanvasAccessible(CanvasView *canvas);
    ~CanvasAccessible() override;

    // The interface factory for the canvas (installed by the canvas itself).
    static QAccessibleInterface *create(const QString &className, QObject *object);
    // Brings a listener up to date after a change of the canvas's regions or selection.
    static void canvasChanged(CanvasView *canvas);
    // How the keyboard leaves the canvas, as its description says.
    static QString leavingHint();

    CanvasView *canvas() const;
    int indexOfRegion(const QAccessibleInterface *child) const;
    // Selects the region as a click would and gives the canvas the keyboard.
    void activateRegion(int index);

    QString text(QAccessible::Text t) const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

private:
    // What was last told about each item.
    struct Heard
    {
        QString key;
        QString name;
        QString description;
    };

    void sync();
    void rebuild();
    QAccessibleInterface *childInterface(int index) const;
    static QList<Heard> heardNow(const CanvasView *canvas);

    mutable QList<QAccessible::Id> m_children; // 0 where not made yet
    QList<Heard> m_heard;
    int m_heardSelection = -1;
};
