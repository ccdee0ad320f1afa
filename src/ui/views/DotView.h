#pragma once

#include "ui/views/Theme.h"

#include <QWidget>

// A small filled circle in one colour; the owner sizes it.
class DotView : public QWidget
{
    Q_OBJECT

public:
    explicit DotView(QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    // The circle's diameter: the smaller side, but at least 4 (then it overflows the bounds).
    static double diameter(const QSizeF &size);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color = Theme::textFaint;
};
