/*
 * Tests the undo and redo history of StudioDesign. A helper edits a copy of the region list and
 * passes it to the design the way a canvas drag would, and tables of lambdas run many kinds of
 * change through the same checks. Repeated events of one slider, drag or text field join into one
 * step until finishContinuousEdit, another kind of edit, an undo or a redo closes it. Changes
 * without effect leave no step, and a new step drops the redo. Opening a project can be undone,
 * while loading another slot or design starts with an empty history.
 */
#include "StudioFixture.h"

#include "store/SkinSlots.h"

#include <functional>

namespace {

// The regions moved or resized as a canvas drag reports them.
QList<SkinRegion> shifted(const StudioDesign &design, int index, double dx, double dw = 0)
{
    // Works on a copy, so the design sees the change only when the list is passed to
    // canvasDidChangeRegion. The index must be that of an existing region.
    QList<SkinRegion> regions = design.regions().list();
    regions[index].x += dx;
    regions[index].w += dw;
    return regions;
}

// Holds for undo and redo alike: both redraw everything and name the step, and both report a
// changed skin name even when the step had nothing to do with it.
void expectStatus(const StudioResult &result, const QString &status)
{
    EXPECT_EQ(result.refresh, Refresh::Full);
    EXPECT_EQ(result.status, status);
    EXPECT_TRUE(result.skinNameChanged) << "the name field shows the restored name";
}

} // namespace

using DesignHistoryTest = StudioTest;

// Every kind of change is one step: undo brings back the state before it (selection included),
// redo the state after it, and the status line names the step.
TEST_F(DesignHistoryTest, EveryKindOfChangeIsOneUndoableStep)
{
    // setUp brings the design into a state where the change has something to act on, such as a
    // photo to clear. Only change is measured, and name is the text its step must carry.
    struct Case
    {
        const char *what;
        std::function<void(StudioDesign &)> setUp;
        std::function<void(StudioDesign &)> change;
        QString name;
    };
    const auto none = [](StudioDesign &) {};
    // A new design starts with two regions, 顶栏 at index 0 and 曲库 at index 1, with the first
    // selected. The step names below rely on that.
    const QList<Case> cases = {
        {"add", none, [](StudioDesign &d) { d.addRegion(); }, "添加区域"},
        {"delete", none, [](StudioDesign &d) { d.deleteRegion(); }, "删除区域"},
        {"lock button", none, [](StudioDesign &d) { d.regionLockButtonClicked(1); },
         "锁定「曲库」"},
        {"unlock", [](StudioDesign &d) { d.setRegionLocked(true, 0); },
         [](StudioDesign &d) { d.setRegionLocked(false, 0); }, "解锁「顶栏」"},
        {"region picture", none,
         [this](StudioDesign &d) { d.chooseRegionImage(writePng("r.png")); }, "更换「顶栏」的图片"},
        {"clear region picture",
         [this](StudioDesign &d) { d.chooseRegionImage(writePng("r.png")); },
         [](StudioDesign &d) { d.clearRegionImage(); }, "清除「顶栏」的图片"},
        {"move", none, [](StudioDesign &d) { d.canvasDidChangeRegion(0, shifted(d, 0, 0.1)); },
         "移动「顶栏」"},
        {"resize", none,
         [](StudioDesign &d) { d.canvasDidChangeRegion(1, shifted(d, 1, 0, -0.2)); },
         "调整「曲库」大小"},
        {"photo", none, [this](StudioDesign &d) { d.loadPhoto(writePng("p.png")); }, "更换照片"},
        {"clear photo", [this](StudioDesign &d) { d.loadPhoto(writePng("p.png")); },
         [](StudioDesign &d) { d.clearPhoto(); }, "清除照片"},
        {"library background", none,
         [this](StudioDesign &d) { d.pickSlotImage("library", writePng("l.png")); },
         "更换曲库背景"},
        {"clear library background",
         [this](StudioDesign &d) { d.pickSlotImage("library", writePng("l.png")); },
         [](StudioDesign &d) { d.clearSlotImage("library"); }, "清除曲库背景"},
        {"upper picture", none,
         [this](StudioDesign &d) { d.pickSlotImage("upper", writePng("u.png")); },
         "更换「upper」底图"},
        {"library transform slider", none,
         [](StudioDesign &d) {
             // Two events of the same slider with no release between them must join, so a single
             // undo goes back past both 1.8 and 1.4.
             d.photoSliderChanged(StudioDesign::tagLibraryScale, 1.4);
             d.photoSliderChanged(StudioDesign::tagLibraryScale, 1.8);
         },
         "调整曲库背景"},
        {"library transform field", none,
         [](StudioDesign &d) { d.photoFieldChanged(StudioDesign::tagLibraryOffsetX, " 0.3\t"); },
         "调整曲库背景"},
        {"reset library transform",
         [](StudioDesign &d) {
             // Moves the slider away from its default, since a reset would otherwise change
             // nothing and leave no step.
             d.photoSliderChanged(StudioDesign::tagLibraryOffsetY, 0.5);
             d.finishContinuousEdit();
         },
         [](StudioDesign &d) { d.resetPhotoTransform(); }, "重置曲库背景"},
        {"partition opacity", none,
         [](StudioDesign &d) {
             d.slotOpacityChanged("lower", 0.7);
             d.slotOpacityChanged("lower", 0.5);
         },
         "「lower」底图不透明度"},
        {"library opacity", none, [](StudioDesign &d) { d.slotOpacityChanged("library", 0.2); },
         "曲库背景不透明度"},
        {"background opacity", none,
         [](StudioDesign &d) {
             d.bgOpacityChanged(0.5);
             d.bgOpacityChanged(0.6);
         },
         "背景不透明度"},
        {"skin name typing", none,
         [](StudioDesign &d) {
             // Typing counts as a continuous edit too: the name after the first character is not a
             // state that undo stops at.
             d.setSkinName("夜");
             d.setSkinName("夜店");
         },
         "修改皮肤名称"},
        {"icons", none,
         [](StudioDesign &d) {
             d.setIconReplacements({{"x.bin", "/p/x.png"}});
         },
         "更换图标"},
        {"open project", none,
         [this](StudioDesign &d) {
             StudioDesign other;
             other.addRegion();
             other.bgOpacityChanged(0.9);
             const QString path = m_home.path("other.skinproj");
             // A failed ASSERT leaves only this lambda. The project is then not opened, and the
             // check that the state has changed fails as well.
             ASSERT_FALSE(other.saveProject(path).alert);
             d.openProject(path);
         },
         "打开工程"},
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        StudioDesign design;
        c.setUp(design);
        // Closes whatever setUp left open, so that the tested change can't join a step from the
        // preparation.
        design.finishContinuousEdit();
        // Some preparations leave steps of their own, so the test remembers whether there were any
        // instead of expecting an empty history.
        const bool stepsBefore = design.canUndo();
        const DesignState before = design.state();
        c.change(design);
        const DesignState after = design.state();
        ASSERT_NE(after, before);
        EXPECT_EQ(design.undoText(), c.name);

        expectStatus(design.undo(), QStringLiteral("已撤销：") + c.name);
        EXPECT_EQ(design.state(), before);
        // For a case without preparation this means that nothing is left to undo, so the change
        // can't have been split in two.
        EXPECT_EQ(design.canUndo(), stepsBefore) << "the change was exactly one step";
        EXPECT_EQ(design.redoText(), c.name);

        expectStatus(design.redo(), QStringLiteral("已重做：") + c.name);
        EXPECT_EQ(design.state(), after);
        EXPECT_FALSE(design.canRedo());
    }
}

TEST_F(DesignHistoryTest, ChangesThatChangeNothingAreNoSteps)
{
    // The entries either change nothing or touch only parts of the state that are no step by
    // themselves. stateMayChange marks the second kind, for which the state is not compared.
    struct Case
    {
        const char *what;
        std::function<void(StudioDesign &)> change;
        // The selection, or only the photo revision.
        bool stateMayChange = false;
    };
    const QList<Case> cases = {
        {"selection", [](StudioDesign &d) { d.canvasDidSelect(1); }, true},
        {"table selection", [](StudioDesign &d) { d.tableViewSelectionDidChange(1); }, true},
        {"clamp", [](StudioDesign &d) { d.clampSelection(); }},
        {"same opacity", [](StudioDesign &d) { d.bgOpacityChanged(0.35); }},
        {"same name", [](StudioDesign &d) { d.setSkinName(QString(d.skinName())); }},
        {"junk field",
         [](StudioDesign &d) { d.photoFieldChanged(StudioDesign::tagLibraryScale, "x"); }},
        {"drag without a change",
         [](StudioDesign &d) { d.canvasDidChangeRegion(0, d.regions().list()); }},
        {"locked drag", [](StudioDesign &d) { d.canvasDidChangeRegion(0, shifted(d, 0, 0.1)); }},
        {"locked delete", [](StudioDesign &d) { d.deleteRegion(); }},
        {"lock again", [](StudioDesign &d) { d.setRegionLocked(true, 0); }},
        {"lock again elsewhere",
         [](StudioDesign &d) {
             // Not marked as changing the state, so locking region 0 again must bring the
             // selection back from 1 to 0, still without a step.
             d.canvasDidSelect(1);
             d.setRegionLocked(true, 0);
         }},
        {"clear missing picture", [](StudioDesign &d) { d.clearRegionImage(); }},
        {"clear missing photo", [](StudioDesign &d) { d.clearPhoto(); }, true},
        {"unreadable photo", [](StudioDesign &d) { d.loadPhoto("/nowhere/x.png"); }},
        {"unreadable project", [](StudioDesign &d) { d.openProject("/nowhere/x.skinproj"); }},
        {"finish without an open edit", [](StudioDesign &d) { d.finishContinuousEdit(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        StudioDesign design;
        // This lock is the marker step that has to stay on top of the history. It also makes
        // region 0 refuse the drag and the delete and turns the repeated lock into a change
        // without effect.
        design.setRegionLocked(true, 0);
        const DesignState before = design.state();
        c.change(design);
        if (!c.stateMayChange) {
            EXPECT_EQ(design.state(), before);
        }
        EXPECT_EQ(design.undoText(), QStringLiteral("锁定「顶栏」")) << "nothing was pushed";
        // Taking back the marker must empty the history, which shows that no step was slipped in
        // below it either.
        design.undo();
        EXPECT_FALSE(design.canUndo());
    }
}

TEST_F(DesignHistoryTest, UndoBringsBackTheSelectionOfTheStep)
{
    StudioDesign design;
    // Three selections are in play: 1 before the step, 2 after it, and 0 chosen later by hand.
    // Undo must return to 1, the one from when the step began.
    design.canvasDidSelect(1);
    EXPECT_FALSE(design.canUndo()) << "a selection alone is no step";
    design.addRegion();
    ASSERT_EQ(design.selectedIndex(), 2);
    design.canvasDidSelect(0);
    design.undo();
    EXPECT_EQ(design.regions().list().size(), 2);
    EXPECT_EQ(design.selectedIndex(), 1);
}

TEST_F(DesignHistoryTest, NothingToUndoOrRedoChangesNothingAndSaysNothing)
{
    StudioDesign design;
    const DesignState before = design.state();
    // Undo runs before redo, both on an empty history, and neither may give the user a message.
    for (const StudioResult &result : {design.undo(), design.redo()}) {
        EXPECT_EQ(result.refresh, Refresh::None);
        EXPECT_FALSE(result.status);
        EXPECT_FALSE(result.alert);
    }
    EXPECT_EQ(design.state(), before);
    EXPECT_TRUE(design.undoText().isEmpty());
}

TEST_F(DesignHistoryTest, ADragIsOneStepAndTwoDragsAreTwo)
{
    StudioDesign design;
    const DesignState start = design.state();
    for (int i = 1; i <= 5; ++i) {
        // Every event carries the whole list as it stands after the one before, so the five shifts
        // add up to about 0.05 in a single step.
        design.canvasDidChangeRegion(0, shifted(design, 0, 0.01));
    }
    // Stands for the release of the mouse. Without it, the second drag of the same region would
    // join the first and one undo would take back both.
    design.finishContinuousEdit();
    const DesignState afterFirst = design.state();
    for (int i = 1; i <= 3; ++i) {
        design.canvasDidChangeRegion(0, shifted(design, 0, 0.02));
    }
    design.finishContinuousEdit();

    design.undo();
    EXPECT_EQ(design.state(), afterFirst);
    design.undo();
    EXPECT_EQ(design.state(), start);
    EXPECT_FALSE(design.canUndo());
}

TEST_F(DesignHistoryTest, ADragThatEndsWhereItBeganLeavesNoStep)
{
    StudioDesign design;
    // Puts an ordinary step below the drag, so its name shows whether the drag's own step is gone.
    design.addRegion();
    design.canvasDidSelect(0);
    const DesignState start = design.state();
    design.canvasDidChangeRegion(0, shifted(design, 0, 0.1));
    // The region is back where it started, so the step would undo nothing and is dropped, although
    // the drag has not been released yet.
    design.canvasDidChangeRegion(0, shifted(design, 0, -0.1));
    EXPECT_EQ(design.undoText(), QStringLiteral("添加区域")) << "the drag's step was dropped";

    // The drag goes on from where it began: one step from there.
    design.canvasDidChangeRegion(0, shifted(design, 0, 0.05));
    design.canvasDidChangeRegion(0, shifted(design, 0, 0.05));
    design.finishContinuousEdit();
    // One undo takes back both moves of 0.05, since the drag stayed open after its step was
    // dropped and recorded a new one from the same starting point.
    design.undo();
    EXPECT_EQ(design.state(), start);
    EXPECT_EQ(design.undoText(), QStringLiteral("添加区域"));
}

TEST_F(DesignHistoryTest, ADragThatResizesIsNamedAResizeFromItsFirstEvent)
{
    StudioDesign design;
    // The first event changes the width and the second only moves the region. The step keeps the
    // name it got at the start, so a resize doesn't turn into a move halfway.
    design.canvasDidChangeRegion(0, shifted(design, 0, 0, -0.1));
    design.canvasDidChangeRegion(0, shifted(design, 0, 0.01));
    EXPECT_EQ(design.undoText(), QStringLiteral("调整「顶栏」大小"));
}

TEST_F(DesignHistoryTest, ADifferentEditAnUndoOrARedoEndsTheContinuousEdit)
{
    StudioDesign design;
    // Ends as a finished step at 0.4. If the later change to 0.6 joined it, the undo would go back
    // past 0.4 to the value of a new design.
    design.bgOpacityChanged(0.4);
    design.finishContinuousEdit();
    design.bgOpacityChanged(0.5);
    design.undo();
    // Dragging right after an undo is a new step, not a part of the step before it.
    design.bgOpacityChanged(0.6);
    design.undo();
    EXPECT_DOUBLE_EQ(design.backdrop().backgroundOpacity(), 0.4);

    // Redo brings back 0.6. If 0.7 were joined to that step, the next undo would end at 0.4
    // instead of 0.6.
    design.redo();
    design.bgOpacityChanged(0.7);
    design.undo();
    EXPECT_DOUBLE_EQ(design.backdrop().backgroundOpacity(), 0.6) << "the redo ended the drag";

    // No release comes between these two sliders, so the change from one to the other must itself
    // close the first step. The undo takes back 0.8 and leaves the upper opacity at 0.5.
    design.slotOpacityChanged("upper", 0.5);
    design.bgOpacityChanged(0.8);
    design.undo();
    EXPECT_DOUBLE_EQ(design.backdrop().backgroundOpacity(), 0.6);
    EXPECT_DOUBLE_EQ(design.backdrop().slotOpacities().value("upper"), 0.5) << "two steps";
}

TEST_F(DesignHistoryTest, TheSameSliderAgainAfterItsReleaseIsAnotherStep)
{
    StudioDesign design;
    design.photoSliderChanged(StudioDesign::tagLibraryScale, 1.5);
    design.photoSliderChanged(StudioDesign::tagLibraryScale, 2);
    design.finishContinuousEdit();
    design.photoSliderChanged(StudioDesign::tagLibraryScale, 2.5);
    // A different slider starts a step of its own without a release. That makes three steps: scale
    // 1 to 2, scale 2 to 2.5, and the offset. Two undos therefore stop at 2 and the third at 1.
    design.photoSliderChanged(StudioDesign::tagLibraryOffsetX, 0.5);
    design.undo();
    design.undo();
    EXPECT_DOUBLE_EQ(design.backdrop().libraryTransform().scale, 2);
    design.undo();
    EXPECT_DOUBLE_EQ(design.backdrop().libraryTransform().scale, 1);
    EXPECT_FALSE(design.canUndo());
}

TEST_F(DesignHistoryTest, ANewStepAfterAnUndoDropsTheRedo)
{
    StudioDesign design;
    design.addRegion();
    design.undo();
    ASSERT_TRUE(design.canRedo());
    // The redone region would no longer fit a history that went on from another change, so the
    // waiting redo is thrown away.
    design.bgOpacityChanged(0.8);
    EXPECT_FALSE(design.canRedo());
    EXPECT_EQ(design.undoText(), QStringLiteral("背景不透明度"));
}

TEST_F(DesignHistoryTest, UndoingAnOpenedProjectBringsBackTheDesignItReplaced)
{
    StudioDesign other;
    other.setSkinName(QStringLiteral("别的"));
    // Makes the saved project differ in its regions too, so that undo has more than the name to
    // bring back.
    other.deleteRegion();
    const QString path = m_home.path("other.skinproj");
    ASSERT_FALSE(other.saveProject(path).alert);

    StudioDesign design;
    design.addRegion();
    design.loadPhoto(writePng("photo.png"));
    // Includes the added region and the photo, neither of which was saved to a file. Undoing the
    // opened project is the only way back to them.
    const DesignState mine = design.state();
    ASSERT_FALSE(design.openProject(path).alert);
    EXPECT_EQ(design.skinName(), QStringLiteral("别的"));

    const StudioResult undone = design.undo();
    EXPECT_EQ(undone.status, QStringLiteral("已撤销：打开工程"));
    EXPECT_TRUE(undone.skinNameChanged);
    EXPECT_EQ(design.state(), mine);
    EXPECT_EQ(design.undoText(), QStringLiteral("更换照片")) << "the steps before it remain";
}

TEST_F(DesignHistoryTest, LoadingAnotherSlotOrDesignStartsANewHistory)
{
    // Both slots must be in the list, so that the design has a second one to change to.
    SkinSlots::setCustomSlotIndices({1, 2});
    StudioDesign design;
    design.loadInitialSlot();
    EXPECT_FALSE(design.canUndo());

    design.addRegion();
    // The design already shows slot1, so this must not reload it. A reload would lose the added
    // region along with its step.
    design.selectSlot("slot1");
    EXPECT_TRUE(design.canUndo()) << "clicking the current slot replaces nothing";
    design.selectSlot("slot2");
    EXPECT_FALSE(design.canUndo());
    EXPECT_FALSE(design.canRedo());

    // Each entry replaces or sets the design as a whole, in the way a load does. None of them may
    // be recorded as a step, and none may keep the history of the design before it.
    const QList<std::pair<const char *, std::function<void(StudioDesign &)>>> loads = {
        {"defaults", [](StudioDesign &d) { d.resetEditorToDefaults("新的"); }},
        {"region transforms",
         [](StudioDesign &d) {
             d.applyRegionTransforms({{"topbar", 2, 0, 0}});
         }},
        {"preview demo", [](StudioDesign &d) { d.preparePreviewDemo(3); }},
        {"photo transform",
         [](StudioDesign &d) {
             d.setPhotoTransform({2, 0.1, 0});
         }},
        {"new slot", [](StudioDesign &d) { d.addCustomSkin(); }},
    };
    for (const auto &[what, load] : loads) {
        SCOPED_TRACE(what);
        design.bgOpacityChanged(0.9);
        design.bgOpacityChanged(0.1);
        // Leaves a redo waiting, so each load has something to drop. Both opacity events belong to
        // one step, so one undo is enough.
        design.undo();
        ASSERT_TRUE(design.canRedo());
        load(design);
        EXPECT_FALSE(design.canUndo());
        EXPECT_FALSE(design.canRedo());
    }
}
