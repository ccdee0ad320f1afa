/*
 * Goes through the JSON parser's error codes and checks that each has a phrase that is not empty,
 * holds no Latin letters apart from "UTF-8" and differs from the others.
 */
#include "store/JsonErrorText.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

TEST(JsonErrorTextTest, EveryParserFaultHasItsOwnChinesePhrase)
{
    // An enum can't be looped over, so the codes are written out, and a new one is tested only
    // once it is added here.
    const QList<QJsonParseError::ParseError> errors = {
        QJsonParseError::NoError,
        QJsonParseError::UnterminatedObject,
        QJsonParseError::MissingNameSeparator,
        QJsonParseError::UnterminatedArray,
        QJsonParseError::MissingValueSeparator,
        QJsonParseError::IllegalValue,
        QJsonParseError::TerminationByNumber,
        QJsonParseError::IllegalNumber,
        QJsonParseError::IllegalEscapeSequence,
        QJsonParseError::IllegalUTF8String,
        QJsonParseError::UnterminatedString,
        QJsonParseError::MissingObject,
        QJsonParseError::DeepNesting,
        QJsonParseError::DocumentTooLarge,
        QJsonParseError::GarbageAtEnd,
    };
    // Latin letters other than the name of the encoding mean an English text slipped through.
    const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    QSet<QString> seen;
    for (const QJsonParseError::ParseError error : errors) {
        QJsonParseError english;
        // Set by hand just to get Qt's English message, which labels a failure.
        english.error = error;
        const QString phrase = JsonErrorText::phrase(error);
        SCOPED_TRACE(english.errorString().toStdString());
        // remove() changes the string it is called on, so it works on a copy and the later checks
        // see the whole phrase.
        EXPECT_FALSE(QString(phrase).remove(QStringLiteral("UTF-8")).contains(latin))
            << phrase.toStdString();
        EXPECT_FALSE(phrase.isEmpty());
        EXPECT_FALSE(seen.contains(phrase)) << phrase.toStdString();
        seen.insert(phrase);
    }
}
