#pragma once

#include <QLabel>

// A wrapping label of at most a few lines: a text that needs more lines is cut off in the
// middle (its start and its end stay readable), and the whole text shows on hover. text() is
// always the whole text. It can keep room for a few lines even when the text needs fewer, so
// short texts do not move what is around it.
class StatusTextLabel : public QLabel
{
    Q_OBJECT

public:
    explicit StatusTextLabel(int maxLines, QWidget *parent = nullptr);

    int maxLines() const { return m_maxLines; }
    int minimumLines() const { return m_minimumLines; }
    // Clamped to 1…maxLines().
    void setMinimumLines(int lines);
    // The text as drawn at the given width.
    QString displayedText(int width) const;
    QString displayedText() const { return displayedText(contentsRect().width()); }
    // What the pointer shows over the label: the own tooltip when one is set, otherwise the
    // whole text when it is cut, otherwise nothing.
    QString hoverText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int linesFor(const QString &text, int width) const;

    int m_maxLines;
    int m_minimumLines = 1;
};
