/*
 * Each factory joins its fixed Chinese text with the key, path or name it is given and pairs it
 * with a Kind; the text goes to OperationError, and only the kind is stored here.
 */
#include "ExportError.h"

ExportError::ExportError(Kind kind, QString message)
    : OperationError(std::move(message))
    , m_kind(kind)
{}

ExportError ExportError::cropFailed(const QString &key)
{
    return ExportError(Kind::CropFailed, QStringLiteral("裁切失败：") + key);
}

ExportError ExportError::writeFailed(const QString &fileName)
{
    return ExportError(Kind::WriteFailed, QStringLiteral("写入失败：") + fileName);
}

ExportError ExportError::regionImage(const QString &key, const QString &path)
{
    return ExportError(Kind::RegionImage, QStringLiteral("区域「") + key +
                                              QStringLiteral("」的单独图片无法读取：") + path);
}

ExportError ExportError::badImage()
{
    return ExportError(Kind::BadImage, QStringLiteral("无法读取照片"));
}

ExportError ExportError::notSkinFolder(const QString &dir)
{
    return ExportError(Kind::NotSkinFolder,
                       QStringLiteral("文件夹「") + dir +
                           QStringLiteral("」不是皮肤目录，里面已有其他文件。为免删除这些文件，"
                                          "导出已停止，请换一个皮肤名称或导出文件夹。"));
}

ExportError ExportError::other(const QString &message)
{
    // Nothing is added to the message. Exporter also reports a failed text file this way, so that
    // failure has the kind Other, not WriteFailed.
    return ExportError(Kind::Other, message);
}
