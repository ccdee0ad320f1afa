/*
 * Hands out names that stay distinct when case and Unicode composition are ignored, numbering a
 * name that is already taken.
 */
#include "SkinPackNames.h"

QString SkinPackNames::claim(const QString &name, bool isFolder)
{
    QString candidate = name;
    const qsizetype dot = isFolder ? -1 : name.lastIndexOf(QLatin1Char('.'));
    // A leading dot starts no extension: when taken, ".a" becomes ".a (2)" but "b.png" becomes "b
    // (2).png".
    const bool hasExtension = dot > 0;
    const QString stem = hasExtension ? name.left(dot) : name;
    const QString extension = hasExtension ? name.mid(dot) : QString();
    for (int number = 2; m_taken.contains(comparable(candidate)); ++number) {
        candidate = stem + QStringLiteral(" (%1)").arg(number) + extension;
    }
    m_taken.insert(comparable(candidate));
    return candidate;
}

QString SkinPackNames::comparable(const QString &name)
{
    return name.normalized(QString::NormalizationForm_C).toCaseFolded();
}
