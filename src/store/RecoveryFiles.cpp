/*
 * Keeps each slot's unsaved edits in a recovery file and moves files aside under time-stamped
 * names instead of overwriting them. write() and list() meet only through the file name, so path()
 * and the pattern in list() must agree. keepAside() renames a recovery file and then thins out
 * older kept copies, while moveProjectAside() renames the slot's project and removes nothing.
 */
#include "RecoveryFiles.h"

#include "model/NumberText.h"
#include "platform/OperationError.h"
#include "store/ProjectSetAside.h"
#include "store/SkinSlots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <utility>

namespace RecoveryFiles {

namespace {

const QString recoverySuffix = QStringLiteral(".skinproj.recovery");
// Must keep giving eight digits, a hyphen and six digits, or keptCopies() no longer recognises the
// names built with it.
const QString timeFormat = QStringLiteral("yyyyMMdd-HHmmss");

QString stamped(int n, const QString &tag, const QDateTime &when, int attempt,
                const QString &suffix)
{
    QString name = SkinSlots::slotID(n) + QLatin1Char('.') + tag + QLatin1Char('-') +
                   when.toString(timeFormat);
    if (attempt > 1) {
        name += QLatin1Char('-') + QString::number(attempt);
    }
    return name + suffix;
}

// A kept copy of a slot's edits and where it stands among the others: by time, then number.
struct KeptCopy
{
    QString path;
    QString time;
    long long attempt = 1;
};

QList<KeptCopy> keptCopies(const QDir &dir, int n)
{
    // Has to match what keptName() builds. The dot after the slot ID keeps slot 1 from claiming
    // the copies of slot 12.
    const QRegularExpression pattern(QLatin1Char('^') +
                                     QRegularExpression::escape(SkinSlots::slotID(n)) +
                                     QStringLiteral("\\.unrecovered-([0-9]{8}-[0-9]{6})"
                                                    "(?:-([0-9]{1,6}))?\\.skinproj$"));
    QList<KeptCopy> copies;
    for (const QFileInfo &info :
         dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch match = pattern.match(info.fileName());
        if (!match.hasMatch() || info.isSymLink()) {
            continue;
        }
        KeptCopy copy{info.absoluteFilePath(), match.captured(1), 1};
        // A name without a number is the first attempt, so it ranks as older than "-2" of the same
        // second.
        if (match.hasCaptured(2)) {
            copy.attempt = NumberText::parseInteger(match.captured(2)).value_or(1);
        }
        copies.append(copy);
    }
    return copies;
}

// Removes the oldest kept copies of slot n until keptPerSlot are left; the copy just kept is
// never one of them, even when the clock went back since the others were kept.
void keepNewest(const QString &justKept, int n)
{
    QList<KeptCopy> others = keptCopies(QFileInfo(justKept).absoluteDir(), n);
    others.removeIf([&](const KeptCopy &copy) { return copy.path == justKept; });
    if (others.size() < keptPerSlot) {
        return;
    }
    // Newest first. The time has a fixed width, so comparing it as text gives time order; the
    // attempt is compared as a number, which puts 10 after 2.
    std::sort(others.begin(), others.end(), [](const KeptCopy &a, const KeptCopy &b) {
        return a.time != b.time ? a.time > b.time : a.attempt > b.attempt;
    });
    // One of the keptPerSlot places belongs to the copy just kept, so four others stay. With seven
    // others, indexes 4, 5 and 6 are removed.
    for (qsizetype i = keptPerSlot - 1; i < others.size(); ++i) {
        QFile::remove(others.at(i).path);
    }
}

} // namespace

QString path(int n)
{
    return SkinSlots::projectsDir() + QLatin1Char('/') + SkinSlots::slotID(n) + recoverySuffix;
}

QList<Found> list()
{
    const QRegularExpression pattern(QStringLiteral("^slot([0-9]{1,9})") +
                                     QRegularExpression::escape(recoverySuffix) + QLatin1Char('$'));
    QList<Found> found;
    const QDir dir(SkinSlots::projectsDir());
    for (const QFileInfo &info :
         dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch match = pattern.match(info.fileName());
        if (!match.hasMatch()) {
            continue;
        }
        const std::optional<long long> n = NumberText::parseInteger(match.captured(1));
        // Slot 0 is left out. The pattern allows at most nine digits, so the largest number,
        // 999999999, still fits an int.
        if (n && *n > 0) {
            found.append({int(*n), info.absoluteFilePath()});
        }
    }
    std::sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
        return a.slot != b.slot ? a.slot < b.slot : a.path < b.path;
    });
    return found;
}

QString write(int n, const ProjectFile &project)
{
    // A folder that cannot be made shows up as the write's own error.
    QDir().mkpath(SkinSlots::projectsDir());
    return project.write(path(n));
}

std::optional<ProjectFile> read(const QString &path)
{
    try {
        return ProjectFile::read(path);
    } catch (const OperationError &) {
        return std::nullopt;
    }
}

void remove(int n)
{
    const QFileInfo info(path(n));
    // isFile() follows links and is false for a broken one, so links are tested separately.
    // QFile::remove() deletes the link, not its target.
    if (info.isSymLink() || info.isFile()) {
        QFile::remove(info.absoluteFilePath());
    }
}

QString keptName(int n, const QDateTime &when, int attempt)
{
    return stamped(n, QStringLiteral("unrecovered"), when, attempt, QStringLiteral(".skinproj"));
}

std::optional<QString> keepAside(const QString &path, int n, const QDateTime &when)
{
    const std::optional<QString> kept = ProjectSetAside::moveToFreeName(
        path, [&](int attempt) { return keptName(n, when, attempt); });
    // Old copies are thinned out only after the move has worked, so a failed move costs none of
    // them.
    if (kept) {
        keepNewest(*kept, n);
    }
    return kept;
}

QString replacedName(int n, const QDateTime &when, int attempt)
{
    // The different tag and ending keep these files out of the pattern in keptCopies(), so
    // keepNewest() never removes them.
    return stamped(n, QStringLiteral("replaced"), when, attempt, QStringLiteral(".skinproj.bak"));
}

std::optional<QString> moveProjectAside(int n, const QDateTime &when)
{
    return ProjectSetAside::moveToFreeName(
        SkinSlots::projectPath(n), [&](int attempt) { return replacedName(n, when, attempt); });
}

} // namespace RecoveryFiles
