/*
 * Picks a halving level for a draw and produces that level's copy on demand. The size arithmetic
 * of levelSize() underlies the choice of level as well as the making of the copy, so both agree on
 * what a level measures. copy() fills m_copies as levels are asked for; the const queries only
 * read that list.
 */
#include "ReducedCopies.h"

#include "media/PictureReduction.h"

#include <algorithm>
#include <cmath>

namespace {

int halved(int side, int level)
{
    // Halves round away from zero, so 5 at level 1 gives 3; the floor of 1 keeps 3 at level 3 from
    // becoming 0.
    return std::max(1, int(std::lround(std::ldexp(double(side), -level))));
}

} // namespace

ReducedCopies::ReducedCopies(const QImage &picture)
    : m_picture(picture)
{}

QSize ReducedCopies::levelSize(const QSize &pictureSize, int level)
{
    if (level <= 0) {
        return pictureSize;
    }
    return QSize(halved(pictureSize.width(), level), halved(pictureSize.height(), level));
}

int ReducedCopies::deepestLevel(const QSize &pictureSize)
{
    int level = 0;
    while (levelSize(pictureSize, level) != QSize(1, 1) && level < 31) {
        ++level;
    }
    // An empty size needs its own answer, since levelSize() turns even 0 × 0 into 1 × 1 at level
    // 1.
    return pictureSize.isEmpty() ? 0 : level;
}

int ReducedCopies::levelFor(const QSize &pictureSize, const QSizeF &drawn)
{
    if (pictureSize.isEmpty() || !(drawn.width() > 0) || !(drawn.height() > 0)) {
        return 0;
    }
    // Each level halves the sides, so the next one down is the first to be enlarged by a pixel.
    const int deepest = deepestLevel(pictureSize);
    int level = 0;
    while (level < deepest) {
        const QSize next = levelSize(pictureSize, level + 1);
        // For 1000 × 800 drawn at 300 × 240, level 1 (500 × 400) passes, but level 2 has 250 <=
        // 299, so the result is 1.
        if (next.width() <= drawn.width() - 1 || next.height() <= drawn.height() - 1) {
            break;
        }
        ++level;
    }
    return level;
}

QImage ReducedCopies::copy(int level)
{
    if (level <= 0 || m_picture.isNull()) {
        return m_picture;
    }
    level = std::min(level, deepestLevel(m_picture.size()));
    if (level <= 0) {
        return m_picture;
    }
    if (m_copies.size() < level) {
        m_copies.resize(level);
    }
    QImage &made = m_copies[level - 1];
    // A reduction that failed left the entry null, so it is tried again here.
    if (made.isNull()) {
        // Every copy from the picture itself, so it does not depend on which were made before.
        made = PictureReduction::reduced(m_picture, levelSize(m_picture.size(), level));
    }
    return made;
}

bool ReducedCopies::has(int level) const
{
    if (level <= 0) {
        return true;
    }
    return level <= m_copies.size() && !m_copies[level - 1].isNull();
}

int ReducedCopies::nearestMade(int level) const
{
    level = std::max(level, 0);
    // By distance == level the search reaches level 0, which has() always reports as there.
    for (int distance = 0; distance <= level; ++distance) {
        if (has(level - distance)) {
            return level - distance;
        }
        if (has(level + distance)) {
            return level + distance;
        }
    }
    return 0;
}

int ReducedCopies::count() const
{
    return int(std::count_if(m_copies.cbegin(), m_copies.cend(),
                             [](const QImage &copy) { return !copy.isNull(); }));
}

qsizetype ReducedCopies::bytes() const
{
    qsizetype total = 0;
    for (const QImage &copy : m_copies) {
        total += copy.sizeInBytes();
    }
    return total;
}
