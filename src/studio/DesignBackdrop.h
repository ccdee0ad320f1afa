#pragma once

#include "studio/StudioResult.h"

#include "model/PhotoTransform.h"

#include <QColor>
#include <QImage>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

struct ProjectFile;
struct SkinDirDesign;

// Everything behind the regions: the whole-window photo and its transform, the background
// opacity and the font colour, the partition pictures with their opacities and boundaries, and
// the library picture's transform. A plain value: copies are cheap (the photo and the maps are
// shared until one of them changes).
class DesignBackdrop
{
public:
    // The background partitions; a partition control's tag is its position in this list.
    static inline const QStringList slotKeys = {QStringLiteral("upper"), QStringLiteral("lower"),
                                                QStringLiteral("library")};
    // A moving library picture above this size is warned about.
    static constexpr qint64 movingPictureWarnBytes = 41943040;
    // Tags of the library-picture transform sliders and fields.
    static constexpr int tagLibraryScale = 10;
    static constexpr int tagLibraryOffsetX = 11;
    static constexpr int tagLibraryOffsetY = 12;
    // Tags of the whole-window photo's transform sliders and fields.
    static constexpr int tagPhotoScale = 20;
    static constexpr int tagPhotoOffsetX = 21;
    static constexpr int tagPhotoOffsetY = 22;

    // The partition key of a control's tag; nothing outside slotKeys.
    static std::optional<QString> slotKeyForTag(int tag);
    // True for a file that the library partition takes without decoding (gif, mp4, mov, m4v).
    static bool isMovingPicture(const QString &path);
    // upper, lower and library at 1.0.
    static QMap<QString, double> defaultSlotOpacities();

    // Opacity 0.35, the default font colour, no photo, no partition pictures, opacities 1,
    // boundaries 0.42 and 0.64, both transforms at rest.
    DesignBackdrop();

    double backgroundOpacity() const { return m_bgOpacity; }
    QColor fontColor() const { return m_fontColor; }
    const QMap<QString, QString> &slotImagePaths() const { return m_slotImagePaths; }
    const QMap<QString, double> &slotOpacities() const { return m_slotOpacities; }
    double slotMid() const { return m_slotMid; }
    double slotLibrary() const { return m_slotLibrary; }
    // Where the whole-window photo came from; nothing without a photo.
    const std::optional<QString> &photoPath() const { return m_photoPath; }
    // The whole-window photo; a null image without one.
    const QImage &photoImage() const { return m_photoImage; }
    // Goes up by one whenever the photo is loaded or removed.
    int photoRevision() const { return m_photoRevision; }
    const PhotoTransform &photoTransform() const { return m_photoTransform; }
    const PhotoTransform &libraryTransform() const { return m_libraryTransform; }
    // A top-bar or library picture that exists: the export has something to show without
    // regions.
    bool hasNativeBackground() const;

    // Back to the defaults, the photo kept.
    void resetSettings();
    // The photo transform, clamped (start-up's --scale/--offx/--offy).
    void setPhotoTransform(const PhotoTransform &transform);
    // A partition picture taken as it is (no file check).
    void setSlotImagePath(const QString &key, const QString &path);

    // The project's background settings (clamped transforms); the photo is left to the caller.
    void applyProject(const ProjectFile &project);
    // The background settings into a project.
    void fillProject(ProjectFile &project) const;
    // The settings and photo read from a skin directory; both transforms at rest.
    void applySkinDir(const SkinDirDesign &design);

    StudioResult bgOpacityChanged(double value);
    // The picture chosen in a partition row's panel.
    StudioResult pickSlotImage(const QString &key, const QString &path);
    StudioResult clearSlotImage(const QString &key);
    StudioResult slotOpacityChanged(const QString &key, double value);

    // Tag 10 scale (0.2…3), 11 and 12 offsets (−1…1); other tags do nothing.
    StudioResult applyPhotoParam(int tag, double value);
    // A field's text, trimmed of blanks and tabs; text that is no number keeps the value the
    // field showed.
    StudioResult photoFieldChanged(int tag, const QString &text);
    StudioResult resetPhotoTransform();

    // The whole-window photo's own transform, with the library transform's rules: tag 20 scale
    // (0.2…3), 21 and 22 offsets (−1…1); a field's junk keeps the value; other tags do nothing.
    StudioResult applyWindowPhotoParam(int tag, double value);
    StudioResult windowPhotoFieldChanged(int tag, const QString &text);
    StudioResult resetWindowPhotoTransform();

    // The video panel's font colour (font.color); an invalid colour changes nothing.
    StudioResult setFontColor(const QColor &color);

    // Decodes the file; an undecodable file leaves the state as it was and gives an alert.
    StudioResult loadPhoto(const QString &path);
    // No photo, no path; the revision goes up.
    StudioResult clearPhoto();

    bool operator==(const DesignBackdrop &) const = default;

private:
    void setPhoto(const QImage &photo, const std::optional<QString> &path);

    double m_bgOpacity = 0.35;
    QColor m_fontColor;
    QMap<QString, QString> m_slotImagePaths;
    QMap<QString, double> m_slotOpacities;
    double m_slotMid = 0.42;
    double m_slotLibrary = 0.64;
    std::optional<QString> m_photoPath;
    QImage m_photoImage;
    int m_photoRevision = 0;
    PhotoTransform m_photoTransform;
    PhotoTransform m_libraryTransform;
};
