#pragma once

#include "platform/OperationError.h"

#include <QString>

// The export's own failures. The message is the text the caller shows to the user.
class ExportError : public OperationError
{
public:
    enum class Kind { CropFailed, WriteFailed, RegionImage, BadImage, NotSkinFolder, Other };

    // "裁切失败：" + key
    static ExportError cropFailed(const QString &key);
    // "写入失败：" + file name
    static ExportError writeFailed(const QString &fileName);
    // "区域「" + key + "」的单独图片无法读取：" + path
    static ExportError regionImage(const QString &key, const QString &path);
    // "无法读取照片"
    static ExportError badImage();
    // The skin directory is a folder of other files, which the clean-up would delete.
    static ExportError notSkinFolder(const QString &dir);
    // Any other failure that stops an export, with its full message.
    static ExportError other(const QString &message);

    Kind kind() const { return m_kind; }

private:
    ExportError(Kind kind, QString message);

    Kind m_kind;
};
