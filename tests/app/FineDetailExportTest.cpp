#include "FineDetail.h"
#include "Fixtures.h"
#include "TempHome.h"

#include <QDir>
#include <QImage>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

double lanczos3(double x)
{
    if (x == 0) {
        return 1;
    }
    if (std::abs(x) >= 3) {
        return 0;
    }
    const double px = std::numbers::pi * x;
    return 3 * std::sin(px) * std::sin(px / 3) / (px * px);
}

// The reference: one row of stripes reduced from width to reduced by a plain Lanczos-3 filter
// whose support widens with the reduction, in gamma space; the spread of its middle columns.
double referenceSpread(int width, int reduced)
{
    const double scale = double(reduced) / width;
    std::vector<double> row(static_cast<size_t>(reduced));
    for (int i = 0; i < reduced; ++i) {
        const double centre = (i + 0.5) / scale - 0.5;
        double weights = 0;
        double sum = 0;
        for (int x = int(std::floor(centre - 3 / scale)); x <= int(std::ceil(centre + 3 / scale));
             ++x) {
            const double w = lanczos3((x - centre) * scale);
            const int clamped = std::clamp(x, 0, width - 1);
            sum += w * (clamped % 2 ? 255 : 0);
            weights += w;
        }
        row[size_t(i)] = std::clamp(sum / weights, 0.0, 255.0);
    }
    double mean = 0;
    double squares = 0;
    int count = 0;
    for (int i = reduced / 10; i < reduced * 9 / 10; ++i) {
        mean += row[size_t(i)];
        squares += row[size_t(i)] * row[size_t(i)];
        ++count;
    }
    mean /= count;
    return std::sqrt(std::max(0.0, squares / count - mean * mean));
}

int exportHeadless(const QStringList &args)
{
    return Fixtures::selfTest(args).status;
}

} // namespace

class FineDetailExport : public TempHomeTest
{
};

// Regular detail finer than the pixels of the skin (grilles, LED walls) is reduced to its
// average, not to coarse stripes: for the photo in background.png and for a region's own picture.
TEST_F(FineDetailExport, StripesAndCheckerboardsExportWithoutMoire)
{
    const struct
    {
        int width;
        double bound;
    } widths[] = {{1513, 25}, {3025, 2}, {4032, 2}, {8064, 2}};
    for (const auto &[width, bound] : widths) {
        // The photo just covers the canvas by its width, so it is reduced by width / 1512 and
        // then to background.png's 1200.
        const int height = int(std::ceil(width * 932.0 / 1512)) + 2;
        const double reference = referenceSpread(width, 1200);
        for (const bool checker : {false, true}) {
            const QImage pattern =
                checker ? FineDetail::checkerboard(width, height, QImage::Format_Grayscale8)
                        : FineDetail::stripes(width, height, QImage::Format_Grayscale8);
            for (const char *format : {"png", "jpg"}) {
                // A PNG that wide is decoded whole: 8064 pixels wide, as JPEG only.
                if (width > 4032 && QByteArray(format) == "png") {
                    continue;
                }
                SCOPED_TRACE(testing::Message()
                             << width << (checker ? " checkerboard " : " stripes ") << format);
                const QString path = m_home.path(
                    QStringLiteral("in/fine%1%2.%3").arg(width).arg(checker).arg(format));
                QDir().mkpath(QFileInfo(path).absolutePath());
                ASSERT_TRUE(pattern.save(path, format, 100));
                const QString out =
                    m_home.path(QStringLiteral("out%1%2%3").arg(width).arg(checker).arg(format));
                ASSERT_EQ(
                    exportHeadless({QStringLiteral("--photo"), path, QStringLiteral("--regions"),
                                    QStringLiteral("1"), QStringLiteral("--region-image"),
                                    QStringLiteral("zone1=") + path, QStringLiteral("--out"), out}),
                    0);
                const QString skin = out + QStringLiteral("/自检皮肤/");
                const QImage background(skin + QStringLiteral("background.png"));
                const QImage region(skin + QStringLiteral("zone1.png"));
                ASSERT_EQ(background.width(), 1200);
                ASSERT_FALSE(region.isNull());
                for (const QImage *picture : {&background, &region}) {
                    const double spread = FineDetail::middleRows(*picture).deviation;
                    EXPECT_LT(spread, bound);
                    // A checkerboard averages out at least as well as the stripes.
                    EXPECT_LT(spread, reference + 2.5) << "reference " << reference;
                }
            }
        }
    }
}

// On an ordinary photo, smooth gradients with some texture, the filter changes next to nothing
// against the area-averaging reduction it replaces.
TEST_F(FineDetailExport, AnOrdinaryPhotoLooksAsItDidWithAreaAveraging)
{
    QImage photo(3024, 1864, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            const double grain =
                12 * std::sin(x * 0.05 + std::sin(y * 0.013) * 3) * std::cos(y * 0.021 + x * 0.002);
            row[x] = qRgb(std::clamp(int(40 + x * 180.0 / photo.width() + grain), 0, 255),
                          std::clamp(int(60 + y * 150.0 / photo.height() + grain), 0, 255),
                          std::clamp(int(120 + 60 * std::sin(x * 0.001 + y * 0.002)), 0, 255));
        }
    }
    const QString path = m_home.path(QStringLiteral("in/ordinary.png"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(photo.save(path, "png"));
    const QString out = m_home.path(QStringLiteral("ordinary"));
    ASSERT_EQ(exportHeadless({QStringLiteral("--photo"), path, QStringLiteral("--regions"),
                              QStringLiteral("0"), QStringLiteral("--out"), out}),
              0);
    const QImage background(out + QStringLiteral("/自检皮肤/background.png"));
    ASSERT_EQ(background.size(), QSize(1200, 740));
    const QImage averaged = photo.scaled(1512, 932, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .scaled(1200, 740, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double difference = 0;
    for (int y = 0; y < 740; ++y) {
        for (int x = 0; x < 1200; ++x) {
            const QRgb a = background.pixel(x, y);
            const QRgb b = averaged.pixel(x, y);
            difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                          std::abs(qBlue(a) - qBlue(b));
        }
    }
    EXPECT_LT(difference / (3.0 * 1200 * 740), 1.5);
}
