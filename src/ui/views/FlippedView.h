#pragma once

#include <QWidget>

// A plain container whose content starts at the top left. Qt widgets already have their origin
// there; the type names the role of a scrolling panel's document view.
class FlippedView : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;
};
