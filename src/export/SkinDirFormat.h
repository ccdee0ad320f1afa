#pragma once

#include "model/SkinRegion.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

// The files of a skin directory: their names and the exact bytes of every text file. Shared by
// the writer (Exporter) and the readers. Text files are UTF-8 with line feeds, numbers in
// fixed-point notation with a full stop whatever the user's locale.
namespace SkinDirFormat {

inline const QString regionsFile = QStringLiteral("regions.txt");
inline const QString backgroundPng = QStringLiteral("background.png");
inline const QString backgroundOpacityFile = QStringLiteral("background.opacity");
inline const QString fontColorFile = QStringLiteral("font.color");
inline const QString videoFontColorFile = QStringLiteral("video.font.color");
inline const QString bgSlotsFile = QStringLiteral("bg_slots.txt");
inline const QString libraryTransformFile = QStringLiteral("bg_library.transform");
inline const QString libraryPng = QStringLiteral("bg_library.png");
inline const QString libraryGif = QStringLiteral("bg_library.gif");
inline const QString libraryMp4 = QStringLiteral("bg_library.mp4");
inline const QString libraryMov = QStringLiteral("bg_library.mov");
inline const QString libraryFramesDir = QStringLiteral("bg_library_frames");
inline const QString libraryFpsFile = QStringLiteral("bg_library.fps");
inline const QString videoSafeFile = QStringLiteral("video.safe");
// A hidden file every export writes before it changes anything else in the directory, so that a
// directory an export began is known as a skin directory even before it holds regions.txt.
inline const QString markerFile = QStringLiteral(".vellacor-skin");
inline const QByteArray markerText = QByteArrayLiteral("Vellacor skin directory\n");

// The extension of region pictures and the suffix of icon template files.
inline const QString pngExtension = QStringLiteral("png");
inline const QString binExtension = QStringLiteral("bin");

// The comment lines, without their line feeds.
inline const QString regionsHeader =
    QStringLiteral("# 分区皮肤：名称 x y w h [不透明度]    (x/y/w/h 为窗口宽高的比例 0~1)");
inline const QString regionsPictureHint = QStringLiteral("# 图片放同目录：<名称>.png");
inline const QString bgSlotsHeader = QStringLiteral("# 歌单底图：名称 y0 y1 不透明度");

// The band key of the only line of bg_slots.txt.
inline const QString libraryBandKey = QStringLiteral("library");

// Keys shorter than this many characters are padded with blanks in regions.txt.
inline constexpr int keyFieldWidth = 10;

// Files of older layouts that every export removes, in the order it removes them ("video.safe"
// is removed separately, later).
QStringList legacyFiles();
// The four "bg_library.*" files removed before a library background is written.
QStringList libraryBackgroundFiles();

// key + ".png"
QString regionPictureName(const QString &key);

// The stems of the pictures the directory keeps for itself: background.png, which the export
// writes, and the pictures the clean-up deletes (the still library background and the files of
// older layouts). A region keyed with one of them would lose its picture.
QStringList reservedPictureStems();

// The keys under which regions are exported, in the order given: every key cleaned with
// SkinRegion::sanitizeKey, then made to name a picture of its own. A key that is reserved, or
// that an earlier key already names (ignoring case and Unicode normalisation, as the file
// systems of macOS do), gets the first free suffix "_2", "_3", ...; the stem is shortened so that
// the key stays within SkinRegion::maxKeyBytes. The first region with a given key keeps it, and
// a key that collides with nothing is returned exactly.
QStringList exportKeys(const QStringList &keys);

// The key padded on the right with blanks to keyFieldWidth user-perceived characters; a longer
// key is returned as it is.
QString paddedKey(const QString &key);

// One region line "key x y w h opacity\n" ("%.3f" for the geometry, "%.2f" for the opacity,
// the values as the region holds them).
QByteArray regionLine(const SkinRegion &region);
// The two comment lines followed by one line per region, in the given order.
QByteArray regionsText(const QList<SkinRegion> &regions);

// background.opacity: "%.2f\n"
QByteArray opacityText(double opacity);
// font.color and video.font.color: "#RRGGBB\n"
QByteArray fontColorText(const QColor &color);
// bg_slots.txt: the comment line, then "library %.3f 1.000 %.2f\n" from y0 and the opacity.
QByteArray bgSlotsText(double y0, double opacity);
// bg_library.transform: "%.3f %.3f %.3f\n"
QByteArray libraryTransformText(double scale, double offsetX, double offsetY);

} // namespace SkinDirFormat
