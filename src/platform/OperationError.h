#pragma once

#include <QString>

#include <exception>
#include <string>

// A failure that stops an operation. Its message is the text shown to the user as it stands.
// Modules derive their own error types from it so callers can catch one type and show it.
class OperationError : public std::exception
{
public:
    explicit OperationError(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toStdString())
    {}

    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};
