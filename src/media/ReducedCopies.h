#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QSizeF>

// One picture with copies of it halved level by level (level k: each side halved k times,
// rounded, at least 1) by the windowed filter of PictureReduction, made when first asked for and
// kept, at most one per level. A draw from the copy levelFor() picks reduces by less than 2 to 1,
// so even a cheap filter then leaves no moiré, and a windowed one reads at most twice the pixels
// it draws instead of the whole picture. Copying the value shares the copies made so far.
class ReducedCopies
{
public:
    ReducedCopies() = default;
    explicit ReducedCopies(const QImage &picture);

    const QImage &picture() const { return m_picture; }
    bool isNull() const { return m_picture.isNull(); }

    // The size of level k of a picture of pictureSize (level 0 is the picture itself).
    static QSize levelSize(const QSize &pictureSize, int level);
    // The last level: the one whose sides are all 1 pixel.
    static int deepestLevel(const QSize &pictureSize);
    // The level to draw a picture of pictureSize at the drawn size from: the smallest copy that
    // the draw enlarges by less than a pixel on each side, so it reduces the copy by less than 2
    // to 1. Level 0 for an enlargement, for a draw within 2 to 1, and for an empty size.
    static int levelFor(const QSize &pictureSize, const QSizeF &drawn);

    // The copy of a level, made now if it is not there yet (level 0 is the picture). Null only for
    // a null picture, or when the memory for the copy cannot be had.
    QImage copy(int level);
    // The copy for a draw at the drawn size: copy(levelFor(...)).
    QImage copyFor(const QSizeF &drawn) { return copy(levelFor(m_picture.size(), drawn)); }
    // Whether the copy of a level is there without being made (level 0 always is).
    bool has(int level) const;
    // Of the levels already there, the one nearest to level (the finer one of two as near).
    int nearestMade(int level) const;

    // The copies made (not the picture itself): how many, and the bytes of their pixels.
    int count() const;
    qsizetype bytes() const;

private:
    QImage m_picture;
    // Index k - 1 holds level k; a null entry is a level not made yet.
    QList<QImage> m_copies;
};
