#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

// Small files the command-line tests work on, made on the spot.
namespace Fixtures {

// A photo-like gradient picture in the format the file name's extension names.
QString writePicture(const QString &path, QSize size = QSize(604, 372));

// An icon template: the 16-byte little-endian header, then h rows of bpl grey bytes.
QString writeIconTemplate(const QString &path, quint32 w, quint32 h, quint32 fmt, quint32 bpl);

// A file's bytes, empty when it cannot be read.
QByteArray readFile(const QString &path);

// The text split into lines at line feeds; the empty piece after a final line feed is dropped.
QStringList lines(const QString &text);

// What a self-test run in this process printed and returned.
struct SelfTestOutcome
{
    int status = -1;
    QString out;
    QString err;
    QStringList outLines() const { return lines(out); }
};
SelfTestOutcome selfTest(const QStringList &args);

} // namespace Fixtures
