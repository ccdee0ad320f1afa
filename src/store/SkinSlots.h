#pragma once

#include "store/RegionLines.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// The numbered skin slots 1 to 20. Slot n is its project file projectPath(n) and its skin
// directory customDir(n). Which numbers exist, the active slot and the default skin live in the
// preferences. No operation reports an error: unreadable folders count as empty, undecodable
// projects fall back, failed deletions are ignored.
namespace SkinSlots {

inline const QString keyActiveSlot = QStringLiteral("activeSlot");
inline const QString keyDefaultSkin = QStringLiteral("defaultSkin");
inline const QString keyCustomSlots = QStringLiteral("customSlotIndices");
inline constexpr int maxSlotCount = 20;

// The slot number of "slot<n>" with n a plain decimal number 1...20; nothing otherwise.
std::optional<int> parse(const QString &id);
// "slot" + n.
QString slotID(int n);

// The home folder.
QString home();
// home/Lumeshade/projects
QString projectsDir();
// projectsDir()/slot<n>.skinproj
QString projectPath(int n);
// "自定义皮肤" + n: the slot's default name and the name of its skin directory.
QString customName(int n);
// customName(n) inside AppPaths::exportRoot().
QString customDir(int n);

// The ascending list of slot numbers. A stored list that is missing, empty or not a list of
// integers is rebuilt from the files on disk ({1, 2, 3} plus the numbers of slot*.* in the
// projects folder and 自定义皮肤* in the export root, at most 20) and stored.
QList<int> customSlotIndices();
// Stores the numbers in 1...20, without repeats, ascending.
void setCustomSlotIndices(const QList<int> &numbers);

// Adds a slot and returns its number, or nothing when 20 slots exist. The new number is one
// more than the highest; when the highest is already 20 the lowest free number is taken, so the
// returned number is always in the list afterwards.
std::optional<int> addCustomSlot();
// Deletes the slot's project file and skin directory (only ever inside the projects folder and
// the export root), takes n out of the list and forgets the default skin when it was this slot's.
void removeCustomSlot(int n);

// The "activeSlot" preference; "slot1" when absent.
QString activeSlotID();
void setActiveSlotID(const QString &id);

// The "defaultSkin" preference; nothing when absent or empty. Nothing or an empty text removes it.
std::optional<QString> defaultSkinName();
void setDefaultSkinName(const std::optional<QString> &name);

// The skin name stored in the slot's project (as stored) when it is not blank, else
// customName(n); "原版" for an id that names no slot.
QString displayName(const QString &id);
// The slot has a project file or a regions.txt in its skin directory.
bool isConfigured(const QString &id);
// Entries of the slot project's regions, or else valid lines of its regions.txt; 0 for no slot.
int regionCount(const QString &id);
// The two card colours of the slot (six pairs, repeating); nothing for an id that names no
// slot (the UI then uses the theme's line and card colours).
std::optional<std::pair<QColor, QColor>> thumbColors(const QString &id);

// The region lines of a regions.txt; empty when it cannot be read.
QList<RegionLine> parseRegionLines(const QString &path);

} // namespace SkinSlots
