// The status line's texts reach the screen reader once each, at the next pause.

#include "UiFixture.h"

#include "ui/StatusAnnouncer.h"
#include "ui/views/CanvasView.h"
#include "ui/views/ThemeButton.h"

#include <QWidget>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// Long enough that the pause never ends by itself during a test: the tests end it with flush().
constexpr auto never = std::chrono::hours(1);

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
    announcer.flush();
    EXPECT_EQ(spoken.size(), 1) << "each text once";
    EXPECT_FALSE(announcer.isWaiting());

    // The pause ends by itself too; the same text set again is spoken again.
    announcer.setPause(0ms);
    announcer.announce(QStringLiteral("已保存"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return spoken.size() == 2; }));
    EXPECT_EQ(spoken.last(), QStringLiteral("已保存"));

    announcer.announce(QString());
    EXPECT_FALSE(announcer.isWaiting()) << "an empty status line says nothing";
}

class StatusSpeechTest : public ControllerTest
{
protected:
    void startListening()
    {
        start();
        StatusAnnouncer *announcer = controller->statusAnnouncer();
        ASSERT_NE(announcer, nullptr);
        announcer->flush();
        announcer->setVoice([this](const QString &text) { spoken << text; });
        announcer->setPause(never);
    }

    // What is spoken once the program pauses now.
    QStringList spokenAtPause()
    {
        controller->statusAnnouncer()->flush();
        return std::exchange(spoken, {});
    }

    QStringList spoken;
};

TEST_F(StatusSpeechTest, EachStatusTextIsSpokenOnceTheLastOfAQuickRun)
{
    startListening();
    click(c().addRegionBtn);
    const QString added = controller->statusText();
    EXPECT_EQ(spokenAtPause(), QStringList{added});
    EXPECT_TRUE(spokenAtPause().isEmpty());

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

    controller->zoomIn();
    controller->fitCanvas();
    EXPECT_EQ(spokenAtPause(), QStringList{fitted});
    EXPECT_EQ(controller->statusText(), fitted);

    // The same text again after a real change is a new status, spoken again.
    c().canvas->setZoom(2);
    controller->fitCanvas();
    EXPECT_EQ(spokenAtPause(), QStringList{fitted});
    controller->fitCanvas();
    EXPECT_TRUE(spokenAtPause().isEmpty());
}

} // namespace
