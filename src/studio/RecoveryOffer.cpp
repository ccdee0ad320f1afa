/*
 * Settles each recovery file found at start, silently or by the user's answer. run calls scan
 * once, which keeps aside or removes the files that need no question and returns the others as
 * candidates; each candidate is then asked about and goes to restore or decline. An edit leaves
 * its recovery file only after it is stored elsewhere, so a failing step leaves the file where it
 * was. The caller's when is passed to each move aside, and statuses from scan and from the answers
 * end up in one joined text.
 */
#include "studio/RecoveryOffer.h"

#include "studio/RecoveryTexts.h"
#include "studio/StudioDesign.h"

#include "store/RecoveryFiles.h"
#include "store/SkinSlots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace RecoveryOffer {

namespace {

bool somethingAt(const QString &path)
{
    // exists() follows links and is false for one whose target is gone, so isSymLink() is asked as
    // well; a folder counts too. Whatever holds the path has to be moved before a project can be
    // written there.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Keeps the file aside; the status names where it went, nothing when it could not be moved (it
// is then met again at the next start).
std::optional<QString> keptStatus(const Candidate &candidate, const QDateTime &when,
                                  QString (*text)(const QString &))
{
    const std::optional<QString> kept =
        RecoveryFiles::keepAside(candidate.path, candidate.slot, when);
    if (!kept) {
        return std::nullopt;
    }
    return text(*kept);
}

void removeFile(const QString &path)
{
    // A missing path or a folder is left alone; for a link, the link itself goes and not its
    // target.
    const QFileInfo info(path);
    if (info.isFile() || info.isSymLink()) {
        QFile::remove(path);
    }
}

// The order guards both designs: the old project is moved aside, the edits are written, and only
// then does the recovery file go. Both failing returns come before that removal, so the edits can
// be offered again.
StudioResult restoreOther(const Candidate &candidate, const QDateTime &when)
{
    const QString name = candidate.project.skinName;
    const QString path = SkinSlots::projectPath(candidate.slot);
    // Stays empty when the slot had no project; later it decides whether there is something to
    // move back and which status is shown.
    std::optional<QString> kept;
    if (somethingAt(path)) {
        kept = RecoveryFiles::moveProjectAside(candidate.slot, when);
        // Stops before the write, which would otherwise go to the path the old project still
        // occupies.
        if (!kept) {
            return StudioResult::withAlert(
                RecoveryTexts::restoreFailed(name, QStringLiteral("原来的工程无法另存：") + path));
        }
    }
    // A folder that cannot be made shows up as the write's own error.
    QDir().mkpath(SkinSlots::projectsDir());
    const QString error = candidate.project.write(path);
    if (!error.isEmpty()) {
        // The slot keeps the project it had.
        if (kept) {
            QDir().rename(*kept, path);
        }
        return StudioResult::withAlert(RecoveryTexts::restoreFailed(name, error));
    }
    removeFile(candidate.path);
    StudioResult result = StudioResult::withStatus(kept ? RecoveryTexts::recoveredOther(name, *kept)
                                                        : RecoveryTexts::recovered(name));
    // The slot's card shows the name and the regions of its project.
    result.slotListChanged = true;
    return result;
}

} // namespace

Findings scan(const QDateTime &when)
{
    Findings findings;
    // Read once for the whole scan, which itself adds or removes no slot.
    const QList<int> listed = SkinSlots::customSlotIndices();
    for (const RecoveryFiles::Found &found : RecoveryFiles::list()) {
        const std::optional<ProjectFile> project = RecoveryFiles::read(found.path);
        // An unreadable file gets a default project here; that is harmless because such a
        // candidate is only kept aside, which uses its slot and path, and never reaches offers.
        Candidate candidate{found.slot, found.path, project.value_or(ProjectFile())};
        if (!project) {
            if (const auto status = keptStatus(candidate, when, RecoveryTexts::unreadable)) {
                findings.statuses.append(*status);
            }
            continue;
        }
        // Comes before the comparison with the saved project, so the file of an unlisted slot is
        // kept aside even if a project with the same design still lies on disk.
        if (!listed.contains(found.slot)) {
            if (const auto status = keptStatus(candidate, when, RecoveryTexts::declined)) {
                findings.statuses.append(*status);
            }
            continue;
        }
        const QString projectPath = SkinSlots::projectPath(found.slot);
        if (somethingAt(projectPath)) {
            // Both sides go through the same reader, so designs are compared and not bytes.
            // project holds a value here, so a saved project that cannot be read compares unequal
            // and the file times decide.
            if (RecoveryFiles::read(projectPath) == project) {
                removeFile(found.path);
                continue;
            }
            // A project saved after the edits were kept holds the later design.
            if (QFileInfo(found.path).lastModified() <= QFileInfo(projectPath).lastModified()) {
                if (const auto status = keptStatus(candidate, when, RecoveryTexts::declined)) {
                    findings.statuses.append(*status);
                }
                continue;
            }
        }
        findings.offers.append(candidate);
    }
    return findings;
}

Question question(const Candidate &candidate)
{
    return Question{RecoveryTexts::questionTitle(),
                    RecoveryTexts::questionText(candidate.project.skinName),
                    RecoveryTexts::buttons(), 0};
}

StudioResult restore(StudioDesign &design, const Candidate &candidate, const QDateTime &when)
{
    // parse gives an optional, and an empty one equals no slot number, so a design without a slot
    // sends the candidate down the other path. The current slot must not go there: its project
    // would be replaced on disk while the open design stayed as it was.
    if (SkinSlots::parse(design.currentSlotID()) == candidate.slot) {
        return design.applyRecovered(candidate.project);
    }
    return restoreOther(candidate, when);
}

StudioResult decline(const Candidate &candidate, const QDateTime &when)
{
    // An empty result means the move failed and the file is still in its place.
    if (const auto status = keptStatus(candidate, when, RecoveryTexts::declined)) {
        return StudioResult::withStatus(*status);
    }
    return {};
}

Outcome run(StudioDesign &design, const std::function<int(const Question &)> &ask,
            const QDateTime &when)
{
    const Findings findings = scan(when);
    Outcome outcome;
    QStringList statuses = findings.statuses;
    for (const Candidate &candidate : findings.offers) {
        StudioResult answered;
        // Only index 0, the first of RecoveryTexts::buttons(), restores; 1 and the −1 of a closed
        // dialog both decline.
        if (ask(question(candidate)) == 0) {
            answered = restore(design, candidate, when);
            if (SkinSlots::parse(design.currentSlotID()) == candidate.slot) {
                outcome.currentRecovered = true;
            }
        } else {
            answered = decline(candidate, when);
        }
        // Collected separately because the status of the merged result is overwritten after the
        // loop.
        if (answered.status) {
            statuses.append(*answered.status);
        }
        outcome.result.merge(answered);
    }
    // Two statuses from scan and one from an answer give three lines; with none the status is
    // empty rather than a blank text.
    outcome.result.status = statuses.isEmpty()
                                ? std::nullopt
                                : std::optional<QString>(statuses.join(QLatin1Char('\n')));
    return outcome;
}

} // namespace RecoveryOffer
