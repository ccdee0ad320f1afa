/*
 * Holds the settings drawn behind the regions and turns each control's change into a state change
 * plus the refresh the window needs. Whole sets of settings come from resetSettings, applyProject
 * or applySkinDir, and fillProject writes them back out. Both transforms are edited through the
 * same helpers, which number the fields 0 to 2 after the first tag of their group is subtracted.
 * The photo, its path and its revision change together in setPhoto. A change that is refused or
 * has no effect on a transform or the font colour is answered with an empty result or an alert.
 */
#include "studio/DesignBackdrop.h"

#include "studio/InspectorTexts.h"
#include "studio/StudioTexts.h"

#include "export/ImageLoader.h"
#include "model/BlankTrim.h"
#include "model/NumberText.h"
#include "model/SkinFontColor.h"
#include "store/LibraryPreview.h"
#include "store/ProjectFile.h"
#include "store/SkinDirReader.h"

#include <QFileInfo>
#include <QSet>

#include <cmath>

namespace {

const QString libraryKey = QStringLiteral("library");

QString fileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

// A missing value becomes the resting one, scale 1 or offset 0, before clamping.
PhotoTransform clampedTransform(const std::optional<double> &scale,
                                const std::optional<double> &offsetX,
                                const std::optional<double> &offsetY)
{
    PhotoTransform transform;
    transform.scale = PhotoTransform::clampedScale(scale.value_or(1));
    transform.offsetX = PhotoTransform::clampedOffset(offsetX.value_or(0));
    transform.offsetY = PhotoTransform::clampedOffset(offsetY.value_or(0));
    return transform;
}

// The fields of a transform as its three controls number them: 0 the scale, 1 the horizontal
// and 2 the vertical offset. Nothing for another number.
std::optional<double> transformField(const PhotoTransform &transform, int field)
{
    switch (field) {
    case 0:
        return transform.scale;
    case 1:
        return transform.offsetX;
    case 2:
        return transform.offsetY;
    default:
        return std::nullopt;
    }
}

// Sets a field, clamped as its control clamps; false (and nothing changed) for another number or
// a value that is no number.
bool setTransformField(PhotoTransform &transform, int field, double value)
{
    // NaN is turned away before clamping, since it has no place in an ordered range. Infinity is
    // not caught here and goes on to the clamp.
    if (std::isnan(value)) {
        return false;
    }
    switch (field) {
    case 0:
        transform.scale = PhotoTransform::clampedScale(value);
        return true;
    case 1:
        transform.offsetX = PhotoTransform::clampedOffset(value);
        return true;
    case 2:
        transform.offsetY = PhotoTransform::clampedOffset(value);
        return true;
    default:
        return false;
    }
}

// A field's typed text, trimmed of blanks and tabs, or the value it showed when the text is no
// number ("nan" reads as one but no transform can take it).
double typedOrShown(const QString &text, double shown)
{
    const std::optional<double> typed = NumberText::parseDecimal(trimmedBlanksAndTabs(text));
    // The NaN test matters because setTransformField would refuse the value and the caller would
    // then get no refresh.
    return typed && !std::isnan(*typed) ? *typed : shown;
}

} // namespace

std::optional<QString> DesignBackdrop::slotKeyForTag(int tag)
{
    // Tags 0, 1 and 2 give upper, lower and library; -1 and 3 give nothing.
    if (tag < 0 || tag >= slotKeys.size()) {
        return std::nullopt;
    }
    return slotKeys.at(tag);
}

bool DesignBackdrop::isMovingPicture(const QString &path)
{
    static const QSet<QString> moving = {QStringLiteral("gif"), QStringLiteral("mp4"),
                                         QStringLiteral("mov"), QStringLiteral("m4v")};
    // Judged by the last suffix alone, in either case: "intro.MP4" is moving, "intro.gif.png" is
    // not. The file is not opened.
    return moving.contains(QFileInfo(path).suffix().toLower());
}

QMap<QString, double> DesignBackdrop::defaultSlotOpacities()
{
    QMap<QString, double> opacities;
    for (const QString &key : slotKeys) {
        opacities.insert(key, 1.0);
    }
    return opacities;
}

DesignBackdrop::DesignBackdrop()
{
    resetSettings();
}

// The photo, its path and its revision are left alone. The boundaries 0.42 and 0.64 are also the
// fallbacks in applyProject, so both places must change together.
void DesignBackdrop::resetSettings()
{
    m_bgOpacity = 0.35;
    m_fontColor = SkinFontColor::color(QString::fromLatin1(SkinFontColor::defaultHex));
    m_slotImagePaths.clear();
    m_slotOpacities = defaultSlotOpacities();
    m_slotMid = 0.42;
    m_slotLibrary = 0.64;
    m_photoTransform = PhotoTransform();
    m_libraryTransform = PhotoTransform();
}

bool DesignBackdrop::hasNativeBackground() const
{
    // Pictures under upper or lower do not count here. The path must exist at the time of the
    // call, and a folder of frames passes as well as a file.
    for (const QString &key : {QStringLiteral("topbar"), libraryKey}) {
        const QString path = m_slotImagePaths.value(key);
        if (!path.isEmpty() && QFileInfo::exists(path)) {
            return true;
        }
    }
    return false;
}

void DesignBackdrop::setPhotoTransform(const PhotoTransform &transform)
{
    // The plain numbers go in as filled optionals, so the fallbacks of clampedTransform are not
    // used here.
    m_photoTransform = clampedTransform(transform.scale, transform.offsetX, transform.offsetY);
}

void DesignBackdrop::setSlotImagePath(const QString &key, const QString &path)
{
    m_slotImagePaths.insert(key, path);
}

// The project's photoPath is not read here, so a caller that wants the photo has to load it as
// well. Opacities and boundaries are taken as stored, without clamping.
void DesignBackdrop::applyProject(const ProjectFile &project)
{
    m_bgOpacity = project.backgroundOpacity;
    m_fontColor = SkinFontColor::color(project.fontColor);
    m_slotImagePaths = project.slotImages.value_or(QMap<QString, QString>());
    // The defaults go in first so that a partition the project leaves out still has an opacity: a
    // project with only upper at 0.5 ends with upper 0.5, lower 1 and library 1.
    m_slotOpacities = defaultSlotOpacities();
    if (project.slotOpacity) {
        for (auto it = project.slotOpacity->cbegin(); it != project.slotOpacity->cend(); ++it) {
            m_slotOpacities.insert(it.key(), it.value());
        }
    }
    m_slotMid = project.slotMid.value_or(0.42);
    m_slotLibrary = project.slotLibrary.value_or(0.64);
    m_photoTransform =
        clampedTransform(project.photoScale, project.photoOffsetX, project.photoOffsetY);
    m_libraryTransform = clampedTransform(project.libraryImageScale, project.libraryImageOffsetX,
                                          project.libraryImageOffsetY);
}

void DesignBackdrop::fillProject(ProjectFile &project) const
{
    // An empty path stands for no photo. The optional fields are all filled in, so applyProject
    // needs none of its fallbacks for a project written here.
    project.photoPath = m_photoPath.value_or(QString());
    project.backgroundOpacity = m_bgOpacity;
    project.fontColor = SkinFontColor::hex(m_fontColor);
    project.photoScale = m_photoTransform.scale;
    project.photoOffsetX = m_photoTransform.offsetX;
    project.photoOffsetY = m_photoTransform.offsetY;
    project.libraryImageScale = m_libraryTransform.scale;
    project.libraryImageOffsetX = m_libraryTransform.offsetX;
    project.libraryImageOffsetY = m_libraryTransform.offsetY;
    project.slotImages = m_slotImagePaths;
    project.slotOpacity = m_slotOpacities;
    project.slotMid = m_slotMid;
    project.slotLibrary = m_slotLibrary;
}

void DesignBackdrop::applySkinDir(const SkinDirDesign &design)
{
    m_bgOpacity = design.backgroundOpacity;
    m_fontColor = design.fontColor;
    m_slotImagePaths = design.slotImages;
    // Replaces the whole map, with no defaults laid underneath as in applyProject, so the design
    // has to bring an entry for each partition that needs one.
    m_slotOpacities = design.slotOpacity;
    m_slotMid = design.slotMid;
    m_slotLibrary = design.slotLibrary;
    // Also raises the photo revision when the design has no photo, because the old one is dropped.
    setPhoto(design.photo, design.photoPath);
    m_photoTransform = PhotoTransform();
    m_libraryTransform = PhotoTransform();
}

StudioResult DesignBackdrop::bgOpacityChanged(double value)
{
    m_bgOpacity = value;
    return StudioResult::refreshing(Refresh::Full);
}

StudioResult DesignBackdrop::pickSlotImage(const QString &key, const QString &path)
{
    const QString name = fileName(path);
    // A folder of frames plays only in the library band, as an exported skin's own folder does.
    const bool frames = key == slotKeys.last() && LibraryPreview::isFramesFolder(path);
    const bool moving = frames || isMovingPicture(path);
    // Moving files and frame folders skip the decoding test; a still picture must decode before
    // the map is changed, so a refused file leaves the previous picture in place.
    if (!moving && Exporter::loadCGImage(path).isNull()) {
        return StudioResult::withAlert(StudioTexts::unreadablePicture(name));
    }
    m_slotImagePaths.insert(key, path);
    if (!moving) {
        return StudioResult::refreshing(Refresh::Full, StudioTexts::slotStillLoaded(key, name));
    }
    StudioResult result =
        StudioResult::refreshing(Refresh::Full, StudioTexts::slotMovingLoaded(name));
    // QFileInfo gives 0 for a size it cannot read, which never warns.
    if (QFileInfo(path).size() > movingPictureWarnBytes) {
        // The picture has already been accepted; the alert is added to the normal result and
        // undoes nothing. A file of exactly movingPictureWarnBytes gives no alert.
        result.alert = StudioTexts::movingPictureTooLarge();
    }
    return result;
}

StudioResult DesignBackdrop::clearSlotImage(const QString &key)
{
    // The partition's opacity stays, so a picture chosen later appears with the same setting. A
    // key without a picture still gives the refresh and the status.
    m_slotImagePaths.remove(key);
    return StudioResult::refreshing(Refresh::Full, StudioTexts::slotImageCleared(key));
}

StudioResult DesignBackdrop::slotOpacityChanged(const QString &key, double value)
{
    // Neither key nor value is checked: a new key is added and the value is kept as given.
    m_slotOpacities.insert(key, value);
    return StudioResult::refreshing(Refresh::Full);
}

StudioResult DesignBackdrop::applyPhotoParam(int tag, double value)
{
    // Tag 12 gives field 2, the vertical offset. Tag 20 gives 10 and tag 9 gives -1, which are no
    // fields, so nothing changes.
    if (!setTransformField(m_libraryTransform, tag - tagLibraryScale, value)) {
        return {};
    }
    return StudioResult::refreshing(Refresh::LibraryTransform);
}

StudioResult DesignBackdrop::photoFieldChanged(int tag, const QString &text)
{
    // Serves two purposes: it rejects a tag that is not a library one, and it supplies the value
    // to fall back on. Junk text therefore sets the shown value again and still returns a refresh.
    const std::optional<double> shown = transformField(m_libraryTransform, tag - tagLibraryScale);
    if (!shown) {
        return {};
    }
    return applyPhotoParam(tag, typedOrShown(text, *shown));
}

StudioResult DesignBackdrop::resetPhotoTransform()
{
    m_libraryTransform = PhotoTransform();
    return StudioResult::refreshing(Refresh::LibraryTransform,
                                    StudioTexts::libraryTransformReset());
}

StudioResult DesignBackdrop::applyWindowPhotoParam(int tag, double value)
{
    // The same arithmetic from tag 20: tag 21 gives field 1, the horizontal offset. A library tag
    // such as 11 gives -9 and is ignored. The refresh asked for is the full one, unlike for the
    // library transform.
    if (!setTransformField(m_photoTransform, tag - tagPhotoScale, value)) {
        return {};
    }
    return StudioResult::refreshing(Refresh::Full);
}

StudioResult DesignBackdrop::windowPhotoFieldChanged(int tag, const QString &text)
{
    const std::optional<double> shown = transformField(m_photoTransform, tag - tagPhotoScale);
    if (!shown) {
        return {};
    }
    // Goes through applyWindowPhotoParam, so typed numbers are clamped just as slider values are.
    return applyWindowPhotoParam(tag, typedOrShown(text, *shown));
}

StudioResult DesignBackdrop::resetWindowPhotoTransform()
{
    m_photoTransform = PhotoTransform();
    return StudioResult::refreshing(Refresh::Full, InspectorTexts::photoTransformReset());
}

StudioResult DesignBackdrop::setFontColor(const QColor &color)
{
    if (!color.isValid()) {
        return {};
    }
    // Only the text form reaches the skin, so the colour is kept as that form reads back.
    const QColor kept = SkinFontColor::color(SkinFontColor::hex(color));
    // Compares the colour after its trip through the text form, so a difference that the text
    // cannot express causes no refresh.
    if (kept == m_fontColor) {
        return {};
    }
    m_fontColor = kept;
    return StudioResult::refreshing(Refresh::Full, InspectorTexts::fontColorSet(kept));
}

void DesignBackdrop::setPhoto(const QImage &photo, const std::optional<QString> &path)
{
    m_photoImage = photo;
    // Dropping the path with a null image keeps the rule that there is no path without a photo,
    // whatever the caller passes.
    m_photoPath = photo.isNull() ? std::nullopt : path;
    // Counts assignments, not differences: loading the same file twice raises it by 2. The
    // defaulted operator== compares it too, so backdrops that differ only in this number are
    // unequal.
    ++m_photoRevision;
}

StudioResult DesignBackdrop::loadPhoto(const QString &path)
{
    // Decoded before any member is touched, so a failure keeps the old photo, path and revision.
    // The photo transform is not reset by a new photo.
    const QImage photo = Exporter::loadCGImage(path);
    if (photo.isNull()) {
        return StudioResult::withAlert(StudioTexts::unreadablePicture(fileName(path)));
    }
    setPhoto(photo, path);
    return StudioResult::refreshing(Refresh::Full);
}

StudioResult DesignBackdrop::clearPhoto()
{
    // The photo transform is kept and will apply to the next photo.
    setPhoto(QImage(), std::nullopt);
    return StudioResult::refreshing(Refresh::Full);
}
