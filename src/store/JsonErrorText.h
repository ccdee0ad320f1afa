#pragma once

#include <QJsonParseError>
#include <QString>

namespace JsonErrorText {

// What the JSON parser found wrong, as a short Chinese phrase (QJsonParseError::errorString()
// gives English).
QString phrase(QJsonParseError::ParseError error);

} // namespace JsonErrorText
