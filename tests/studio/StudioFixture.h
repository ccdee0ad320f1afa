#pragma once

#include "TempHome.h"

#include "studio/StudioDesign.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QtEndian>

// A fresh home folder and preferences, and the pictures and template files the tests make.
class StudioTest : public TempHomeTest
{
protected:
    // A small PNG of one colour.
    QString writePng(const QString &relative, QColor color = Qt::red,
                     QSize size = QSize(8, 6)) const
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(color);
        const QString path = m_home.path(relative);
        EXPECT_TRUE(image.save(path, "PNG")) << path.toStdString();
        return path;
    }

    // Grows a file to size bytes without writing them (a sparse tail of zeros).
    static void growTo(const QString &path, qint64 size)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(size));
    }

    QString iconDir() const { return m_home.home() + QStringLiteral("/Lumeshade/skins/default"); }

    // An icon template of w x h pixels in format fmt, in the home icon folder.
    QString writeTemplate(const QString &name, quint32 fmt, quint32 w = 4, quint32 h = 4) const
    {
        const quint32 bpl = w * 4;
        QByteArray bytes(16, '\0');
        qToLittleEndian(w, bytes.data());
        qToLittleEndian(h, bytes.data() + 4);
        qToLittleEndian(fmt, bytes.data() + 8);
        qToLittleEndian(bpl, bytes.data() + 12);
        bytes.append(QByteArray(int(h * bpl), '\x7f'));
        return writeTestFile(iconDir() + QLatin1Char('/') + name, bytes);
    }
};
