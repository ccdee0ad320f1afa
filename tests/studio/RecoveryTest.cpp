/*
 * Follows the recovery file of a slot through its life: its name, the changes that get it written,
 * the saves that remove it, and what the next start does with one left behind. The writer tests
 * tie a StudioDesign to a RecoveryWriter on a hand-fired timer, so a change only arms the timer,
 * and firing it starts a write that has to be waited for. The start tests put files on disk first
 * and then call RecoveryOffer with a fixed time, which makes the names of kept copies predictable.
 * Loops whose cases must not see each other's files create a TempHome each time round.
 */
#include "StudioFixture.h"

#include "studio/RecoveryOffer.h"
#include "studio/RecoveryTimer.h"
#include "studio/RecoveryWriter.h"

#include "store/RecoveryFiles.h"
#include "store/SkinSlots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <memory>
#include <optional>

namespace {

// A timer that ends only when the test says so.
class ManualTimer : public RecoveryTimer
{
public:
    // Only records the request; nothing runs before fire(). The count lets a test tell a timer
    // left running from one that was started again.
    void start(int delayMs, std::function<void()> onTimeout) override
    {
        m_delay = delayMs;
        m_onTimeout = std::move(onTimeout);
        ++m_starts;
    }
    // Dropping the callback is what makes the timer inactive, since isActive() asks only whether
    // one is held.
    void stop() override { m_onTimeout = nullptr; }
    bool isActive() const override { return static_cast<bool>(m_onTimeout); }

    // Ends the timer as its delay running out would.
    void fire()
    {
        // A failure here ends fire() but not the calling test. It means that nothing had armed the
        // timer.
        ASSERT_TRUE(isActive());
        // The callback is taken out before it is called, so the timer is already inactive while it
        // runs. A start() made from inside it is then kept; clearing the member afterwards would
        // lose it.
        std::function<void()> onTimeout = std::exchange(m_onTimeout, nullptr);
        onTimeout();
    }

    int starts() const { return m_starts; }
    int delay() const { return m_delay; }

private:
    std::function<void()> m_onTimeout;
    int m_starts = 0;
    int m_delay = 0;
};

// Passed wherever the code under test wants the present time. File names carry it down to the
// second, so they can be written out in full below.
const QDateTime keptAt(QDate(2026, 12, 21), QTime(9, 30, 5));

bool exists(const QString &path)
{
    return QFileInfo::exists(path);
}

void setModified(const QString &path, const QDateTime &when)
{
    QFile file(path);
    // ReadWrite keeps the content, where WriteOnly alone would empty the file. setFileTime() needs
    // the file to be open.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
}

// A design saved into slot n under the given name, and its project.
ProjectFile savedSlot(int n, const QString &name)
{
    // A design of its own does the saving, so m_design knows nothing of it and has to load the
    // slot afterwards.
    StudioDesign design;
    design.setCurrentSlotID(SkinSlots::slotID(n));
    design.setSkinName(name);
    // ASSERT cannot be used in a function that returns a value, so a failed save is reported and
    // the test goes on.
    EXPECT_FALSE(design.saveCurrentSlot(false).alert);
    return design.snapshotProject();
}

ProjectFile editedProject(const ProjectFile &saved, const QString &name)
{
    // Two fields change, so a restore that took over only the name would fail when the whole
    // projects are compared.
    ProjectFile edited = saved;
    edited.skinName = name;
    edited.backgroundOpacity = 0.8;
    return edited;
}

// Writes a recovery file for slot n, a second newer than the slot's project.
void writeRecovery(int n, const ProjectFile &project)
{
    ASSERT_EQ(RecoveryFiles::write(n, project), QString());
    const QFileInfo saved(SkinSlots::projectPath(n));
    // Two files written in quick succession can have almost the same time, so the order is set by
    // hand: a recovery file older than the project would not be offered. Without a project there
    // is nothing to be newer than.
    if (saved.exists()) {
        setModified(RecoveryFiles::path(n), saved.lastModified().addSecs(1));
    }
}

QStringList projectsFolder()
{
    // Sorted by name and complete, so a test can compare the whole list and notice a file that
    // should not be there. Folders are left out.
    return QDir(SkinSlots::projectsDir()).entryList(QDir::Files, QDir::Name);
}

} // namespace

class RecoveryTest : public StudioTest
{
protected:
    // The design on slot1 as loaded at start, with a writer on a manual timer.
    void startWriter()
    {
        // The slot is loaded before the writer exists, so the loading itself cannot count as a
        // change and arm the timer.
        m_design.loadInitialSlot();
        auto timer = std::make_unique<ManualTimer>();
        // The writer takes ownership on the next line. This pointer is good only as long as
        // m_writer lives.
        m_timer = timer.get();
        m_writer = std::make_unique<RecoveryWriter>(m_design, std::move(timer));
    }

    // The timer ends and the write it starts has finished.
    void fireAndWait()
    {
        // The write may still be running when fire() returns, so reading the file without the wait
        // could find the old content or none.
        m_timer->fire();
        m_writer->waitForWrites();
    }

    std::optional<ProjectFile> recovery(int n = 1) const
    {
        return RecoveryFiles::read(RecoveryFiles::path(n));
    }

    // Declared before m_writer: members are destroyed in reverse order, so the writer goes while
    // the design it works on still exists.
    StudioDesign m_design;
    ManualTimer *m_timer = nullptr;
    std::unique_ptr<RecoveryWriter> m_writer;
};

// ---- The names ----

TEST_F(RecoveryTest, TheSlotScanReadsNeitherRecoveryFilesNorKeptCopiesAsSlots)
{
    writeRecovery(7, ProjectFile());
    writeTestFile(SkinSlots::projectsDir() + "/" + RecoveryFiles::keptName(8, keptAt), "{}");
    writeTestFile(SkinSlots::projectsDir() + "/" + RecoveryFiles::keptName(9, keptAt, 2), "{}");
    writeTestFile(SkinSlots::projectsDir() + "/" + RecoveryFiles::replacedName(11, keptAt), "{}");

    // The files above use the numbers 7, 8, 9 and 11. Any of them taken for a slot would make this
    // list longer than the three slots of a new home.
    EXPECT_EQ(SkinSlots::customSlotIndices(), (QList<int>{1, 2, 3}));
}

TEST_F(RecoveryTest, NamesSitBesideTheSlotProject)
{
    EXPECT_EQ(RecoveryFiles::path(3), SkinSlots::projectsDir() + "/slot3.skinproj.recovery");
    // Without a copy number the name ends after the time. The number 4 in the next check adds "-4"
    // behind the seconds.
    EXPECT_EQ(RecoveryFiles::keptName(3, keptAt), "slot3.unrecovered-20261221-093005.skinproj");
    EXPECT_EQ(RecoveryFiles::keptName(3, keptAt, 4),
              "slot3.unrecovered-20261221-093005-4.skinproj");
    EXPECT_EQ(RecoveryFiles::replacedName(3, keptAt),
              "slot3.replaced-20261221-093005.skinproj.bak");
}

TEST_F(RecoveryTest, TheListTakesOnlyRecoveryFileNames)
{
    // Written as 12 and then 2 but expected as 2 and then 12. Sorting by name would put slot12
    // first, so the order has to come from the number.
    writeRecovery(12, ProjectFile());
    writeRecovery(2, ProjectFile());
    const QString dir = SkinSlots::projectsDir() + "/";
    // Each name breaks one part of the pattern: the middle is missing, the number is missing, a
    // letter stands in its place, the number is 0, the ending is missing, or a character follows
    // it.
    for (const char *other :
         {"slot2.recovery", "slot.skinproj.recovery", "slotx.skinproj.recovery",
          "slot0.skinproj.recovery", "slot2.skinproj", "slot2.skinproj.recovery~"}) {
        writeTestFile(dir + other, "{}");
    }
    // A folder is not a recovery file, even when its name fits.
    QDir().mkpath(dir + "slot4.skinproj.recovery");

    const QList<RecoveryFiles::Found> expected = {{2, RecoveryFiles::path(2)},
                                                  {12, RecoveryFiles::path(12)}};
    EXPECT_EQ(RecoveryFiles::list(), expected);
}

TEST_F(RecoveryTest, EachSlotKeepsItsNewestFiveCopies)
{
    const QString dir = SkinSlots::projectsDir();
    // Slot 10's copies share the "slot1" prefix and must be left alone.
    writeTestFile(dir + "/" + RecoveryFiles::keptName(10, keptAt.addDays(-9)), "{}");
    QStringList kept;
    // Seven copies go in and five stay, so those of the two earlier days are dropped. The last
    // keptAt comes after a later second and must still get the number 3, although the newest name
    // in the folder is a different one.
    const QList<QDateTime> times = {keptAt.addDays(-2),
                                    keptAt.addDays(-1),
                                    keptAt.addSecs(-60),
                                    keptAt,
                                    keptAt,
                                    keptAt.addSecs(1),
                                    keptAt};
    for (const QDateTime &when : times) {
        const QString recovery = writeTestFile(RecoveryFiles::path(1), "{}");
        const std::optional<QString> path = RecoveryFiles::keepAside(recovery, 1, when);
        ASSERT_TRUE(path);
        kept.append(QFileInfo(*path).fileName());
        // The file is moved, not copied: one left in place would be found again at the next start.
        EXPECT_FALSE(exists(recovery));
    }
    // The same second three times: numbered.
    EXPECT_EQ(kept.at(4), "slot1.unrecovered-20261221-093005-2.skinproj");
    EXPECT_EQ(kept.at(6), "slot1.unrecovered-20261221-093005-3.skinproj");

    // The numbered names come before the plain one because "-" sorts before ".". For the same
    // reason of plain character order, slot10 comes after all of slot1.
    EXPECT_EQ(projectsFolder(), (QStringList{
                                    "slot1.unrecovered-20261221-092905.skinproj",
                                    "slot1.unrecovered-20261221-093005-2.skinproj",
                                    "slot1.unrecovered-20261221-093005-3.skinproj",
                                    "slot1.unrecovered-20261221-093005.skinproj",
                                    "slot1.unrecovered-20261221-093006.skinproj",
                                    "slot10.unrecovered-20261212-093005.skinproj",
                                }));

    // A copy kept after the clock went back is not the one that goes.
    const std::optional<QString> late = RecoveryFiles::keepAside(
        writeTestFile(RecoveryFiles::path(1), "{}"), 1, keptAt.addDays(-5));
    ASSERT_TRUE(late);
    EXPECT_TRUE(exists(*late));
    // The copy just made carries the oldest time of slot 1's six, yet it stays. The oldest of the
    // others goes instead, the one from a minute before keptAt.
    EXPECT_FALSE(exists(dir + "/slot1.unrecovered-20261221-092905.skinproj"));
    // Five copies of slot 1 and the one of slot 10.
    EXPECT_EQ(projectsFolder().size(), 6);
}

TEST_F(RecoveryTest, AKeptCopyOpensAsAProject)
{
    StudioDesign design;
    design.setSkinName("夜店");
    ASSERT_EQ(RecoveryFiles::write(1, design.snapshotProject()), QString());
    const std::optional<QString> kept = RecoveryFiles::keepAside(RecoveryFiles::path(1), 1, keptAt);
    ASSERT_TRUE(kept);

    // A second design does the opening, so the name can only have come from the file.
    StudioDesign other;
    EXPECT_FALSE(other.openProject(*kept).alert);
    EXPECT_EQ(other.skinName(), "夜店");
}

// ---- When it writes ----

TEST_F(RecoveryTest, NothingIsWrittenWhileNothingChanges)
{
    startWriter();
    // Three calls that leave the design as it was: selecting a region, ending an edit that was not
    // begun, and undoing with an empty history. A writer that reacted to the calls and not to
    // changes would arm its timer here.
    m_design.canvasDidSelect(1);
    m_design.finishContinuousEdit();
    m_design.undo();

    EXPECT_FALSE(m_writer->isPending());
    m_writer->waitForWrites();
    EXPECT_FALSE(exists(RecoveryFiles::path(1)));
}

TEST_F(RecoveryTest, EveryKindOfChangeStartsTheTimer)
{
    struct Case
    {
        const char *name;
        std::function<void(StudioDesign &)> change;
    };
    // The order matters. Redo uses the step undone just before the loop, and undo then takes back
    // what redo did. An edit placed first would clear the step that redo needs.
    const QList<Case> cases = {
        {"redo", [](StudioDesign &d) { d.redo(); }},
        {"undo", [](StudioDesign &d) { d.undo(); }},
        {"edit", [](StudioDesign &d) { d.addRegion(); }},
        {"skin name typed", [](StudioDesign &d) { d.setSkinName("夜"); }},
        {"slider", [](StudioDesign &d) { d.bgOpacityChanged(0.7); }},
    };
    startWriter();
    // Deleting and undoing leaves one step to redo. The write that follows ends the timer these
    // two changes started, so the first case begins with nothing pending.
    m_design.deleteRegion();
    m_design.undo();
    fireAndWait();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(m_writer->isPending());
        c.change(m_design);
        EXPECT_TRUE(m_writer->isPending());
        // Two seconds, given in milliseconds, whatever kind of change it was.
        EXPECT_EQ(m_timer->delay(), 2000);
        fireAndWait();
        EXPECT_EQ(recovery(), m_design.snapshotProject());
    }
}

TEST_F(RecoveryTest, LaterChangesDoNotRestartTheTimerAndTheWriteTakesTheDesignAsItThenStands)
{
    startWriter();
    m_design.setSkinName("夜");
    m_design.setSkinName("夜店");
    m_design.addRegion();
    // Three changes but one start. If each change started the delay again, steady typing could put
    // the write off without limit.
    EXPECT_EQ(m_timer->starts(), 1);
    EXPECT_FALSE(exists(RecoveryFiles::path(1)));

    fireAndWait();
    const std::optional<ProjectFile> written = recovery();
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, m_design.snapshotProject());
    EXPECT_EQ(written->skinName, "夜店");
    // The slot's own project is never written over.
    EXPECT_FALSE(exists(SkinSlots::projectPath(1)));

    m_design.setSkinName("夜店 2");
    // Once the timer has ended, the next change arms it again.
    EXPECT_EQ(m_timer->starts(), 2);
}

TEST_F(RecoveryTest, ManyWritesInARowLeaveTheLastDesign)
{
    startWriter();
    for (int i = 0; i < 20; ++i) {
        m_design.setSkinName(QString("名字 %1").arg(i));
        // There is no wait inside the loop, so a write can be asked for while an earlier one is
        // still running. An earlier one must not finish last and leave an older name in the file.
        m_timer->fire();
    }
    m_writer->waitForWrites();
    EXPECT_EQ(recovery()->skinName, "名字 19");
}

// ---- When it goes ----

TEST_F(RecoveryTest, EverySuccessfulSaveOfTheSlotRemovesItsRecoveryFile)
{
    struct Case
    {
        const char *name;
        std::function<void(StudioDesign &)> save;
    };
    // Switching to another slot and adding one both save the slot being left, so they must clear
    // slot 1's file just as a plain save does.
    const QList<Case> cases = {
        {"save", [](StudioDesign &d) { EXPECT_FALSE(d.saveCurrentSlot(false).alert); }},
        {"silent save", [](StudioDesign &d) { d.saveCurrentSlot(true); }},
        {"switch", [](StudioDesign &d) { d.selectSlot("slot2"); }},
        {"add", [](StudioDesign &d) { d.addCustomSkin(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new home for each case: slot 1 has no project at first, so the one found after the
        // save was written by that save. It has to exist before the design loads.
        TempHome home;
        StudioDesign design;
        design.loadInitialSlot();
        auto owned = std::make_unique<ManualTimer>();
        ManualTimer *timer = owned.get();
        RecoveryWriter writer(design, std::move(owned));
        design.addRegion();
        timer->fire();
        writer.waitForWrites();
        ASSERT_TRUE(exists(RecoveryFiles::path(1)));
        // The region is already in the recovery file, while this name has only armed the timer.
        // The save has to deal with both.
        design.setSkinName("未写");

        c.save(design);

        EXPECT_FALSE(exists(RecoveryFiles::path(1)));
        EXPECT_TRUE(exists(SkinSlots::projectPath(1)));
        // What was pending is saved: nothing is written for it later.
        EXPECT_FALSE(writer.isPending());
        // A write still under way could finish after the save and bring the file back, so wait
        // before looking.
        writer.waitForWrites();
        EXPECT_TRUE(RecoveryFiles::list().isEmpty());
    }
}

TEST_F(RecoveryTest, ASaveThatFailsLeavesTheRecoveryFile)
{
    startWriter();
    m_design.addRegion();
    fireAndWait();
    const std::optional<ProjectFile> written = recovery();
    ASSERT_TRUE(written);
    // A project too large to be read back is not written.
    m_design.setSkinName(QString(int(ProjectFile::maxFileBytes) + 1, QLatin1Char('x')));

    // The silent save gives no alert although it fails too. The missing project file below is what
    // shows that neither save wrote one.
    EXPECT_FALSE(m_design.saveCurrentSlot(true).alert);
    EXPECT_TRUE(m_design.saveCurrentSlot(false).alert);

    EXPECT_FALSE(exists(SkinSlots::projectPath(1)));
    EXPECT_EQ(recovery(), written);
    // The long name is in no file yet, so the change must stay pending. The recovery file still
    // holds the design from before it.
    EXPECT_TRUE(m_writer->isPending());
}

TEST_F(RecoveryTest, DeletingASlotRemovesItsRecoveryFile)
{
    startWriter();
    // The deletion further down acts on the current slot, so slot 2 has to be the open one and
    // have a recovery file of its own.
    m_design.selectSlot("slot2");
    m_design.addRegion();
    fireAndWait();
    ASSERT_TRUE(exists(RecoveryFiles::path(2)));
    writeRecovery(3, m_design.snapshotProject());

    m_design.deleteCurrentCustomSkin();
    EXPECT_FALSE(exists(RecoveryFiles::path(2)));

    // Without a writer as well.
    SkinSlots::removeCustomSlot(3);
    EXPECT_FALSE(exists(RecoveryFiles::path(3)));
}

TEST_F(RecoveryTest, TheWriterStopsListeningWhenItGoes)
{
    startWriter();
    // The timer goes with the writer, so m_timer must not be used from here on. A connection left
    // behind would be called by the next two lines.
    m_writer.reset();
    m_design.addRegion();
    m_design.saveCurrentSlot(true);
    EXPECT_TRUE(RecoveryFiles::list().isEmpty());
}

// ---- At start ----

TEST_F(RecoveryTest, WhichFilesAreOffered)
{
    struct Case
    {
        const char *name;
        // Makes the recovery file of slot 2.
        std::function<void()> setup;
        bool offered;
        // The start of the status when the file was kept aside without asking.
        std::optional<QString> keptStatus;
        bool fileStays;
    };
    // A file is offered if its slot is listed and it can be read, unless a readable saved project
    // is newer or equal. An equal file is simply removed, as it holds nothing new. One that is
    // damaged, outdated or of an unlisted slot is kept aside and reported without a question.
    const QList<Case> cases = {
        {"slot without project", [] { writeRecovery(2, editedProject(ProjectFile(), "新")); }, true,
         std::nullopt, true},
        {"newer and different", [] { writeRecovery(2, editedProject(savedSlot(2, "旧"), "新")); },
         true, std::nullopt, true},
        {"equal to the saved design", [] { writeRecovery(2, savedSlot(2, "旧")); }, false,
         std::nullopt, false},
        {"older than the saved project",
         [] {
             const ProjectFile saved = savedSlot(2, "旧");
             writeRecovery(2, editedProject(saved, "新"));
             // writeRecovery() has just made the file a second newer than the project; this turns
             // the order round to five seconds older.
             setModified(RecoveryFiles::path(2),
                         QFileInfo(SkinSlots::projectPath(2)).lastModified().addSecs(-5));
         },
         false, QString("未恢复的修改已另存为："), false},
        {"saved project unreadable",
         [] {
             // With no readable design to compare against, the recovered one is offered.
             writeTestFile(SkinSlots::projectPath(2), "{oops");
             writeRecovery(2, editedProject(ProjectFile(), "新"));
         },
         true, std::nullopt, true},
        {"slot not in the list",
         [] {
             SkinSlots::setCustomSlotIndices({1, 3});
             writeRecovery(2, editedProject(ProjectFile(), "新"));
         },
         false, QString("未恢复的修改已另存为："), false},
        {"damaged", [] { writeTestFile(RecoveryFiles::path(2), "{\"skinName\": 3"); }, false,
         QString("恢复文件无法读取，已另存为："), false},
        {"not JSON at all",
         [] { writeTestFile(RecoveryFiles::path(2), QByteArray("\0\xff\xfe junk", 10)); }, false,
         QString("恢复文件无法读取，已另存为："), false},
        {"empty", [] { writeTestFile(RecoveryFiles::path(2), QByteArray()); }, false,
         QString("恢复文件无法读取，已另存为："), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        // The setup is a function so that it runs only now: the paths it asks for have to lie in
        // this case's home.
        c.setup();

        const RecoveryOffer::Findings findings = RecoveryOffer::scan(keptAt);

        // Must stop here on a mismatch, because first() needs a list that is not empty.
        ASSERT_EQ(findings.offers.size(), c.offered ? 1 : 0);
        if (c.offered) {
            EXPECT_EQ(findings.offers.first().slot, 2);
            // This is the name editedProject() was given, so the offer holds the recovered design
            // and not the saved one.
            EXPECT_EQ(findings.offers.first().project.skinName, "新");
        }
        EXPECT_EQ(exists(RecoveryFiles::path(2)), c.fileStays);
        // No copy number is expected, since the new home holds no earlier copy with this time.
        const QString keptPath =
            SkinSlots::projectsDir() + "/" + RecoveryFiles::keptName(2, keptAt);
        if (c.keptStatus) {
            EXPECT_EQ(findings.statuses, QStringList{*c.keptStatus + keptPath});
            EXPECT_TRUE(exists(keptPath));
        } else {
            EXPECT_TRUE(findings.statuses.isEmpty());
            EXPECT_FALSE(exists(keptPath));
        }
    }
}

TEST_F(RecoveryTest, TheQuestionNamesTheRecoveredSkin)
{
    RecoveryOffer::Candidate candidate{2, RecoveryFiles::path(2), ProjectFile()};
    candidate.project.skinName = "夜店";
    // The order of the buttons carries the meaning of the answer: the tests of run() return 0 to
    // restore and 1 to decline.
    const Question expected{"恢复未保存的修改",
                            "Vellacor 上次没有正常退出。要恢复「夜店」未保存的修改吗？",
                            {"恢复", "不恢复"},
                            0};
    EXPECT_EQ(RecoveryOffer::question(candidate), expected);
}

TEST_F(RecoveryTest, RestoringTheActiveSlotIsOneUndoableStep)
{
    const ProjectFile saved = savedSlot(1, "旧");
    const ProjectFile edited = editedProject(saved, "新");
    writeRecovery(1, edited);
    // Loading takes the saved project and leaves the recovery file alone. The edits come in only
    // through run(), which is what makes them a step that can be undone.
    m_design.loadInitialSlot();
    QList<Question> asked;

    const RecoveryOffer::Outcome outcome = RecoveryOffer::run(
        m_design,
        [&](const Question &q) {
            asked.append(q);
            return 0;
        },
        keptAt);

    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().text, "Vellacor 上次没有正常退出。要恢复「新」未保存的修改吗？");
    EXPECT_TRUE(outcome.currentRecovered);
    EXPECT_EQ(outcome.result.status, "已恢复「新」未保存的修改");
    EXPECT_EQ(outcome.result.refresh, Refresh::Full);
    EXPECT_TRUE(outcome.result.skinNameChanged);
    EXPECT_EQ(m_design.snapshotProject(), edited);
    EXPECT_EQ(m_design.undoText(), "恢复未保存的修改");
    // The edits are not saved yet: the file stays until the slot is.
    EXPECT_TRUE(exists(RecoveryFiles::path(1)));
    EXPECT_EQ(ProjectFile::read(SkinSlots::projectPath(1)), saved);

    // One undo leads back to the saved design and leaves nothing more to undo, so the restore is a
    // single step and the loading is none.
    m_design.undo();
    EXPECT_EQ(m_design.snapshotProject(), saved);
    EXPECT_FALSE(m_design.canUndo());
    // Brings the edits back for the save to write. That save, and not the answer to the question,
    // is what removes the recovery file.
    m_design.redo();
    ASSERT_FALSE(m_design.saveCurrentSlot(false).alert);
    EXPECT_EQ(ProjectFile::read(SkinSlots::projectPath(1)), edited);
    EXPECT_FALSE(exists(RecoveryFiles::path(1)));
}

TEST_F(RecoveryTest, RestoringAnotherSlotWritesItsProjectAndKeepsTheOldOneAside)
{
    savedSlot(1, "当前");
    const ProjectFile saved = savedSlot(2, "旧");
    const ProjectFile edited = editedProject(saved, "新");
    writeRecovery(2, edited);
    m_design.loadInitialSlot();
    // Taken before run() to show that restoring slot 2 leaves the open design of slot 1 alone.
    const ProjectFile current = m_design.snapshotProject();

    const RecoveryOffer::Outcome outcome = RecoveryOffer::run(
        m_design, [](const Question &) { return 0; }, keptAt);

    const QString kept = SkinSlots::projectsDir() + "/" + RecoveryFiles::replacedName(2, keptAt);
    EXPECT_FALSE(outcome.currentRecovered);
    EXPECT_EQ(outcome.result.status, "已恢复「新」未保存的修改，原来的工程已另存为：" + kept);
    // The slot now shows the name "新", as checked at the end, so a list drawn earlier is out of
    // date.
    EXPECT_TRUE(outcome.result.slotListChanged);
    EXPECT_EQ(ProjectFile::read(SkinSlots::projectPath(2)), edited);
    EXPECT_EQ(ProjectFile::read(kept), saved);
    // This slot is not open, so its edits go straight into its project and the recovery file has
    // done its work. For the active slot it has to wait for a save.
    EXPECT_FALSE(exists(RecoveryFiles::path(2)));
    EXPECT_EQ(m_design.currentSlotID(), "slot1");
    EXPECT_EQ(m_design.snapshotProject(), current);
    EXPECT_FALSE(m_design.canUndo());
    EXPECT_EQ(SkinSlots::displayName("slot2"), "新");
}

TEST_F(RecoveryTest, RestoringASlotWithoutProjectKeepsNothingAside)
{
    const ProjectFile edited = editedProject(ProjectFile(), "新");
    writeRecovery(3, edited);
    m_design.loadInitialSlot();

    const RecoveryOffer::Outcome outcome = RecoveryOffer::run(
        m_design, [](const Question &) { return 0; }, keptAt);

    EXPECT_EQ(outcome.result.status, "已恢复「新」未保存的修改");
    EXPECT_EQ(ProjectFile::read(SkinSlots::projectPath(3)), edited);
    // The whole folder is compared: no replaced copy was made, the recovery file is gone, and slot
    // 1, which was only loaded, got no project.
    EXPECT_EQ(projectsFolder(), QStringList{"slot3.skinproj"});
}

TEST_F(RecoveryTest, DecliningKeepsTheFileAsideForTheActiveAndForAnotherSlot)
{
    // Closing the question counts as "不恢复".
    for (const int answer : {1, -1}) {
        // Slot 1 is the one that gets loaded and slot 2 is another. Declining must end the same
        // way for both.
        for (const int slot : {1, 2}) {
            SCOPED_TRACE(QString("answer %1, slot %2").arg(answer).arg(slot).toStdString());
            TempHome home;
            const ProjectFile saved = savedSlot(slot, "旧");
            const ProjectFile edited = editedProject(saved, "新");
            writeRecovery(slot, edited);
            StudioDesign design;
            design.loadInitialSlot();
            const ProjectFile before = design.snapshotProject();

            const RecoveryOffer::Outcome outcome = RecoveryOffer::run(
                design, [&](const Question &) { return answer; }, keptAt);

            const QString kept =
                SkinSlots::projectsDir() + "/" + RecoveryFiles::keptName(slot, keptAt);
            EXPECT_FALSE(outcome.currentRecovered);
            EXPECT_EQ(outcome.result.status, "未恢复的修改已另存为：" + kept);
            EXPECT_EQ(ProjectFile::read(kept), edited);
            EXPECT_FALSE(exists(RecoveryFiles::path(slot)));
            // Declining moves the edits into the copy and changes nothing else: neither the saved
            // project, nor the loaded design, nor its undo history.
            EXPECT_EQ(ProjectFile::read(SkinSlots::projectPath(slot)), saved);
            EXPECT_EQ(design.snapshotProject(), before);
            EXPECT_FALSE(design.canUndo());
        }
    }
}

TEST_F(RecoveryTest, SeveralSlotsAreAskedOneAfterTheOther)
{
    // Written in the order 3, 1, 9, while the questions have to come by slot number.
    writeRecovery(3, editedProject(ProjectFile(), "三"));
    writeRecovery(1, editedProject(savedSlot(1, "一"), "一改"));
    writeRecovery(9, editedProject(ProjectFile(), "九"));
    // Leaves out slot 9, so its file is kept aside without a question.
    SkinSlots::setCustomSlotIndices({1, 2, 3});
    m_design.loadInitialSlot();
    QStringList asked;

    const RecoveryOffer::Outcome outcome = RecoveryOffer::run(
        m_design,
        [&](const Question &q) {
            asked.append(q.text);
            // The question was added on the line above, so the size is 1 for the first one: slot 1
            // is declined and slot 3 restored.
            return asked.size() == 1 ? 1 : 0;
        },
        keptAt);

    EXPECT_EQ(asked, (QStringList{"Vellacor 上次没有正常退出。要恢复「一改」未保存的修改吗？",
                                  "Vellacor 上次没有正常退出。要恢复「三」未保存的修改吗？"}));
    const QString dir = SkinSlots::projectsDir() + "/";
    // Slot 9 comes first although its number is the highest: it is settled before any question is
    // put. The two answers follow in the order they were given.
    EXPECT_EQ(outcome.result.status,
              "未恢复的修改已另存为：" + dir + RecoveryFiles::keptName(9, keptAt) +
                  "\n未恢复的修改已另存为：" + dir + RecoveryFiles::keptName(1, keptAt) +
                  "\n已恢复「三」未保存的修改");
    EXPECT_TRUE(RecoveryFiles::list().isEmpty());
}

TEST_F(RecoveryTest, ARecoveredActiveSlotSavedBeforeSwitchingAwayKeepsTheEdits)
{
    const ProjectFile edited = editedProject(savedSlot(1, "旧"), "新");
    writeRecovery(1, edited);
    m_design.loadInitialSlot();
    ASSERT_TRUE(RecoveryOffer::run(
                    m_design, [](const Question &) { return 0; }, keptAt)
                    .currentRecovered);

    // Until this save the edits exist only in memory and in the recovery file. Switching slots
    // before it would leave slot 1's project without them unless the switch saved it.
    ASSERT_FALSE(m_design.saveCurrentSlot(false).alert);
    m_design.applyLaunchSlot("slot2");

    EXPECT_EQ(ProjectFile::read(SkinSlots::projectPath(1)), edited);
    EXPECT_TRUE(RecoveryFiles::list().isEmpty());
}
