/*
 * Checks how a picked path becomes the stored engine path, and how an engine's presence turns into
 * indicator colours, texts and the launch button's state. The first test creates real files under
 * the fixture's home folder, passes a path to chooseEngine and compares the returned outcome with
 * what Preferences and AppPaths then report. The second touches no files: it hands
 * refreshEngineState a path or nothing, plus a flag, and compares whole EngineState values.
 */
#include "launch/EngineChoice.h"
#include "platform/AppPaths.h"
#include "platform/Preferences.h"

#include "TempHome.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

using EngineChoiceTest = TempHomeTest;

TEST_F(EngineChoiceTest, AChosenFolderStandsForItsEngineWhichIsStoredOnlyWhenItExists)
{
    const QString kit = m_home.path(QStringLiteral("kit"));
    const QString engine = writeTestFile(kit + QStringLiteral("/bin/lumeshade.dylib"), "x");
    const QString emptyKit = m_home.path(QStringLiteral("empty kit"));
    QDir().mkpath(emptyKit);
    const QString other = writeTestFile(m_home.path(QStringLiteral("other.dylib")), "x");
    const QString missing = m_home.path(QStringLiteral("missing.dylib"));
    const QString hint = QStringLiteral("\n请选择 lumeshade.dylib，或包含 bin/ 的目录。");

    // A folder is judged by the bin/lumeshade.dylib inside it, so the alert for the empty kit
    // names that full inner path, while the missing file is named exactly as chosen.
    const struct
    {
        QString chosen;
        std::optional<QString> stored;
        std::optional<Alert> alert;
    } cases[] = {
        {kit, engine, std::nullopt},
        {other, other, std::nullopt},
        {emptyKit, std::nullopt,
         Alert{QStringLiteral("不是有效路径"), QStringLiteral("找不到 ") + emptyKit +
                                                   QStringLiteral("/bin/lumeshade.dylib") + hint}},
        {missing, std::nullopt,
         Alert{QStringLiteral("不是有效路径"), QStringLiteral("找不到 ") + missing + hint}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        // The cases share one preference store. Without this reset, the engine stored by an
        // earlier case would still be there when a rejected path expects nothing stored.
        Preferences::remove(AppPaths::keyEnginePath);

        const EngineChoice::Outcome outcome = EngineChoice::chooseEngine(c.chosen);

        EXPECT_EQ(outcome.storedPath, c.stored);
        EXPECT_EQ(outcome.alert, c.alert);
        // Reads the key by its literal name instead of AppPaths::keyEnginePath, so renaming the
        // key, which would orphan saved settings, fails here.
        EXPECT_EQ(Preferences::text(QStringLiteral("engineDylibPath")), c.stored);
        if (c.stored) {
            EXPECT_EQ(outcome.status, QStringLiteral("已指定注入引擎：") + *c.stored);
            EXPECT_EQ(AppPaths::dylib(), c.stored);
        } else {
            EXPECT_TRUE(outcome.status.isEmpty());
        }
    }
}

TEST(EngineStateTest, TheIndicatorFollowsTheEngineAndTheButtonNeedsSeratoToo)
{
    using EngineChoice::EngineState;
    using EngineChoice::ThemeColor;
    const EngineState missing{false,
                              false,
                              ThemeColor::Warn,
                              QStringLiteral("未找到 lumeshade.dylib"),
                              ThemeColor::Warn,
                              QStringLiteral("点「引擎…」手动指定 bin/lumeshade.dylib")};
    const QString path = QStringLiteral("/kit/bin/lumeshade.dylib");
    const EngineState ready{
        true, true, ThemeColor::AccentBright, QStringLiteral("引擎已就绪"), ThemeColor::TextDim,
        path};
    EngineState readyWithoutSerato = ready;
    readyWithoutSerato.launchEnabled = false;

    EXPECT_EQ(EngineChoice::refreshEngineState(std::nullopt, true), missing);
    EXPECT_EQ(EngineChoice::refreshEngineState(path, true), ready);
    EXPECT_EQ(EngineChoice::refreshEngineState(path, false), readyWithoutSerato);
}

} // namespace
