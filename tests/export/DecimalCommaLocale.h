#pragma once

#include <QLocale>

#include <clocale>
#include <string>

// Switches both the C library and Qt to German, whose decimal separator is a comma, for the
// lifetime of the object: a number written through either would come out as "0,35".
class DecimalCommaLocale
{
public:
    DecimalCommaLocale()
        : m_oldQt(QLocale())
    {
        if (const char *current = std::setlocale(LC_ALL, nullptr)) {
            m_oldC = current;
        }
        m_active = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    ~DecimalCommaLocale()
    {
        std::setlocale(LC_ALL, m_oldC.c_str());
        QLocale::setDefault(m_oldQt);
    }
    DecimalCommaLocale(const DecimalCommaLocale &) = delete;
    DecimalCommaLocale &operator=(const DecimalCommaLocale &) = delete;

    // False when the system lacks the locale (package locales-all).
    bool active() const { return m_active; }

private:
    std::string m_oldC = "C";
    QLocale m_oldQt;
    bool m_active = false;
};
