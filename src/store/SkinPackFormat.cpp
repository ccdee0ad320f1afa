/*
 * Builds and judges paths inside a pack purely as text, without looking at the file system.
 */
#include "SkinPackFormat.h"

#include <QStringList>

namespace SkinPackFormat {

QString picturePath(const QString &name)
{
    return picturesFolder + QLatin1Char('/') + name;
}

// Different names can come out equal: "a:b" and "a/b" both give "a_b".
QString cleanName(const QString &name)
{
    QString cleaned = name;
    for (QChar &c : cleaned) {
        if (c == QLatin1Char('\\') || c == QLatin1Char(':') || c == QLatin1Char('/') ||
            c.category() == QChar::Other_Control) {
            c = QLatin1Char('_');
        }
    }
    if (cleaned.isEmpty() || cleaned == QStringLiteral(".") || cleaned == QStringLiteral("..")) {
        return QStringLiteral("_");
    }
    return cleaned;
}

bool pointsOutside(const QString &path)
{
    if (path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('\\'))) {
        return true;
    }
    if (path.size() >= 2 && path.at(0).isLetter() && path.at(0).unicode() < 0x80 &&
        path.at(1) == QLatin1Char(':')) {
        return true;
    }
    QString unified = path;
    unified.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Whole parts are compared, so "a/../b" points outside while "a..b" does not.
    const QStringList parts = unified.split(QLatin1Char('/'));
    return parts.contains(QStringLiteral(".."));
}

bool isPicturePath(const QString &path)
{
    // The size test turns down the bare folder: "pictures/" has 9 characters, and 9 > 8 + 1 is
    // false.
    return !pointsOutside(path) && path.startsWith(picturesFolder + QLatin1Char('/')) &&
           path.size() > picturesFolder.size() + 1;
}

} // namespace SkinPackFormat
