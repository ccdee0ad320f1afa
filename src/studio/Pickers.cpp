#include "studio/Pickers.h"

#include <QImageReader>

namespace Internal {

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

} // namespace Internal

namespace Pickers {

OpenPanel regionImage()
{
    return {QStringLiteral("选择区域图片"), Internal::use, Internal::stillTypes()};
}

OpenPanel slotImage()
{
    QStringList types = Internal::stillTypes();
    types << QStringLiteral("gif") << QStringLiteral("mp4") << QStringLiteral("m4v")
          << QStringLiteral("mov");
    return {QStringLiteral("选择歌单背景（静态图 / GIF 动图 / MP4 视频）"), Internal::use, types};
}

OpenPanel photo()
{
    QStringList types = Internal::stillTypes();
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

QString exportDirTitle()
{
    return QStringLiteral("选择导出目录");
}

} // namespace Pickers
