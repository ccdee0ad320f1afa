#pragma once

#include <QLabel>

// A one-line label that cuts its text off (at the end, in the middle or at the start) when it
// is narrower than the text, instead of growing or clipping. A cut text shows whole on hover
// unless the label has a tooltip of its own.
class ElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(const QString &text = QString(), Qt::TextElideMode mode = Qt::ElideRight,
                         QWidget *parent = nullptr);

    Qt::TextElideMode elideMode() const { return m_elideMode; }
    void setElideMode(Qt::TextElideMode mode);

    // The text as it is drawn at the current width.
    QString displayedText() const;
    // What the pointer shows over the label: the own tooltip when one is set, otherwise the
    // whole text when it is cut, otherwise nothing.
    QString hoverText() const;

    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Qt::TextElideMode m_elideMode;
};
