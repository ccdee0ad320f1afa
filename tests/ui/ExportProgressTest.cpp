/*
 * Runs real exports from the window's save buttons and checks what the user gets meanwhile: the
 * button's text and width, the spoken status and the keyboard focus. Two tests first put a
 * generated clip into the library partition, so that the export has video frames to report, and
 * listen to the runner's progressChanged signal. The third needs only a still photo. Each one
 * starts the export, checks that it is running and then waits for its end, since the result texts
 * and the focus are settled only then. The ffmpeg command must be installed.
 */
#include "UiFixture.h"

#include "studio/ExportFlow.h"
#include "ui/StatusAnnouncer.h"
#include "ui/views/ThemeButton.h"

#include <QApplication>
#include <QProcess>
#include <QSet>

namespace {

// A ten-second clip (100 frames at the export's rate) made with the ffmpeg command.
QString makeClip(const QString &path)
{
    // execute() blocks until ffmpeg has ended and returns its exit code, or a negative number if
    // it could not start or crashed. ASSERT_EQ cannot be used here, because it returns without a
    // value and this function returns a string.
    const int status =
        QProcess::execute(QStringLiteral("ffmpeg"),
                          {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x90:rate=30",
                           "-t", "10", "-pix_fmt", "yuv420p", "-c:v", "mpeg4", path});
    EXPECT_EQ(status, 0) << "ffmpeg";
    return path;
}

} // namespace

using ExportProgressUiTest = ControllerTest;

TEST_F(ExportProgressUiTest, TheSaveButtonShowsTheProgressOfAVideoExportThenItsTitle)
{
    start();
    const QString clip = makeClip(m_home.path("loop.mp4"));
    // An accepted file comes back without an alert. The test stops otherwise, since without the
    // clip there would be no frames to report.
    ASSERT_FALSE(controller->design().pickSlotImage(QStringLiteral("library"), clip).alert);

    // What the button read each time the runner reported progress.
    QStringList shown;
    QStringList reported;
    // The width the top bar gives the button: the same for every text, so nothing shifts.
    QSet<int> widths;
    // Qt calls slots in the order they were connected, so the two lists match only if the button
    // has its new text before this lambda runs. The lambda refers to local variables, so the
    // export must be over before the test returns.
    QObject::connect(controller->exportRunner(), &ExportRunner::progressChanged,
                     [&](const QString &text) {
                         reported.append(text);
                         shown.append(c().exportBtn->text());
                         // The larger of the two is the least width a layout would normally give
                         // the button. As a set keeps distinct values only, a single entry at the
                         // end means that it never changed.
                         widths.insert(std::max(c().exportBtn->minimumWidth(),
                                                c().exportBtn->sizeHint().width()));
                     });
    click(c().exportBtn);
    ASSERT_TRUE(controller->isExporting());
    // Read before the event loop runs again: the button shows its busy title from the click on,
    // not from the first progress report.
    EXPECT_EQ(c().exportBtn->text(), ExportFlow::busyButtonTitle);
    ASSERT_TRUE(waitForExport());

    // Two empty lists would compare equal, and last() needs an entry.
    ASSERT_FALSE(reported.isEmpty());
    EXPECT_EQ(shown, reported) << reported.join(" | ").toStdString();
    EXPECT_EQ(shown.last(), QStringLiteral("写入中…"));
    EXPECT_EQ(widths.size(), 1);
    for (const QString &text : std::as_const(shown)) {
        EXPECT_TRUE(text == QStringLiteral("写入中…") || text.startsWith("导出中… 视频帧 "))
            << text.toStdString();
    }
    EXPECT_TRUE(dialogs.of(ScriptedDialogs::Kind::Alert).isEmpty());
    EXPECT_TRUE(controller->statusText().startsWith("已导出："))
        << controller->statusText().toStdString();
    EXPECT_EQ(c().exportBtn->text(), QStringLiteral("保存皮肤"));
    EXPECT_TRUE(c().exportBtn->isEnabled());
}

TEST_F(ExportProgressUiTest, AnExportIsSpokenAtItsStartAndItsEndOnly)
{
    start();
    const QString clip = makeClip(m_home.path("loop.mp4"));
    ASSERT_FALSE(controller->design().pickSlotImage(QStringLiteral("library"), clip).alert);
    StatusAnnouncer *announcer = controller->statusAnnouncer();
    // Gets rid of what the start has queued, so that it does not reach the voice set below.
    announcer->flush();
    QStringList spoken;
    announcer->setVoice([&](const QString &text) { spoken << text; });
    // The pause ends only where the test ends it: after the start, at every progress step and
    // after the end.
    announcer->setPause(std::chrono::hours(1));
    int steps = 0;
    QObject::connect(controller->exportRunner(), &ExportRunner::progressChanged,
                     [&](const QString &) {
                         ++steps;
                         // Whatever is waiting would be spoken right here. A progress text that
                         // had been queued could therefore not hide behind the long pause.
                         announcer->flush();
                     });

    click(c().exportBtn);
    ASSERT_TRUE(controller->isExporting());
    // Kept now, because the status line shows another text by the end of the export.
    const QString started = controller->statusText();
    announcer->flush();
    EXPECT_EQ(spoken, QStringList{started});
    ASSERT_TRUE(waitForExport());
    EXPECT_GT(steps, 0);
    EXPECT_EQ(spoken, QStringList{started}) << "no progress step is spoken";
    announcer->flush();
    ASSERT_EQ(spoken.size(), 2);
    EXPECT_EQ(spoken.last(), controller->statusText());
    EXPECT_TRUE(spoken.last().startsWith("已导出：")) << spoken.last().toStdString();
}

TEST_F(ExportProgressUiTest, TheKeyboardIsOnTheSaveButtonAgainOnceTheExportIsOver)
{
    start();
    controller->loadPhoto(picture(QStringLiteral("photo.png"), QSize(302, 186)));
    ThemeButton *save = c().panelExportBtn;
    save->window()->activateWindow();
    QApplication::setActiveWindow(save->window());
    save->setFocus(Qt::TabFocusReason);
    // Activating a window may take a few rounds of the event loop. Without the focus on the button
    // the checks below would prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([save] { return save->hasFocus(); }));

    QTest::keyClick(save, Qt::Key_Space);
    ASSERT_TRUE(controller->isExporting());
    EXPECT_FALSE(save->hasFocus()) << "a disabled button keeps no focus";
    ASSERT_TRUE(waitForExport());
    EXPECT_TRUE(controller->statusText().startsWith("已导出："))
        << controller->statusText().toStdString();
    // Disabling the button took its focus away, so it has to be given back when the export ends.
    EXPECT_EQ(QApplication::focusWidget(), save);

    // Moved on by the user during the export, the focus stays where the user put it.
    QTest::keyClick(save, Qt::Key_Space);
    ASSERT_TRUE(controller->isExporting());
    // Taken while the export runs. The focus may return to the button only if nothing else holds
    // it by then.
    c().skinNameField->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitForExport());
    EXPECT_EQ(QApplication::focusWidget(), c().skinNameField);
}
