// The status line's texts reach the screen reader once each, at the next pause.

#include "UiFixture.h"

#include "ui/InspectorPanel.h"
#include "ui/RegionTableView.h"
#include "ui/StatusAnnouncer.h"
#include "ui/views/CanvasView.h"
#include "ui/views/ThemeButton.h"

#include "model/RegionSpokenText.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// Long enough that the pause never ends by itself during a test: the tests end it with flush().
constexpr auto never = std::chrono::hours(1);

// The voice is replaced by a lambda that records texts in a list, and the pause lasts an hour, so
// flush() alone decides when something is spoken. Three texts in a row leave one waiting, because
// a newer status text replaces the one before it.
TEST(StatusAnnouncerTest, OnlyTheLastOfQuickTextsIsSpokenAtThePause)
{
    QWidget line;
    StatusAnnouncer announcer(&line);
    QStringList spoken;
    announcer.setVoice([&](const QString &text) { spoken << text; });
    announcer.setPause(never);

    announcer.announce(QStringLiteral("已添加区域 region3"));
    announcer.announce(QStringLiteral("已删除区域"));
    announcer.announce(QStringLiteral("已保存"));
    EXPECT_TRUE(spoken.isEmpty()) << "nothing before the pause";
    EXPECT_TRUE(announcer.isWaiting());
    EXPECT_EQ(announcer.waitingText(), QStringLiteral("已保存"));

    announcer.flush();
    EXPECT_EQ(spoken, QStringList{QStringLiteral("已保存")});
    // Nothing is left to speak after the first flush, so the count stays at 1 instead of repeating
    // the text.
    announcer.flush();
    EXPECT_EQ(spoken.size(), 1) << "each text once";
    EXPECT_FALSE(announcer.isWaiting());

    // The pause ends by itself too; the same text set again is spoken again.
    announcer.setPause(0ms);
    announcer.announce(QStringLiteral("已保存"));
    // qWaitFor keeps the event loop running, which the announcer needs for its pause to end
    // without a flush. The first text is still in the list, so the automatic one makes two.
    ASSERT_TRUE(QTest::qWaitFor([&] { return spoken.size() == 2; }));
    EXPECT_EQ(spoken.last(), QStringLiteral("已保存"));

    // The text before this has already been spoken, so a waiting state here could come only from
    // the empty text itself.
    announcer.announce(QString());
    EXPECT_FALSE(announcer.isWaiting()) << "an empty status line says nothing";
}

// A status text and a place wait side by side: a new place replaces the old place but not the
// status text, and both leave as one string at the pause.
TEST(StatusAnnouncerTest, APlaceIsSpokenAfterTheStatusTextOfTheSameStep)
{
    QWidget line;
    StatusAnnouncer announcer(&line);
    QStringList spoken;
    announcer.setVoice([&](const QString &text) { spoken << text; });
    announcer.setPause(never);

    const QString place = QStringLiteral("「曲库 library」x 0，y 461，宽 1512，高 471");
    // The two places differ only in y, 460 and then 461, so the list shows which one was kept.
    announcer.announcePlace(QStringLiteral("「曲库 library」x 0，y 460，宽 1512，高 471"));
    announcer.announcePlace(place);
    EXPECT_TRUE(announcer.isWaiting());
    announcer.flush();
    EXPECT_EQ(spoken, QStringList{place}) << "only the last place of a quick run";

    // Whichever comes first, the status text leads.
    spoken.clear();
    // The place is announced first on purpose: the merged text must be ordered by kind, not by
    // arrival.
    announcer.announcePlace(place);
    announcer.announce(QStringLiteral("已撤销：移动「曲库」"));
    const QString merged = QStringLiteral("已撤销：移动「曲库」，") + place;
    EXPECT_EQ(announcer.waitingText(), merged);
    announcer.flush();
    // The second flush shows that both halves were cleared together. A place left behind would
    // turn up as a second entry.
    announcer.flush();
    EXPECT_EQ(spoken, QStringList{merged}) << "one text, once";

    announcer.announcePlace(QString());
    EXPECT_FALSE(announcer.isWaiting()) << "no place, nothing to say";
}

// Connects the controller's own announcer to a list. A test calls startListening() first, since
// the controller does not exist before start(), then acts, and reads the outcome with
// spokenAtPause().
class StatusSpeechTest : public ControllerTest
{
protected:
    void startListening()
    {
        start();
        StatusAnnouncer *announcer = controller->statusAnnouncer();
        ASSERT_NE(announcer, nullptr);
        // Flushed before the voice is replaced, so a text waiting from the window's start goes to
        // the former voice and not into the list.
        announcer->flush();
        announcer->setVoice([this](const QString &text) { spoken << text; });
        announcer->setPause(never);
    }

    // What is spoken once the program pauses now.
    QStringList spokenAtPause()
    {
        // The flush runs the voice before it returns, so the list is filled by the time it is
        // taken. The exchange also empties it, so a second call reports just what was said since
        // the first.
        controller->statusAnnouncer()->flush();
        return std::exchange(spoken, {});
    }

    QStringList spoken;
};

// The library region with the canvas focused: y 461 in a 1512 × 932 canvas.
class PlaceSpeechTest : public StatusSpeechTest
{
protected:
    void startOnLibrary()
    {
        // Leaves row 1, the library, selected and the canvas focused, with nothing waiting to be
        // spoken.
        startListening();
        c().tableView->selectRow(1);
        CanvasView *canvas = c().canvas;
        // hasFocus() is true only in the active window, so the window is activated before the
        // canvas takes focus. The wait below allows for activation that arrives later through the
        // event loop.
        canvas->window()->activateWindow();
        QApplication::setActiveWindow(canvas->window());
        canvas->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([canvas] { return canvas->hasFocus(); }));
        // The result is dropped on purpose: texts caused by selecting the row or moving the focus
        // must not count in the test that follows.
        spokenAtPause();
    }

    // The tests move the library vertically, so y is the one part of the expected text that
    // varies.
    static QString libraryAt(int y)
    {
        return QStringLiteral("「曲库 library」x 0，y %1，宽 1512，高 471").arg(y);
    }

    void pointerEvent(QEvent::Type type, const QPointF &at, Qt::MouseButton button,
                      Qt::MouseButtons buttons)
    {
        // Qt tells the button that caused the event from the buttons held during it: a move has no
        // causing button but the left one held, a release has the left one causing and none held.
        // sendEvent() delivers at once, so the effect can be checked on return.
        CanvasView *canvas = c().canvas;
        QMouseEvent event(type, at, canvas->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &event);
    }
};

TEST_F(PlaceSpeechTest, ANudgeSpeaksTheSettledPlaceOnceAndQuickNudgesOnlyTheLast)
{
    startOnLibrary();
    QTest::keyClick(c().canvas, Qt::Key_Up);
    EXPECT_EQ(spokenAtPause(), QStringList{libraryAt(460)});
    EXPECT_TRUE(spokenAtPause().isEmpty());

    // From 460, three nudges pass 459 and 458 and end at 457. Nothing is flushed between them, so
    // the two middle places are replaced before they can be spoken.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(c().canvas, Qt::Key_Up);
    }
    EXPECT_EQ(spokenAtPause(), QStringList{libraryAt(457)});

    // A refused nudge moves nothing: only its status is spoken.
    controller->regionLockButtonClicked(1);
    c().canvas->setFocus(Qt::TabFocusReason);
    // Drops what locking the region and refocusing left waiting, so the next check sees the
    // refused nudge alone.
    spokenAtPause();
    QTest::keyClick(c().canvas, Qt::Key_Up);
    EXPECT_EQ(spokenAtPause(), QStringList{controller->statusText()});
}

TEST_F(PlaceSpeechTest, ADragSpeaksNothingUntilItsReleaseThenThePlaceOnce)
{
    startOnLibrary();
    // Taken once, before the press, because the region's own centre moves with the drag and the
    // steps are measured from the starting point.
    const QPointF centre = c().canvas->rect(controller->design().regions().list().at(1)).center();
    pointerEvent(QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
    for (int step = 1; step <= 3; ++step) {
        pointerEvent(QEvent::MouseMove, centre + QPointF(0, -10 * step), Qt::NoButton,
                     Qt::LeftButton);
        // spokenAtPause() flushes, so an empty result means that no place was even waiting in
        // mid-drag.
        EXPECT_TRUE(spokenAtPause().isEmpty()) << "step " << step;
    }
    const SkinRegion moved = controller->design().regions().list().at(1);
    // y is a fraction of the canvas height: 0.495 of 932 is about 461, where the library starts. A
    // smaller value proves that the drag moved it, so the text expected below is not that of an
    // unmoved region.
    ASSERT_LT(moved.y, 0.495);
    // Released where the last move ended, 30 above the start, so the place read before the release
    // is still the settled one.
    pointerEvent(QEvent::MouseButtonRelease, centre + QPointF(0, -30), Qt::LeftButton,
                 Qt::NoButton);
    EXPECT_EQ(spokenAtPause(), QStringList{RegionSpokenText::settledPlace(moved)});
    EXPECT_TRUE(spokenAtPause().isEmpty());
}

TEST_F(PlaceSpeechTest, UndoAndRedoSpeakTheirStatusAndThePlaceAsOneText)
{
    startOnLibrary();
    QTest::keyClick(c().canvas, Qt::Key_Up);
    // Drops the place spoken for the nudge from 461 to 460. The undo must then name 461 and the
    // redo 460.
    spokenAtPause();

    controller->undo();
    EXPECT_EQ(spokenAtPause(),
              QStringList{QStringLiteral("已撤销：移动「曲库」，") + libraryAt(461)});
    controller->redo();
    EXPECT_EQ(spokenAtPause(),
              QStringList{QStringLiteral("已重做：移动「曲库」，") + libraryAt(460)});
}

TEST_F(PlaceSpeechTest, ACommittedInspectorFieldSpeaksThePlace)
{
    startOnLibrary();
    QLineEdit *y = c().inspector->geometryField(RegionInspector::Geometry::Y);
    y->setFocus(Qt::TabFocusReason);
    type(y, QStringLiteral("400"));
    const QStringList spokenNow = spokenAtPause();
    // last() needs a list that is not empty, so the test stops here if nothing was spoken.
    ASSERT_FALSE(spokenNow.isEmpty());
    // Just the end is compared, because a status text may lead the place in the same string.
    EXPECT_TRUE(spokenNow.last().endsWith(libraryAt(400))) << spokenNow.last().toStdString();
}

TEST_F(StatusSpeechTest, EachStatusTextIsSpokenOnceTheLastOfAQuickRun)
{
    startListening();
    click(c().addRegionBtn);
    const QString added = controller->statusText();
    EXPECT_EQ(spokenAtPause(), QStringList{added});
    EXPECT_TRUE(spokenAtPause().isEmpty());

    // One addition and two deletions without a pause between them: the statuses of the first two
    // steps are replaced before they are spoken.
    click(c().addRegionBtn);
    click(c().deleteRegionBtn);
    click(c().deleteRegionBtn);
    const QString last = controller->statusText();
    EXPECT_EQ(spokenAtPause(), QStringList{last});
}

TEST_F(StatusSpeechTest, FittingIsSpokenOnlyWhenZoomOrPanChanged)
{
    startListening();
    const QString fitted = QStringLiteral("预览已适应窗口（100%）");
    controller->fitCanvas();
    EXPECT_TRUE(spokenAtPause().isEmpty()) << "already fitted";

    // Zooming first gives the fit something to change. Without it the call would be silent, as in
    // the check above.
    controller->zoomIn();
    controller->fitCanvas();
    EXPECT_EQ(spokenAtPause(), QStringList{fitted});
    EXPECT_EQ(controller->statusText(), fitted);

    // The same text again after a real change is a new status, spoken again.
    c().canvas->setZoom(2);
    controller->fitCanvas();
    EXPECT_EQ(spokenAtPause(), QStringList{fitted});
    // The view is fitted already, so this repeat changes neither zoom nor pan and must stay
    // silent.
    controller->fitCanvas();
    EXPECT_TRUE(spokenAtPause().isEmpty());
}

} // namespace
