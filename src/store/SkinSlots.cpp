/*
 * Maps slot numbers and ids to their files and keeps the list of slots, the active slot and the
 * default skin in the preferences. Adding and removing a slot both read the list through
 * customSlotIndices, change it and store it through setCustomSlotIndices, which puts it in order.
 * Functions that take an id send it through parse and use a fallback when it names no slot. Files
 * are deleted through removeEntryIn alone, which checks the parent folder first.
 */
#include "SkinSlots.h"

#include "store/ProjectFile.h"
#include "store/RecoveryFiles.h"

#include "export/SkinDirFormat.h"
#include "model/NumberText.h"
#include "platform/AppPaths.h"
#include "platform/FileOps.h"
#include "platform/Preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <set>

namespace SkinSlots {

namespace {

const QString slotPrefix = QStringLiteral("slot");
const QString customPrefix = QStringLiteral("自定义皮肤");

bool inRange(long long n)
{
    return n >= 1 && n <= maxSlotCount;
}

// The positive integer that follows prefix in name, if name is exactly that.
std::optional<long long> numberAfter(const QString &name, const QString &prefix)
{
    if (!name.startsWith(prefix)) {
        return std::nullopt;
    }
    const std::optional<long long> n =
        NumberText::parseInteger(QStringView(name).mid(prefix.size()));
    // "slot0" gives nothing, but "slot25" gives 25: the upper bound is left to the callers, which
    // test it with inRange.
    if (!n || *n <= 0) {
        return std::nullopt;
    }
    return n;
}

// A folder that does not exist gives an empty list. Hidden and System bring in dot files and
// dangling links too.
QStringList entryNames(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                               QDir::System);
}

// The list rebuilt from what the slots left on disk.
QList<int> rebuildFromDisk()
{
    // The set drops repeats and sorts, so the list built from it is ascending. Slots 1 to 3 are in
    // it whatever the disk holds.
    std::set<long long> numbers = {1, 2, 3};
    for (const QString &name : entryNames(projectsDir())) {
        // completeBaseName drops the last extension only: "slot4.skinproj" counts as 4, while
        // "slot4.old.skinproj" leaves "slot4.old" and does not count.
        if (const auto n = numberAfter(QFileInfo(name).completeBaseName(), slotPrefix)) {
            numbers.insert(*n);
        }
    }
    for (const QString &name : entryNames(AppPaths::exportRoot())) {
        // Skin directories are matched by their whole name, with no extension taken off.
        if (const auto n = numberAfter(name, customPrefix)) {
            numbers.insert(*n);
        }
    }
    QList<int> list;
    for (const long long n : numbers) {
        // Numbers above 20 name no slot, so they would be dropped when stored anyway.
        if (inRange(n) && list.size() < maxSlotCount) {
            list.append(int(n));
        }
    }
    return list;
}

// The stored numbers within 1...20, ascending and without repeats.
QList<int> normalized(const QList<int> &numbers)
{
    // {5, 0, 2, 5, 21} becomes {2, 5}.
    std::set<int> unique;
    for (const int n : numbers) {
        if (inRange(n)) {
            unique.insert(n);
        }
    }
    return QList<int>(unique.begin(), unique.end());
}

// Removes the directory entry at path, which must lie directly in parent: a symbolic link is
// removed as a link (its target is never touched), a folder with everything in it, a file as a
// file. Nothing is removed outside parent or parent itself. Relative paths (a relative export
// root preference) are taken from the current folder, as every other file operation takes them.
void removeEntryIn(const QString &path, const QString &parent, bool allowFolder)
{
    if (path.isEmpty() || parent.isEmpty()) {
        return;
    }
    // Made absolute but not resolved, so a link at the end of path still means the link and not
    // its target.
    const QString entry = QFileInfo(path).absoluteFilePath();
    const QString folder = QFileInfo(parent).absoluteFilePath();
    const QFileInfo info(entry);
    // The parents are compared in canonical form, so a folder reached by two spellings still
    // matches. An entry deeper down or elsewhere is left alone.
    if (FileOps::canonical(info.absolutePath()) != FileOps::canonical(folder)) {
        return;
    }
    // Must come before exists() and isDir(), which follow links: a dangling link would count as
    // absent and stay, and a link to a folder would be treated as the folder.
    if (info.isSymLink()) {
        QFile::remove(entry);
        return;
    }
    if (!info.exists()) {
        return;
    }
    if (info.isDir()) {
        // Removing a folder takes everything in it, so the entry itself must also resolve to a
        // place inside folder and not to folder. Without allowFolder, a folder found where a
        // project file should be stays.
        const bool inside = FileOps::isSameOrInside(entry, folder) &&
                            FileOps::canonical(entry) != FileOps::canonical(folder);
        if (allowFolder && inside) {
            FileOps::removePath(entry);
        }
        return;
    }
    QFile::remove(entry);
}

struct ColorPair
{
    const char *first;
    const char *second;
};

// thumbColors picks from these with a remainder of 6, so that number has to change along with the
// table.
constexpr ColorPair thumbPairs[] = {
    {"#1E3A2F", "#3BA776"}, {"#1B2C44", "#4E8FBF"}, {"#35241C", "#B07A4A"},
    {"#5A1220", "#C0303A"}, {"#121008", "#B08A3A"}, {"#0A2440", "#3E9BD4"},
};

// A ProjectFileError becomes an empty result, which sends the callers to their fallback.
std::optional<ProjectFile> readProject(int n, qsizetype *omittedRegions = nullptr)
{
    try {
        return ProjectFile::read(projectPath(n), omittedRegions);
    } catch (const ProjectFileError &) {
        return std::nullopt;
    }
}

} // namespace

std::optional<int> parse(const QString &id)
{
    const std::optional<long long> n = numberAfter(id, slotPrefix);
    // The range is tested while the number is still a long long, so the narrowing below cannot
    // change it.
    if (!n || !inRange(*n)) {
        return std::nullopt;
    }
    return int(*n);
}

QString slotID(int n)
{
    return slotPrefix + QString::number(n);
}

QString home()
{
    return AppPaths::home();
}

QString projectsDir()
{
    return AppPaths::kitDir() + QStringLiteral("/projects");
}

QString projectPath(int n)
{
    return projectsDir() + QLatin1Char('/') + slotID(n) + QStringLiteral(".skinproj");
}

QString customName(int n)
{
    return customPrefix + QString::number(n);
}

QString customDir(int n)
{
    return QDir::cleanPath(AppPaths::exportRoot() + QLatin1Char('/') + customName(n));
}

QList<int> customSlotIndices()
{
    if (const std::optional<QList<int>> stored = Preferences::intList(keyCustomSlots)) {
        // A stored list with no usable number, such as {0, 30}, comes out empty and is rebuilt
        // like a missing one. Since a rebuilt list has at least 1, 2 and 3, callers get no empty
        // list, and a mere read may write the preference.
        const QList<int> list = normalized(*stored);
        if (!list.isEmpty()) {
            return list;
        }
    }
    const QList<int> rebuilt = rebuildFromDisk();
    setCustomSlotIndices(rebuilt);
    return rebuilt;
}

void setCustomSlotIndices(const QList<int> &numbers)
{
    Preferences::setIntList(keyCustomSlots, normalized(numbers));
}

std::optional<int> addCustomSlot()
{
    QList<int> list = customSlotIndices();
    // The list holds distinct numbers from 1 to 20, so fewer than 20 of them leave a gap. That is
    // what ends the search below.
    if (list.size() >= maxSlotCount) {
        return std::nullopt;
    }
    // {1, 2, 5} gives 6, leaving the gap at 3. {1, 3, 20} would give 21, so the search takes 2.
    int number = list.isEmpty() ? 1 : list.last() + 1;
    if (number > maxSlotCount) {
        // The highest number is taken while gaps remain: fill the lowest gap.
        number = 1;
        while (list.contains(number)) {
            ++number;
        }
    }
    list.append(number);
    setCustomSlotIndices(list);
    return number;
}

void removeCustomSlot(int n)
{
    // Only numbers that name a slot reach the disk; any other n just passes through the list and
    // default skin steps.
    if (inRange(n)) {
        removeEntryIn(projectPath(n), projectsDir(), false);
        removeEntryIn(RecoveryFiles::path(n), projectsDir(), false);
        removeEntryIn(customDir(n), AppPaths::exportRoot(), true);
    }
    // Read after the deletions, so if the list has to be rebuilt from disk, the files just deleted
    // no longer count.
    QList<int> list = customSlotIndices();
    list.removeAll(n);
    // Removing the last number stores an empty list, which the next customSlotIndices call
    // replaces with a rebuilt one.
    setCustomSlotIndices(list);
    // The preference is compared with the directory name, not with the name shown for the slot.
    if (defaultSkinName() == customName(n)) {
        Preferences::remove(keyDefaultSkin);
    }
}

QString activeSlotID()
{
    return Preferences::text(keyActiveSlot).value_or(QStringLiteral("slot1"));
}

void setActiveSlotID(const QString &id)
{
    Preferences::setText(keyActiveSlot, id);
}

std::optional<QString> defaultSkinName()
{
    const std::optional<QString> name = Preferences::text(keyDefaultSkin);
    if (!name || name->isEmpty()) {
        return std::nullopt;
    }
    return name;
}

void setDefaultSkinName(const std::optional<QString> &name)
{
    if (!name || name->isEmpty()) {
        Preferences::remove(keyDefaultSkin);
    } else {
        Preferences::setText(keyDefaultSkin, *name);
    }
}

QString displayName(const QString &id)
{
    const std::optional<int> n = parse(id);
    if (!n) {
        return QStringLiteral("原版");
    }
    const std::optional<ProjectFile> project = readProject(*n);
    if (project && !project->skinName.trimmed().isEmpty()) {
        return project->skinName;
    }
    return customName(*n);
}

bool isConfigured(const QString &id)
{
    const std::optional<int> n = parse(id);
    if (!n) {
        return false;
    }
    // Either one is enough, so a slot with only an exported skin directory counts as configured.
    return QFileInfo::exists(projectPath(*n)) ||
           QFileInfo::exists(customDir(*n) + QLatin1Char('/') + SkinDirFormat::regionsFile);
}

int regionCount(const QString &id)
{
    const std::optional<int> n = parse(id);
    if (!n) {
        return 0;
    }
    qsizetype omitted = 0;
    if (const std::optional<ProjectFile> project = readProject(*n, &omitted)) {
        // A read keeps a bounded number of regions and reports the rest: 50 kept and 3 omitted
        // count as 53. A readable project without regions gives 0, and regions.txt is not
        // consulted.
        return int(project->regions.size() + omitted);
    }
    // Every valid line, also those past the bound of what a read keeps.
    const RegionLineList list =
        RegionLines::readRegionList(customDir(*n) + QLatin1Char('/') + SkinDirFormat::regionsFile);
    return int(list.lines.size() + list.omitted);
}

std::optional<std::pair<QColor, QColor>> thumbColors(const QString &id)
{
    const std::optional<int> n = parse(id);
    if (!n) {
        return std::nullopt;
    }
    // Slot 1 takes pair 0, slot 6 pair 5, and slot 7 starts again at pair 0. parse returns at
    // least 1, so the index is not negative.
    const ColorPair &pair = thumbPairs[(*n - 1) % 6];
    return std::pair(QColor(QLatin1String(pair.first)), QColor(QLatin1String(pair.second)));
}

QList<RegionLine> parseRegionLines(const QString &path)
{
    return RegionLines::readRegions(path);
}

} // namespace SkinSlots
