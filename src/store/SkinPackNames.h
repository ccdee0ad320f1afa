#pragma once

#include <QSet>
#include <QString>

// The names taken in one folder of a skin pack. Names are compared ignoring case (and Unicode
// normalisation), as the file systems of macOS and Windows do; a name already taken gets a
// number before its extension: "舞台 1.jpg", "舞台 1 (2).jpg", "舞台 1 (3).jpg".
class SkinPackNames
{
public:
    // The name itself when it is free, otherwise the first free numbered form; taken from now
    // on. A file's number goes before its last extension, a folder's at the end.
    QString claim(const QString &name, bool isFolder = false);

    // The form two names share when they are equal ignoring case.
    static QString comparable(const QString &name);

private:
    QSet<QString> m_taken;
};
