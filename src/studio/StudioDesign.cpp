#include "studio/StudioDesign.h"

#include "studio/StudioTexts.h"

#include "export/Exporter.h"
#include "export/ImageLoader.h"
#include "model/BlankTrim.h"
#include "model/NumberText.h"
#include "model/RegionPalette.h"
#include "model/SkinFontColor.h"
#include "platform/AppPaths.h"
#include "platform/Preferences.h"
#include "store/ProjectFile.h"
#include "store/SkinSlots.h"

#include <algorithm>
#include <cmath>

#include <QFileInfo>
#include <QSet>

namespace Internal {

QString fileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

} // namespace Internal

std::optional<QString> StudioDesign::slotKeyForTag(int tag)
{
    if (tag < 0 || tag >= slotKeys.size()) {
        return std::nullopt;
    }
    return slotKeys.at(tag);
}

bool StudioDesign::isMovingPicture(const QString &path)
{
    static const QSet<QString> moving = {QStringLiteral("gif"), QStringLiteral("mp4"),
                                         QStringLiteral("mov"), QStringLiteral("m4v")};
    return moving.contains(QFileInfo(path).suffix().toLower());
}

QString StudioDesign::cleanSkinName(const QString &text)
{
    return Exporter::safeSkinName(text);
}

QMap<QString, double> StudioDesign::defaultSlotOpacities()
{
    QMap<QString, double> opacities;
    for (const QString &key : slotKeys) {
        opacities.insert(key, 1.0);
    }
    return opacities;
}

StudioDesign::StudioDesign()
{
    resetDesign();
    m_exportRoot = AppPaths::exportRoot();
    const QList<int> numbers = SkinSlots::customSlotIndices();
    m_skinName = SkinSlots::customName(numbers.isEmpty() ? 1 : numbers.first());
}

void StudioDesign::resetDesign()
{
    m_regions = SkinRegion::defaults();
    m_selectedIndex = 0;
    m_bgOpacity = 0.35;
    m_fontColor = SkinFontColor::color(QString::fromLatin1(SkinFontColor::defaultHex));
    m_slotImagePaths.clear();
    m_slotOpacities = defaultSlotOpacities();
    m_slotMid = 0.42;
    m_slotLibrary = 0.64;
    m_photoTransform = PhotoTransform();
    m_libraryTransform = PhotoTransform();
    m_iconReplacements.clear();
}

const SkinRegion *StudioDesign::selectedRegion() const
{
    return hasValidSelection() ? &m_regions.at(m_selectedIndex) : nullptr;
}

bool StudioDesign::hasValidSelection() const
{
    return m_selectedIndex >= 0 && m_selectedIndex < m_regions.size();
}

bool StudioDesign::canEditSelectedRegion() const
{
    return hasValidSelection() && !m_regions.at(m_selectedIndex).locked;
}

void StudioDesign::setPhotoTransform(const PhotoTransform &transform)
{
    m_photoTransform.scale = PhotoTransform::clampedScale(transform.scale);
    m_photoTransform.offsetX = PhotoTransform::clampedOffset(transform.offsetX);
    m_photoTransform.offsetY = PhotoTransform::clampedOffset(transform.offsetY);
}

void StudioDesign::setIconReplacements(const QMap<QString, QString> &replacements)
{
    m_iconReplacements = replacements;
}

void StudioDesign::reloadExportRoot()
{
    m_exportRoot = AppPaths::exportRoot();
}

StudioResult StudioDesign::chooseExportDir(const QString &path)
{
    Preferences::setText(AppPaths::keyExportRoot, path);
    reloadExportRoot();
    StudioResult result = StudioResult::withStatus(StudioTexts::exportDirChosen(path));
    result.exportRootChanged = true;
    return result;
}

// ---- Selection ----

int StudioDesign::clampSelection()
{
    if (m_selectedIndex >= m_regions.size()) {
        m_selectedIndex = int(m_regions.size()) - 1;
    }
    return m_selectedIndex;
}

StudioResult StudioDesign::canvasDidSelect(int index)
{
    if (index < 0 || index >= m_regions.size()) {
        return {};
    }
    m_selectedIndex = index;
    return StudioResult::refreshing(Refresh::Full);
}

// ---- Regions ----

StudioResult StudioDesign::addRegion()
{
    const int n = int(m_regions.size());
    // Every region must survive the next save and load of the project.
    if (n >= ProjectFile::maxRegions) {
        return StudioResult::withStatus(StudioTexts::regionLimitReached(ProjectFile::maxRegions));
    }
    QSet<QString> keys;
    for (const SkinRegion &region : std::as_const(m_regions)) {
        keys.insert(region.key);
    }
    int number = n + 1;
    QString key = QStringLiteral("region%1").arg(number);
    while (keys.contains(key)) {
        ++number;
        key = QStringLiteral("region%1").arg(number);
    }

    SkinRegion region;
    region.key = key;
    region.title = key;
    region.x = 0.3;
    region.y = 0.37;
    region.w = 0.4;
    region.h = 0.12;
    region.opacity = 0.5;
    region.color = paletteColor(n);
    m_regions.append(region);
    m_selectedIndex = int(m_regions.size()) - 1;
    return StudioResult::refreshing(Refresh::Full, StudioTexts::regionAdded(key));
}

StudioResult StudioDesign::deleteRegion()
{
    if (!hasValidSelection()) {
        return StudioResult::withStatus(StudioTexts::nothingToDelete());
    }
    if (m_regions.at(m_selectedIndex).locked) {
        return StudioResult::withStatus(StudioTexts::deleteLocked());
    }
    const QString key = m_regions.at(m_selectedIndex).key;
    m_regions.removeAt(m_selectedIndex);
    const int last = int(m_regions.size()) - 1;
    m_selectedIndex = m_regions.isEmpty() ? -1 : std::min(m_selectedIndex, last);
    return StudioResult::refreshing(Refresh::Full,
                                    StudioTexts::regionDeleted(key, m_regions.isEmpty()));
}

StudioResult StudioDesign::setRegionLocked(bool locked, int index)
{
    if (index < 0 || index >= m_regions.size()) {
        return {};
    }
    SkinRegion &region = m_regions[index];
    region.locked = locked;
    m_selectedIndex = index;
    return StudioResult::refreshing(Refresh::Full, StudioTexts::regionLocked(region.key, locked));
}

StudioResult StudioDesign::regionLockButtonClicked(int row)
{
    if (row < 0 || row >= m_regions.size()) {
        return {};
    }
    return setRegionLocked(!m_regions.at(row).locked, row);
}

StudioResult StudioDesign::canvasDidChangeRegion(int index, const QList<SkinRegion> &canvasRegions)
{
    if (index < 0 || index >= m_regions.size() || index >= canvasRegions.size()) {
        return {};
    }
    if (m_regions.at(index).locked) {
        return {};
    }
    m_regions[index] = canvasRegions.at(index);
    m_selectedIndex = index;
    return StudioResult::refreshing(Refresh::RegionDrag);
}

StudioResult StudioDesign::chooseRegionImage(const QString &path)
{
    if (!canEditSelectedRegion()) {
        return {};
    }
    const QString name = Internal::fileName(path);
    if (Exporter::loadCGImage(path).isNull()) {
        return StudioResult::withAlert(StudioTexts::unreadablePicture(name));
    }
    SkinRegion &region = m_regions[m_selectedIndex];
    region.imagePath = path;
    return StudioResult::refreshing(Refresh::Full, StudioTexts::regionImageSet(region.key, name));
}

StudioResult StudioDesign::clearRegionImage()
{
    if (!canEditSelectedRegion()) {
        return {};
    }
    SkinRegion &region = m_regions[m_selectedIndex];
    region.imagePath.reset();
    return StudioResult::refreshing(Refresh::Full, StudioTexts::regionImageCleared(region.key));
}

// ---- Background and partitions ----

StudioResult StudioDesign::bgOpacityChanged(double value)
{
    m_bgOpacity = value;
    return StudioResult::refreshing(Refresh::Full);
}

StudioResult StudioDesign::pickSlotImage(const QString &key, const QString &path)
{
    const QString name = Internal::fileName(path);
    const bool moving = isMovingPicture(path);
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
        result.alert = StudioTexts::movingPictureTooLarge();
    }
    return result;
}

StudioResult StudioDesign::clearSlotImage(const QString &key)
{
    m_slotImagePaths.remove(key);
    return StudioResult::refreshing(Refresh::Full, StudioTexts::slotImageCleared(key));
}

StudioResult StudioDesign::slotOpacityChanged(const QString &key, double value)
{
    m_slotOpacities.insert(key, value);
    return StudioResult::refreshing(Refresh::Full);
}

// ---- Library-picture transform ----

StudioResult StudioDesign::applyPhotoParam(int tag, double value)
{
    if (std::isnan(value)) {
        return {};
    }
    switch (tag) {
    case tagLibraryScale:
        m_libraryTransform.scale = PhotoTransform::clampedScale(value);
        break;
    case tagLibraryOffsetX:
        m_libraryTransform.offsetX = PhotoTransform::clampedOffset(value);
        break;
    case tagLibraryOffsetY:
        m_libraryTransform.offsetY = PhotoTransform::clampedOffset(value);
        break;
    default:
        return {};
    }
    return StudioResult::refreshing(Refresh::LibraryTransform);
}

StudioResult StudioDesign::photoFieldChanged(int tag, const QString &text)
{
    double shown = 0;
    switch (tag) {
    case tagLibraryScale:
        shown = m_libraryTransform.scale;
        break;
    case tagLibraryOffsetX:
        shown = m_libraryTransform.offsetX;
        break;
    case tagLibraryOffsetY:
        shown = m_libraryTransform.offsetY;
        break;
    default:
        return {};
    }
    const std::optional<double> typed = NumberText::parseDecimal(trimmedBlanksAndTabs(text));
    // "nan" reads as a number but is no value a transform can take: it counts as not a number.
    const bool usable = typed && !std::isnan(*typed);
    return applyPhotoParam(tag, usable ? *typed : shown);
}

StudioResult StudioDesign::resetPhotoTransform()
{
    m_libraryTransform = PhotoTransform();
    return StudioResult::refreshing(Refresh::LibraryTransform,
                                    StudioTexts::libraryTransformReset());
}

QString StudioDesign::fitCanvasStatus()
{
    return StudioTexts::canvasFitted();
}

// ---- Whole-window photo ----

void StudioDesign::setPhoto(const QImage &photo, const std::optional<QString> &path)
{
    m_photoImage = photo;
    m_photoPath = photo.isNull() ? std::nullopt : path;
    ++m_photoRevision;
}

StudioResult StudioDesign::loadPhoto(const QString &path)
{
    const QImage photo = Exporter::loadCGImage(path);
    if (photo.isNull()) {
        return StudioResult::withAlert(StudioTexts::unreadablePicture(Internal::fileName(path)));
    }
    setPhoto(photo, path);
    return StudioResult::refreshing(Refresh::Full);
}

StudioResult StudioDesign::clearPhoto()
{
    setPhoto(QImage(), std::nullopt);
    return StudioResult::refreshing(Refresh::Full);
}

// ---- Start-up ----

StudioResult StudioDesign::applyRegionTransforms(const QList<RegionTransformEntry> &list)
{
    if (list.isEmpty()) {
        return {};
    }
    for (const RegionTransformEntry &entry : list) {
        for (SkinRegion &region : m_regions) {
            if (region.key == entry.key) {
                region.imageScale = SkinRegion::clampedImageScale(entry.scale);
                region.imageOffsetX = SkinRegion::clampedImageOffset(entry.offsetX);
                region.imageOffsetY = SkinRegion::clampedImageOffset(entry.offsetY);
                break;
            }
        }
    }
    return StudioResult::refreshing(Refresh::Full);
}

void StudioDesign::applyRegionImages(const QList<RegionImageEntry> &list,
                                     QList<SkinRegion> &regions)
{
    for (const RegionImageEntry &entry : list) {
        for (SkinRegion &region : regions) {
            if (region.key == entry.key) {
                region.imagePath = entry.path;
                break;
            }
        }
    }
}

StudioResult StudioDesign::applyRegionImages(const QList<RegionImageEntry> &list)
{
    applyRegionImages(list, m_regions);
    return StudioResult::refreshing(Refresh::Full);
}

StudioResult StudioDesign::preparePreviewDemo(int regionCount,
                                              const QList<RegionImageEntry> &regionImages)
{
    const int count = int(std::clamp<qsizetype>(regionCount, 1, ProjectFile::maxRegions));
    QList<SkinRegion> regions = count == 4 ? SkinRegion::defaults() : SkinRegion::gridLayout(count);
    applyRegionImages(regionImages, regions);
    m_regions = regions;
    m_selectedIndex = m_regions.isEmpty() ? -1 : 0;
    return StudioResult::refreshing(Refresh::Full);
}
