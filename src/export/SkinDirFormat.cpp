/*
 * Builds the names and text contents of a skin directory as strings and bytes, without touching
 * the disk. The text builders format their numbers through NumberText and end each line through
 * Internal::line, which also does the UTF-8 conversion. exportKeys is the involved part: it
 * compares keys in folded form against the reserved stems and against each other, and renames the
 * ones that collide. regionLine takes the region's key as it stands, so keys have to go through
 * exportKeys beforehand to be unique.
 */
#include "SkinDirFormat.h"

#include "model/NumberText.h"
#include "model/SkinFontColor.h"

#include "model/TextSafety.h"

#include <QHash>
#include <QSet>
#include <QTextBoundaryFinder>

namespace SkinDirFormat {

namespace Internal {

// The number of user-perceived characters (grapheme clusters) of a text, so that a letter with a
// combining accent or an emoji made of two UTF-16 units counts as one character.
int characterCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    // Each boundary after the start closes one cluster, and -1 marks the end, so an empty text
    // gives 0.
    while (finder.toNextBoundary() != -1) {
        ++count;
    }
    return count;
}

QByteArray line(const QString &text)
{
    return (text + QLatin1Char('\n')).toUtf8();
}

// The form under which a case-insensitive, normalisation-insensitive file system compares names.
QString folded(const QString &key)
{
    // Decomposing first makes a precomposed letter equal to the same letter with a combining
    // accent; case folding then makes "Deck" equal to "DECK".
    return key.normalized(QString::NormalizationForm_D).toCaseFolded();
}

// key's stem followed by "_" and n, within the key byte limit and free of "__", so that the
// result is a key sanitizeKey leaves as it is.
QString suffixed(const QString &key, int n)
{
    const QString suffix = QLatin1Char('_') + QString::number(n);
    // The suffix is plain ASCII, so its length in characters is also its length in bytes.
    QString stem = TextSafety::cutToUtf8Bytes(key, SkinRegion::maxKeyBytes - suffix.size());
    // A trailing underscore would double up with the one in the suffix: "a_" with 2 gives "a_2",
    // not "a__2". If nothing is left, the stem becomes "region".
    while (!stem.isEmpty() && (stem.back() == QLatin1Char('_') || stem.back().isSpace())) {
        stem.chop(1);
    }
    if (stem.isEmpty()) {
        stem = QStringLiteral("region");
    }
    return stem + suffix;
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

QStringList reservedPictureStems()
{
    QStringList stems;
    QStringList names = legacyFiles() + libraryBackgroundFiles();
    names.append(backgroundPng);
    for (const QString &name : std::as_const(names)) {
        const QString ending = QLatin1Char('.') + pngExtension;
        // Only PNG names can clash with a region picture: "deck.png" yields the stem "deck", while
        // "deck.white" is passed over.
        if (name.endsWith(ending)) {
            stems.append(name.chopped(ending.size()));
        }
    }
    return stems;
}

QStringList exportKeys(const QStringList &keys)
{
    // Example, for keys that sanitizeKey leaves alone: "deck", "A", "a", "a_2" become "deck_2",
    // "A", "a_3", "a_2". "deck" is reserved, "a" folds to the same as "A", and "a_2" is already
    // held by the fourth key.
    QSet<QString> reserved;
    const QStringList stems = reservedPictureStems();
    for (const QString &stem : stems) {
        reserved.insert(Internal::folded(stem));
    }
    QStringList result;
    result.reserve(keys.size());
    QSet<QString> taken;
    QList<qsizetype> renamed;
    // First every key that is free keeps it, then the others get the first free suffix.
    for (const QString &key : keys) {
        const QString clean = SkinRegion::sanitizeKey(key);
        const QString fold = Internal::folded(clean);
        if (!reserved.contains(fold) && !taken.contains(fold)) {
            taken.insert(fold);
        } else {
            // The position the key is about to get in result, so the second pass can replace it in
            // place and the order stays that of the input.
            renamed.append(result.size());
        }
        result.append(clean);
    }
    QHash<QString, int> nextSuffix;
    for (const qsizetype i : std::as_const(renamed)) {
        const QString stem = result.at(i);
        // The counter is shared by all keys with the same folded stem, so a further duplicate goes
        // on from the last suffix instead of trying them all again. A new entry starts at 0 and is
        // raised to 2. The reference stays valid because nothing is inserted into the hash while
        // it is used.
        int &n = nextSuffix[Internal::folded(stem)];
        n = std::max(n, 2);
        QString candidate = Internal::suffixed(stem, n);
        // The candidate is checked in folded form too, since another key may already carry that
        // suffix or a shortened stem may meet a different key.
        while (reserved.contains(Internal::folded(candidate)) ||
               taken.contains(Internal::folded(candidate))) {
            candidate = Internal::suffixed(stem, ++n);
        }
        ++n;
        taken.insert(Internal::folded(candidate));
        result[i] = candidate;
    }
    return result;
}

QString paddedKey(const QString &key)
{
    // Counted in visible characters rather than UTF-16 units, so an accent or emoji does not
    // shorten the padding.
    const int missing = keyFieldWidth - Internal::characterCount(key);
    if (missing <= 0) {
        return key;
    }
    return key + QString(missing, QLatin1Char(' '));
}

QByteArray regionLine(const SkinRegion &region)
{
    // The blank after the padded key is added in any case, so a key longer than the field is still
    // separated from x. "deck_2" gets four blanks of padding plus this one.
    const QString text = paddedKey(region.key) + QLatin1Char(' ') + NumberText::fixed(region.x, 3) +
                         QLatin1Char(' ') + NumberText::fixed(region.y, 3) + QLatin1Char(' ') +
                         NumberText::fixed(region.w, 3) + QLatin1Char(' ') +
                         NumberText::fixed(region.h, 3) + QLatin1Char(' ') +
                         NumberText::fixed(region.opacity, 2);
    return Internal::line(text);
}

QByteArray regionsText(const QList<SkinRegion> &regions)
{
    // Both comment lines are written even when there are no regions.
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
    // The end of the band is the literal 1.000; only its start and opacity vary. With y0 0.25 and
    // opacity 0.5 the line reads "library 0.250 1.000 0.50".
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
