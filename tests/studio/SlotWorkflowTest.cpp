/*
 * Runs the operations on skin slots against a design and checks what each one returns: the flags
 * that tell the window which parts to refresh, plus alerts and status. SlotWorkflow needs no
 * window, because the question before a deletion goes through a callback that ScriptedAsk answers
 * and records. The slots and their projects live in the temporary home, so cases that add or
 * delete slots set up their own state before they run.
 */
#include "StudioFixture.h"

#include "studio/SlotWorkflow.h"

#include "platform/Preferences.h"
#include "store/SkinSlots.h"

#include <functional>

namespace {

// Answers every question with the given button and keeps what was asked.
struct ScriptedAsk
{
    // The index of the pressed button: 0 is the first one, and −1 stands for a question closed
    // without an answer.
    int answer = 0;
    QList<Question> asked;

    AskQuestion callback()
    {
        // The callback keeps a pointer to this object, so the ScriptedAsk has to outlive the call
        // it is passed to.
        return [this](const Question &question) {
            asked.append(question);
            return answer;
        };
    }
};

} // namespace

using SlotWorkflowTest = StudioTest;

TEST_F(SlotWorkflowTest, FirstStartShowsThreeUnconfiguredCardsWithTheFirstActive)
{
    StudioDesign design;
    const SlotResult result = SlotWorkflow::loadInitialSlot(design);
    EXPECT_TRUE(result.refreshCards);
    EXPECT_TRUE(result.refreshStatusBar);
    EXPECT_FALSE(result.rebuildCards);
    EXPECT_EQ(result.studio.refresh, Refresh::Full);

    const QList<SlotCard> cards = SlotWorkflow::slotCards(design);
    ASSERT_EQ(cards.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QString id = SkinSlots::slotID(i + 1);
        EXPECT_EQ(cards.at(i).slotID, id);
        // A slot without a project has no third text, hence the empty optional beside the custom
        // name and the "not configured" text.
        EXPECT_EQ(cards.at(i).texts,
                  (SlotCardTexts{SkinSlots::customName(i + 1), "未配置", std::nullopt}));
        EXPECT_EQ(cards.at(i).thumbColors, SkinSlots::thumbColors(id));
        EXPECT_TRUE(cards.at(i).thumbColors);
        EXPECT_EQ(cards.at(i).isActive, i == 0);
    }
    EXPECT_NE(cards.at(0).thumbColors, cards.at(1).thumbColors);
    // Showing the first slot as active is a default. Starting the program must not store it as if
    // the user had picked it.
    EXPECT_FALSE(Preferences::contains(SkinSlots::keyActiveSlot));
}

TEST_F(SlotWorkflowTest, EachOperationNamesWhatTheWindowRefreshes)
{
    struct Case
    {
        const char *name;
        std::function<SlotResult(StudioDesign &)> run;
        // The expected flags in the order the result is checked: rebuild the cards, refresh them,
        // refresh the status bar, restart Serato untouched.
        bool rebuild, cards, statusBar, restart;
    };
    // Answers 0, the delete button, so the "delete" case goes through with the deletion.
    ScriptedAsk yes;
    // A rebuild is expected where the number of cards changes, which is on add and delete. A click
    // on the card that is already active refreshes the cards but not the status bar, and a launch
    // slot that is not accepted refreshes nothing.
    const QList<Case> cases = {
        {"launch slot", [](StudioDesign &d) { return SlotWorkflow::applyLaunchSlot(d, "slot2"); },
         false, true, true, false},
        {"bad launch slot",
         [](StudioDesign &d) { return SlotWorkflow::applyLaunchSlot(d, "slot21"); }, false, false,
         false, false},
        {"same card", [](StudioDesign &d) { return SlotWorkflow::selectSlot(d, "slot1"); }, false,
         true, false, false},
        {"other card", [](StudioDesign &d) { return SlotWorkflow::selectSlot(d, "slot3"); }, false,
         true, true, false},
        {"add", [](StudioDesign &d) { return SlotWorkflow::addCustomSkin(d); }, true, true, true,
         false},
        {"delete",
         [&](StudioDesign &d) { return SlotWorkflow::deleteCurrentCustomSkin(d, yes.callback()); },
         true, true, true, false},
        {"cancel", [](StudioDesign &d) { return SlotWorkflow::cancelCustomSkin(d); }, false, true,
         true, true},
    };
    for (const Case &c : cases) {
        // A home per case, so a slot added or deleted by one case is not there, or missing, in the
        // next.
        TempHome home;
        StudioDesign design;
        SlotWorkflow::loadInitialSlot(design);
        const SlotResult result = c.run(design);
        EXPECT_EQ(result.rebuildCards, c.rebuild) << c.name;
        EXPECT_EQ(result.refreshCards, c.cards) << c.name;
        EXPECT_EQ(result.refreshStatusBar, c.statusBar) << c.name;
        EXPECT_EQ(result.restartUntouched, c.restart) << c.name;
    }
    // After cancelling no card is active.
    StudioDesign design;
    SlotWorkflow::cancelCustomSkin(design);
    for (const SlotCard &card : SlotWorkflow::slotCards(design)) {
        EXPECT_FALSE(card.isActive) << card.slotID.toStdString();
    }
}

TEST_F(SlotWorkflowTest, DeletionAsksOnlyWhenThereIsSomethingToDeleteAndObeysTheAnswer)
{
    struct Case
    {
        const char *name;
        // The slot numbers that exist when the case starts. The number 2 is in each list, as it is
        // the slot whose fate is checked.
        QList<int> numbers;
        QString current;
        int answer;
        std::optional<QString> alert;
        bool asks, deletes;
    };
    // The first two cases are turned down with an alert before any question. Once asked, only
    // answer 0 deletes: the cancel button and a closed question both keep the slot.
    const QList<Case> cases = {
        {"no slot", {1, 2}, "none", 0, "未选中皮肤", false, false},
        {"last slot", {2}, "slot2", 0, "至少保留一个皮肤", false, false},
        {"cancelled", {1, 2}, "slot2", 1, std::nullopt, true, false},
        {"dismissed", {1, 2}, "slot2", -1, std::nullopt, true, false},
        {"confirmed", {1, 2}, "slot2", 0, std::nullopt, true, true},
    };
    for (const Case &c : cases) {
        SkinSlots::setCustomSlotIndices(c.numbers);
        StudioDesign design;
        // Slot 2 is saved first, so its project file exists in each case, and then the case's own
        // slot becomes current. Without the saved file the check on the path would say nothing.
        design.setCurrentSlotID("slot2");
        design.saveCurrentSlot(false);
        design.setCurrentSlotID(c.current);

        ScriptedAsk ask{c.answer, {}};
        const SlotResult result = SlotWorkflow::deleteCurrentCustomSkin(design, ask.callback());
        EXPECT_EQ(result.studio.alert ? std::optional(result.studio.alert->title) : std::nullopt,
                  c.alert)
            << c.name;
        // ASSERT, because the next check reads the first question and the list must not be empty
        // then.
        ASSERT_EQ(ask.asked.size(), c.asks ? 1 : 0) << c.name;
        if (c.asks) {
            EXPECT_EQ(ask.asked.first(), Question({"删除「自定义皮肤2」？",
                                                   "工程文件与导出目录都会被删除，无法撤销。",
                                                   {"删除", "取消"},
                                                   1}));
        }
        EXPECT_EQ(QFileInfo::exists(SkinSlots::projectPath(2)), !c.deletes) << c.name;
        EXPECT_EQ(SkinSlots::customSlotIndices().contains(2), !c.deletes) << c.name;
        // After the deletion slot1 is the one left and becomes current. A refused or cancelled
        // deletion leaves the current slot as it was.
        EXPECT_EQ(design.currentSlotID(), c.deletes ? QStringLiteral("slot1") : c.current)
            << c.name;
        EXPECT_EQ(result.studio.status.has_value(), c.deletes) << c.name;
    }
}
