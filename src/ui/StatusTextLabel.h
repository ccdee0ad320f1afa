#pragma once

#include <QLabel>

// A wrapping label of at most a few lines: a text that needs more lines is cut off in the
// middle (its start and its end stay readable). text() is always the whole text.
class StatusTextLabel : public QLabel
{
    Q_OBJECT

public:
    explicit StatusTextLabel(int maxLines, QWidget *parent = nullptr);

    int maxLines() const { return m_maxLines; }
    // The text as drawn at the given width.
    QString displayedText(int width) const;
    QString displayedText() const { return displayedText(contentsRect().width()); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int linesFor(const QString &text, int width) const;

    int m_maxLines;
};
