#pragma once

#include "TempHome.h"

#include "store/ProjectFile.h"
#include "studio/StudioDesign.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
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

// A region of a design made for a test: its key and place, in fractions of the canvas.
struct PlacedRegion
{
    QString key;
    double x = 0.1;
    double y = 0.1;
    double w = 0.2;
    double h = 0.2;
    bool locked = false;
};

// Gives the design these regions, in order, the first selected.
inline void setRegions(StudioDesign &design, const QList<PlacedRegion> &regions)
{
    ProjectFile project;
    for (const PlacedRegion &placed : regions) {
        ProjectRegion region;
        region.name = placed.key;
        region.x = placed.x;
        region.y = placed.y;
        region.w = placed.w;
        region.h = placed.h;
        region.opacity = 0.5;
        region.locked = placed.locked;
        project.regions.append(region);
    }
    design.applyProject(project, true);
}

// The keys of the design's regions, in order.
inline QStringList keysOf(const StudioDesign &design)
{
    QStringList keys;
    for (const SkinRegion &region : design.regions().list()) {
        keys.append(region.key);
    }
    return keys;
}
