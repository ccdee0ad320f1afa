/*
 * Throws at the first entry of a pack that is not acceptable. checkAll puts an entry through
 * checkOne before comparing its name with those already seen, so the name behind the duplicate key
 * is known to be valid UTF-8 and decodes without loss. The messages quote the name through
 * displayName.
 */
#include "SkinPackEntryCheck.h"

#include "store/SkinPackError.h"
#include "store/SkinPackFormat.h"
#include "store/SkinPackNames.h"

#include <QSet>
#include <QStringDecoder>

namespace {

bool isUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Building the QString is what runs the conversion, so hasError is meaningful only after it.
    // Stateless makes a sequence cut off at the end an error instead of input held for a next
    // call.
    const QString decoded = decoder.decode(bytes);
    return !decoder.hasError();
}

[[noreturn]] void refuse(const QString &before, const SkinZipEntry &entry, const QString &after)
{
    throw SkinPackError(before + SkinPackEntryCheck::displayName(entry) + after);
}

void checkOne(const SkinZipEntry &entry)
{
    const QString outside = QStringLiteral("」指向包外的位置。");
    const QString notPlain = QStringLiteral("」不是普通文件。");
    const QString opening = QStringLiteral("皮肤包里的「");
    if (entry.name.isEmpty() || entry.name.contains('\0') || entry.name.contains('\\') ||
        !isUtf8(entry.name)) {
        refuse(opening, entry, notPlain);
    }
    if (SkinPackFormat::pointsOutside(QString::fromUtf8(entry.name))) {
        refuse(opening, entry, outside);
    }
    if (!entry.isPlainKind() || (entry.flags & SkinZipEntry::flagEncrypted) != 0 ||
        (entry.method != SkinZipEntry::methodStored &&
         entry.method != SkinZipEntry::methodDeflated)) {
        refuse(opening, entry, notPlain);
    }
}

} // namespace

namespace SkinPackEntryCheck {

QString displayName(const SkinZipEntry &entry)
{
    QString name = QString::fromUtf8(entry.name);
    name.replace(QChar(u'\0'), QChar::ReplacementCharacter);
    return name;
}

void checkAll(const QList<SkinZipEntry> &entries)
{
    QSet<QString> seen;
    for (const SkinZipEntry &entry : entries) {
        checkOne(entry);
        QString name = QString::fromUtf8(entry.name);
        if (entry.isFolder()) {
            // A folder stored as "a/" becomes "a", so it clashes with a file named "a".
            name.chop(1);
        }
        const QString key = SkinPackNames::comparable(name);
        if (seen.contains(key)) {
            throw SkinPackError(QStringLiteral("皮肤包里有重名的文件「") + displayName(entry) +
                                QStringLiteral("」。"));
        }
        seen.insert(key);
    }
}

} // namespace SkinPackEntryCheck
