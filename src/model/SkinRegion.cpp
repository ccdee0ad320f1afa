#include "SkinRegion.h"

#include "RegionPalette.h"
#include "TextSafety.h"

#include <algorithm>
#include <cmath>

double SkinRegion::clampedImageScale(double v)
{
    return std::min(std::max(v, imageScaleMin), imageScaleMax);
}

double SkinRegion::clampedImageOffset(double v)
{
    return std::min(std::max(v, -imageOffsetLimit), imageOffsetLimit);
}

QList<SkinRegion> SkinRegion::defaults()
{
    SkinRegion topbar;
    topbar.key = QStringLiteral("topbar");
    topbar.title = QStringLiteral("顶栏");
    topbar.x = 0;
    topbar.y = 0;
    topbar.w = 1.0;
    topbar.h = 0.065;
    topbar.opacity = 0.55;
    topbar.color = systemColor(SystemColor::Blue);

    SkinRegion library;
    library.key = QStringLiteral("library");
    library.title = QStringLiteral("曲库");
    library.x = 0;
    library.y = 0.495;
    library.w = 1.0;
    library.h = 0.505;
    library.opacity = 0.4;
    library.color = systemColor(SystemColor::Purple);

    return {topbar, library};
}

std::optional<QString> SkinRegion::knownTitle(const QString &key)
{
    if (key == QLatin1String("topbar")) {
        return QStringLiteral("顶栏");
    }
    if (key == QLatin1String("library")) {
        return QStringLiteral("曲库");
    }
    return std::nullopt;
}

QString SkinRegion::sanitizeKey(const QString &text)
{
    // Control characters would split or corrupt the regions.txt line, half a surrogate pair names
    // no file, blanks and path separators would break the file name.
    QString out = TextSafety::withoutControls(text.trimmed(), QLatin1Char('_'));
    for (QChar &c : out) {
        if (c == u' ' || c == u'\t' || c == u'/' || c == u':' || c == u'\\') {
            c = QLatin1Char('_');
        }
    }
    // A leading "#" would turn the region's line into a comment for every reader.
    if (out.startsWith(QLatin1Char('#'))) {
        out[0] = QLatin1Char('_');
    }
    while (out.contains(QLatin1String("__"))) {
        out.replace(QLatin1String("__"), QLatin1String("_"));
    }
    // The cut may end in white space such as a no-break space, which the trim at the start would
    // remove: it is trimmed too, so that cleaning a cleaned key changes nothing.
    out = TextSafety::cutToUtf8Bytes(out, maxKeyBytes).trimmed();
    if (out.isEmpty()) {
        out = QStringLiteral("region");
    }
    return out;
}

QList<SkinRegion> SkinRegion::gridLayout(int count)
{
    const int n = std::clamp(count, 1, maxGridCount);
    const int columns = n >= 2 ? 2 : 1;
    const int rows = (n + columns - 1) / columns;
    const double gap = 0.01;
    const double cellW = (1 - (columns + 1) * gap) / columns;
    const double cellH = (1 - (rows + 1) * gap) / rows;

    QList<SkinRegion> result;
    result.reserve(n);
    for (int i = 0; i < n; ++i) {
        const int column = i % columns;
        const int row = i / columns;
        SkinRegion r;
        r.key = QStringLiteral("zone%1").arg(i + 1);
        r.title = r.key;
        r.x = gap + column * (cellW + gap);
        r.y = gap + row * (cellH + gap);
        r.w = cellW;
        r.h = cellH;
        r.opacity = 0.5;
        r.color = paletteColor(i);
        result.append(r);
    }
    return result;
}
