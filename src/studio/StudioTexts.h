#pragma once

#include "platform/Alert.h"

#include <QString>
#include <QStringList>

// The status texts, alerts and questions of the studio's operations, built from their fixed
// pieces and the names and numbers they mention.
namespace StudioTexts {

// Regions
QString regionAdded(const QString &key);
QString regionLimitReached(qsizetype limit);
QString nothingToDelete();
QString deleteLocked();
QString regionDeleted(const QString &key, bool noneLeft);
QString regionLocked(const QString &key, bool locked);
QString regionImageSet(const QString &key, const QString &fileName);
QString regionImageCleared(const QString &key);

// Pictures
Alert unreadablePicture(const QString &fileName);
Alert movingPictureTooLarge();
QString slotMovingLoaded(const QString &fileName);
QString slotStillLoaded(const QString &key, const QString &fileName);
QString slotImageCleared(const QString &key);
QString libraryTransformReset();
QString canvasFitted();

// Projects, skin directories and slots
Alert missingPhoto(const QString &path);
QString iconTemplateGone(const QString &name);
QString iconFormatUnsupported(const QString &name, qint64 fmt);
QString iconSourceUnreadable(const QString &name);
QString slotLoaded(const QString &name, qsizetype regionCount);
Alert slotSaveFailed(const QString &description);
QString exportDirChosen(const QString &path);
QString projectOpened(const QString &path);
Alert projectOpenFailed(const QString &description);
QString projectSaved(const QString &path);
Alert projectSaveFailed(const QString &description);
// Reading kept only the first regions of a design.
QString regionsOmitted(qsizetype keptCount, qsizetype omittedCount);
// A slot project that could not be read (reason) was moved aside to keptPath.
Alert slotProjectKeptUnreadable(const QString &name, const QString &reason,
                                const QString &keptPath);
// A slot project with more regions than are read was moved aside to keptPath.
Alert slotProjectKeptTooManyRegions(const QString &name, qsizetype regionCount,
                                    const QString &keptPath);
// A slot project that could not be read could not be moved aside either.
Alert slotProjectNotKept(const QString &name, const QString &path);
QString slotProjectNotReplaced(const QString &path);

// Slot workflow
QString slotSwitched(const QString &displayName);
Alert slotsFull();
QString slotCreated(const QString &name);
Alert noSlotSelected();
Alert lastSlot();
QString deleteSlotQuestion(const QString &name);
QString deleteSlotInformative();
QString deleteButton();
QString slotDeleted(const QString &name);
QString defaultSkinCleared();
QString notConfigured();
QString savedWithRegions(int regionCount);
QString defaultBadge();
QString statusSkin(const QString &displayName);
QString statusMeta(bool configured, qsizetype regionCount);
QString statusNoSkin();
QString statusNoDefault();

// Export
Alert missingBase();
Alert nothingToShow();
QString backgroundOnlyTitle();
QString backgroundOnlyText(double backgroundOpacity);
QString tooManyRegionsTitle();
QString tooManyRegionsText(qsizetype regionCount);
QString tooManyRegionsContinue();
QString continueExport();
QString cancel();
QString movingLibraryUnreadable(const QString &path);
QString stillLibraryUnreadable();
QString exportReport(const QString &dir, int regionCount, int canvasWidth, int canvasHeight,
                     int iconCount, const QStringList &notes);
QString defaultSkinLine(const QString &name);
QString skinSaved(const QString &name);
Alert exportFailed(const QString &message);
QString sharedSkinDirTitle();
QString sharedSkinDirText(const QStringList &otherSlots, const QString &dir);
QString exportAnyway();

} // namespace StudioTexts
