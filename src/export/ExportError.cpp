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

ExportError ExportError::other(const QString &message)
{
    return ExportError(Kind::Other, message);
}
