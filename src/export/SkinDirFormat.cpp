#include "SkinDirFormat.h"

#include "model/NumberText.h"
#include "model/SkinFontColor.h"

#include <QTextBoundaryFinder>

namespace SkinDirFormat {

namespace Internal {

// The number of user-perceived characters (grapheme clusters) of a text, so that a letter with a
// combining accent or an emoji made of two UTF-16 units counts as one character.
int characterCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1) {
        ++count;
    }
    return count;
}

QByteArray line(const QString &text)
{
    return (text + QLatin1Char('\n')).toUtf8();
}

} // namespace Internal

QStringList legacyFiles()
{
    return {QStringLiteral("512x512_f4.bin"), QStringLiteral("deck.white"),
            QStringLiteral("deck.png"),       QStringLiteral("deck_l.png"),
            QStringLiteral("deck_r.png"),     QStringLiteral("bg_upper.png"),
            QStringLiteral("bg_lower.png")};
}

QStringList libraryBackgroundFiles()
{
    return {libraryPng, libraryGif, libraryMp4, libraryMov};
}

QString regionPictureName(const QString &key)
{
    return key + QLatin1Char('.') + pngExtension;
}

QString paddedKey(const QString &key)
{
    const int missing = keyFieldWidth - Internal::characterCount(key);
    if (missing <= 0) {
        return key;
    }
    return key + QString(missing, QLatin1Char(' '));
}

QByteArray regionLine(const SkinRegion &region)
{
    const QString text = paddedKey(region.key) + QLatin1Char(' ') + NumberText::fixed(region.x, 3) +
                         QLatin1Char(' ') + NumberText::fixed(region.y, 3) + QLatin1Char(' ') +
                         NumberText::fixed(region.w, 3) + QLatin1Char(' ') +
                         NumberText::fixed(region.h, 3) + QLatin1Char(' ') +
                         NumberText::fixed(region.opacity, 2);
    return Internal::line(text);
}

QByteArray regionsText(const QList<SkinRegion> &regions)
{
    QByteArray bytes = Internal::line(regionsHeader) + Internal::line(regionsPictureHint);
    for (const SkinRegion &region : regions) {
        bytes += regionLine(region);
    }
    return bytes;
}

QByteArray opacityText(double opacity)
{
    return Internal::line(NumberText::fixed(opacity, 2));
}

QByteArray fontColorText(const QColor &color)
{
    return Internal::line(SkinFontColor::hex(color));
}

QByteArray bgSlotsText(double y0, double opacity)
{
    return Internal::line(bgSlotsHeader) +
           Internal::line(libraryBandKey + QLatin1Char(' ') + NumberText::fixed(y0, 3) +
                          QStringLiteral(" 1.000 ") + NumberText::fixed(opacity, 2));
}

QByteArray libraryTransformText(double scale, double offsetX, double offsetY)
{
    return Internal::line(NumberText::fixed(scale, 3) + QLatin1Char(' ') +
                          NumberText::fixed(offsetX, 3) + QLatin1Char(' ') +
                          NumberText::fixed(offsetY, 3));
}

} // namespace SkinDirFormat
