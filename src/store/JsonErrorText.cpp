/*
 * Maps each JSON parser error code to a fixed Chinese phrase through one switch. The phrase
 * carries no position, so a caller that wants to show where the error lies has to add the offset
 * itself.
 */
#include "store/JsonErrorText.h"

namespace JsonErrorText {

QString phrase(QJsonParseError::ParseError error)
{
    // There is no default label, so a compiler that checks switches over enums can report an
    // enumerator without a case.
    switch (error) {
    case QJsonParseError::NoError:
        return QStringLiteral("没有错误");
    case QJsonParseError::UnterminatedObject:
        return QStringLiteral("对象缺少结尾的“}”");
    case QJsonParseError::MissingNameSeparator:
        return QStringLiteral("成员名后缺少冒号");
    case QJsonParseError::UnterminatedArray:
        return QStringLiteral("数组缺少结尾的“]”");
    case QJsonParseError::MissingValueSeparator:
        return QStringLiteral("值之间缺少逗号");
    case QJsonParseError::IllegalValue:
        return QStringLiteral("无法识别的值");
    case QJsonParseError::TerminationByNumber:
        return QStringLiteral("文件在数字处意外结束");
    case QJsonParseError::IllegalNumber:
        return QStringLiteral("数字格式不正确");
    case QJsonParseError::IllegalEscapeSequence:
        return QStringLiteral("文本中有无效的转义序列");
    case QJsonParseError::IllegalUTF8String:
        return QStringLiteral("文本不是有效的 UTF-8 编码");
    case QJsonParseError::UnterminatedString:
        return QStringLiteral("文本缺少结尾的引号");
    case QJsonParseError::MissingObject:
        return QStringLiteral("此处应为对象");
    case QJsonParseError::DeepNesting:
        return QStringLiteral("嵌套层数过深");
    case QJsonParseError::DocumentTooLarge:
        return QStringLiteral("文档过大");
    case QJsonParseError::GarbageAtEnd:
        return QStringLiteral("文档末尾有多余内容");
    }
    // Reached only by a value that matches none of the cases.
    return QStringLiteral("未知的解析错误");
}

} // namespace JsonErrorText
