/*
 * Supplies the titles, button texts and accepted extensions of the file panels, and turns
 * extensions into filter rows. In nameFilters() each type gets a kind from kindName(), types of
 * one kind are gathered, and row() writes a kind with its patterns. The extensions of projects and
 * packs come from one function each, which the open panels and the proposed file names share.
 */
#include "studio/Pickers.h"

#include "export/Exporter.h"
#include "store/SkinPackFormat.h"

#include <QImageReader>

namespace {

// JPEG, PNG, HEIC, HEIF, TIFF, and WebP when an image plug-in reads it.
QStringList stillTypes()
{
    QStringList types = {QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
                         QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("tif"),
                         QStringLiteral("tiff")};
    if (QImageReader::supportedImageFormats().contains("webp")) {
        types.append(QStringLiteral("webp"));
    }
    return types;
}

const QString use = QStringLiteral("使用");

// The Chinese name of the kind of file a type holds.
QString kindName(const QString &type)
{
    const QString lower = type.toLower();
    if (lower == QLatin1String("skinproj") || lower == QLatin1String("json")) {
        return QStringLiteral("皮肤工程");
    }
    if (lower == SkinPackFormat::fileExtension) {
        return QStringLiteral("皮肤包");
    }
    if (lower == QLatin1String("gif")) {
        return QStringLiteral("GIF 动图");
    }
    if (lower == QLatin1String("mp4") || lower == QLatin1String("m4v") ||
        lower == QLatin1String("mov")) {
        return QStringLiteral("视频");
    }
    // Any extension not matched above ends up as a picture, so a new kind of file needs its own
    // branch before this line.
    return QStringLiteral("图片");
}

QString patterns(const QStringList &types)
{
    QStringList list;
    for (const QString &type : types) {
        // Where matching is case-sensitive, "jpg" covers "*.jpg" and "*.JPG", but not a mixed form
        // such as "*.Jpg".
        list << QStringLiteral("*.") + type.toLower() << QStringLiteral("*.") + type.toUpper();
    }
    return list.join(QLatin1Char(' '));
}

QString row(const QString &name, const QStringList &types)
{
    // The two-argument arg() fills both places in one pass, so a "%1" within the name would not be
    // replaced again.
    return QStringLiteral("%1 (%2)").arg(name, patterns(types));
}

// "图片", "图片或视频", "图片、GIF 动图或视频".
QString joinedNames(const QStringList &names)
{
    // Also keeps an empty list away from last() below, which needs an element.
    if (names.size() < 2) {
        return names.join(QString());
    }
    // A Latin word after a Chinese one stands off by a space.
    const bool latin = names.last().front().isLetter() && names.last().front().unicode() < 0x80;
    // For "图片" and "GIF 动图" the last name starts with a Latin letter, which gives "图片或 GIF 动图".
    return names.mid(0, names.size() - 1).join(QStringLiteral("、")) +
           (latin ? QStringLiteral("或 ") : QStringLiteral("或")) + names.last();
}

} // namespace

namespace Pickers {

OpenPanel regionImage()
{
    return {QStringLiteral("选择区域图片"), use, stillTypes()};
}

OpenPanel slotImage()
{
    QStringList types = stillTypes();
    types << QStringLiteral("gif") << QStringLiteral("mp4") << QStringLiteral("m4v")
          << QStringLiteral("mov");
    return {QStringLiteral("选择歌单背景（静态图 / GIF 动图 / MP4 视频）"), use, types};
}

OpenPanel photo()
{
    QStringList types = stillTypes();
    // Adds whatever else the installed image plug-ins read. Lower-casing before the check keeps a
    // format that stillTypes() already lists from appearing twice.
    for (const QByteArray &format : QImageReader::supportedImageFormats()) {
        const QString type = QString::fromLatin1(format).toLower();
        if (!types.contains(type)) {
            types.append(type);
        }
    }
    return {QStringLiteral("选择照片"), QString(), types};
}

OpenPanel openProject()
{
    return {QStringLiteral("打开工程"), QString(), {projectExtension(), QStringLiteral("json")}};
}

OpenPanel importSkinPack()
{
    return {QStringLiteral("导入皮肤包"), QString(), {skinPackExtension()}};
}

QString saveProjectTitle()
{
    return QStringLiteral("保存工程");
}

QString projectFileName(const QString &cleanedSkinName)
{
    return cleanedSkinName + QLatin1Char('.') + projectExtension();
}

QString projectExtension()
{
    return QStringLiteral("skinproj");
}

QString exportSkinPackTitle()
{
    return QStringLiteral("导出皮肤包");
}

QString skinPackFileName(const QString &skinName)
{
    // Cleans the name itself, whereas projectFileName() expects one that is already cleaned.
    return Exporter::safeSkinName(skinName) + QLatin1Char('.') + skinPackExtension();
}

QString skinPackExtension()
{
    return SkinPackFormat::fileExtension;
}

QString exportDirTitle()
{
    return QStringLiteral("选择导出目录");
}

QStringList nameFilters(const QStringList &types)
{
    // Kinds in the order their first type comes.
    QStringList names;
    QList<QStringList> kinds;
    for (const QString &type : types) {
        const QString name = kindName(type);
        qsizetype index = names.indexOf(name);
        if (index < 0) {
            // names and kinds grow together, so one index serves both: "jpg", "gif", "png" give
            // the pictures jpg and png at 0 and gif at 1.
            index = names.size();
            names.append(name);
            kinds.append(QStringList());
        }
        kinds[index].append(type);
    }
    QStringList rows;
    // With a single kind the combined row would only repeat the one below: "skinproj" and "json"
    // are both projects and give one row.
    if (names.size() > 1) {
        rows.append(row(joinedNames(names), types));
    }
    for (qsizetype i = 0; i < names.size(); ++i) {
        rows.append(row(names.at(i), kinds.at(i)));
    }
    return rows;
}

} // namespace Pickers
