#pragma once

#include "studio/StudioResult.h"

#include "store/ProjectFile.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class StudioDesign;

// At start, before anything changes the slots: the recovery files a run that did not end
// normally left behind. A file is offered when its slot is in the slot list, it is newer than the
// slot's project (or the slot has none) and its design differs from the saved one. One equal to
// the saved design is removed; one of a slot not in the list, one not newer than the slot's
// project and one that cannot be read are kept aside as "不恢复" keeps them, without asking.
namespace RecoveryOffer {

// A recovery file to ask about.
struct Candidate
{
    int slot = 0;
    QString path;
    ProjectFile project;
};

struct Findings
{
    // By slot number.
    QList<Candidate> offers;
    // What was kept aside without asking, one text each.
    QStringList statuses;
};

// Goes through the recovery files; when names the copies kept aside.
Findings scan(const QDateTime &when);
// The question for one file: "恢复" first, "不恢复" the answer of a closed dialog.
Question question(const Candidate &candidate);

// "恢复" for the current slot: the design takes the edits as one undoable step; the recovery file
// stays until the slot is saved. For another slot: its project is kept aside and the edits
// written as its project at once, and the recovery file goes; the current slot stays current.
StudioResult restore(StudioDesign &design, const Candidate &candidate, const QDateTime &when);
// "不恢复": the file is kept aside.
StudioResult decline(const Candidate &candidate, const QDateTime &when);

struct Outcome
{
    // The alerts as they came, the statuses joined by line breaks.
    StudioResult result;
    // The current slot took recovered edits that are not saved yet.
    bool currentRecovered = false;
};

// The whole offer: scan, then each candidate asked through ask (the index of the button pressed,
// −1 for a closed dialog) one after the other and answered.
Outcome run(StudioDesign &design, const std::function<int(const Question &)> &ask,
            const QDateTime &when);

} // namespace RecoveryOffer
