/*
 * Makes the input files that the tests feed to the program, and runs the self-test inside the test
 * process. selfTest passes runSelfTest two in-memory devices and returns their text with the
 * status, so no child process or pipe is involved. The picture writer returns its path, so a call
 * can stand where an argument is expected.
 */
#include "Fixtures.h"

#include "TempHome.h"

#include "app/SelfTest.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QtEndian>

namespace Fixtures {

QString writePicture(const QString &path, QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // Red grows with x and green with y: at the default width of 604, column 302 gets 302
            // * 255 / 604 = 127.
            picture.setPixelColor(x, y,
                                  QColor(x * 255 / size.width(), y * 255 / size.height(), 96));
        }
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    EXPECT_TRUE(picture.save(path)) << path.toStdString();
    return path;
}

QString writeIconTemplate(const QString &path, quint32 w, quint32 h, quint32 fmt, quint32 bpl)
{
    QByteArray bytes(16, '\0');
    qToLittleEndian<quint32>(w, bytes.data());
    qToLittleEndian<quint32>(h, bytes.data() + 4);
    qToLittleEndian<quint32>(fmt, bytes.data() + 8);
    qToLittleEndian<quint32>(bpl, bytes.data() + 12);
    bytes.append(QByteArray(qsizetype(h) * bpl, '\x80'));
    return writeTestFile(path, bytes);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList lines(const QString &text)
{
    QStringList pieces = text.split(QLatin1Char('\n'));
    // An empty text splits into one empty piece, so it yields no lines at all.
    if (!pieces.isEmpty() && pieces.last().isEmpty()) {
        pieces.removeLast();
    }
    return pieces;
}

SelfTestOutcome selfTest(const QStringList &args)
{
    QByteArray out;
    QByteArray err;
    QBuffer outBuffer(&out);
    QBuffer errBuffer(&err);
    outBuffer.open(QIODevice::WriteOnly);
    errBuffer.open(QIODevice::WriteOnly);
    SelfTestOutcome outcome;
    outcome.status = runSelfTest(args, outBuffer, errBuffer);
    outcome.out = QString::fromUtf8(out);
    outcome.err = QString::fromUtf8(err);
    return outcome;
}

} // namespace Fixtures
