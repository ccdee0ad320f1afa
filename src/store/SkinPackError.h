#pragma once

#include "platform/OperationError.h"

#include <QString>

// Why a skin pack could not be written or unpacked. The message is the text shown to the user;
// an import shows it in an alert titled alertTitle.
class SkinPackError : public OperationError
{
public:
    using OperationError::OperationError;

    static inline const QString alertTitle = QStringLiteral("无法导入皮肤包");
};
