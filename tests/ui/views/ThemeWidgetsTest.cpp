/*
 * Checks the themed widgets by driving them with events and reading back pixels, signals and size
 * hints. Most drawing tests place a widget on a Stage, whose background is the theme's, so
 * transparent parts and rounded corners show a known colour. Hover is simulated by sending enter
 * and leave events directly, and it counts only in the active window, so tests that expect a
 * hovered look must activate their window first. Many tests are tables of cases, and each failure
 * message carries the case's name or size.
 */
#include "ui/views/DotView.h"
#include "ui/views/ElidedLabel.h"
#include "ui/views/SkinCardView.h"
#include "ui/views/Theme.h"
#include "ui/views/ThemeButton.h"

#include "ColorMatch.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Delivers the event synchronously without moving the real pointer, so the widget's state can be
// checked right after the call. sendEvent does not take ownership, which is why both events can
// live on the stack. It sends the event in any window; whether that starts a hover is up to the
// widget.
void hover(QWidget *widget, bool inside)
{
    if (inside) {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)));
        QCoreApplication::sendEvent(widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &leave);
    }
}

// A window in the theme's background colour holding one widget at (10, 10).
class Stage : public QWidget
{
public:
    Stage()
    {
        // Without this the palette's window colour would not be painted by the stage itself, and
        // the corner and ghost button probes would have no known background.
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Theme::bg);
        setPalette(p);
        resize(400, 120);
    }

    // Grabs the stage rather than the child, so whatever shows through the child is in the
    // picture. The result is cropped to the child, so pixel (0, 0) is its top-left corner. The
    // child must be a direct one, as geometry() is relative to the parent.
    QImage shot(QWidget *child) { return grab(child->geometry()).toImage(); }

    // Shown and made the active window (hover is tracked only there).
    bool activate()
    {
        show();
        activateWindow();
        // Waits for the window system and returns false on timeout, so callers assert on it before
        // they rely on hover.
        return QTest::qWaitForWindowActive(this);
    }
};

TEST(ThemeButtonTest, SizeIsTheTitlePlusPaddingAndThirtyHigh)
{
    ThemeButton empty(QString(), ThemeButton::Style::Primary);
    // Without a title only the padding is left: 2 × 14 = 28 by default, and 2 × 20 = 40 after the
    // change below.
    EXPECT_EQ(empty.sizeHint(), QSize(28, 30));
    empty.setHorizontalPadding(20);
    EXPECT_EQ(empty.sizeHint(), QSize(40, 30));

    ThemeButton titled(QStringLiteral("保存皮肤"));
    const double titleWidth = QFontMetricsF(titled.font()).horizontalAdvance(titled.text());
    // The two bounds together demand the width rounded up to a whole pixel. A title 47.3 wide
    // needs 75.3, so the hint must be 76; rounding down would cut the title.
    EXPECT_GE(titled.sizeHint().width(), 28 + titleWidth);
    EXPECT_LT(titled.sizeHint().width(), 28 + titleWidth + 1);
    EXPECT_EQ(titled.sizeHint().height(), 30);
}

TEST(ThemeButtonTest, ClicksFromMouseAndKeyboardOnlyWhileEnabled)
{
    Stage stage;
    auto *button =
        new ThemeButton(QStringLiteral("启动 Serato"), ThemeButton::Style::Primary, &stage);
    stage.show();
    button->setFocus();
    // The spy has to exist before the first click, since it records only signals sent after it is
    // connected.
    QSignalSpy clicks(button, &QAbstractButton::clicked);

    QTest::mouseClick(button, Qt::LeftButton);
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 2);

    button->setEnabled(false);
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::keyClick(button, Qt::Key_Space);
    // The count stays at 2, so neither the mouse nor the Space key got through to the disabled
    // button.
    EXPECT_EQ(clicks.count(), 2);
}

TEST(ThemeButtonTest, FillFollowsStyleStateAndPointer)
{
    using Style = ThemeButton::Style;
    struct Case
    {
        const char *name;
        Style style;
        bool enabled, hovering, pressed;
        QColor fill;
    };
    // Pressed takes precedence over hovered for primary and secondary buttons, and disabled over
    // hovered for every style. A ghost button at rest paints no fill, so the stage's background is
    // expected there.
    const Case cases[] = {
        {"primary", Style::Primary, true, false, false, Theme::accentBright},
        {"primary hovered", Style::Primary, true, true, false, Theme::primaryHover},
        {"primary pressed", Style::Primary, true, true, true, Theme::accent},
        {"primary disabled under the pointer", Style::Primary, false, true, false, Theme::line},
        {"secondary", Style::Secondary, true, false, false, Theme::card},
        {"secondary hovered", Style::Secondary, true, true, false, Theme::cardHover},
        {"secondary pressed", Style::Secondary, true, true, true, Theme::card},
        {"secondary disabled hovered", Style::Secondary, false, true, false, Theme::card},
        {"ghost", Style::Ghost, true, false, false, Theme::bg},
        {"ghost hovered", Style::Ghost, true, true, false, Theme::cardHover},
        {"ghost pressed", Style::Ghost, true, false, true, Theme::cardHover},
        {"ghost disabled hovered", Style::Ghost, false, true, false, Theme::bg},
    };
    Stage stage;
    ASSERT_TRUE(stage.activate());
    for (const Case &c : cases) {
        // The button has a parent but is owned by the pointer. Deleting it at the end of each
        // round also removes it from the stage, so the next one is neither covered nor deleted
        // twice.
        const auto button = std::make_unique<ThemeButton>(QStringLiteral("好"), c.style, &stage);
        button->setGeometry(10, 10, 120, 30);
        button->show();
        button->setEnabled(c.enabled);
        hover(button.get(), c.hovering);
        // Sets the pressed look without a mouse press, so pressed and hovered can be combined
        // freely.
        button->setDown(c.pressed);
        // Holds for disabled buttons too: they still track the pointer, and only their fill
        // ignores it.
        EXPECT_EQ(button->hovering(), c.hovering) << c.name;
        const QImage shot = stage.shot(button.get());
        // Left of the centred title, inside the rounded corners.
        EXPECT_TRUE(sameColor(shot.pixelColor(12, 15), c.fill)) << c.name;
        hover(button.get(), false);
        EXPECT_FALSE(button->hovering()) << c.name;
    }
}

TEST(ThemeButtonTest, DisabledTitlesAreFaint)
{
    Stage stage;
    // Solid block glyphs put fully covered pixels on the scanned row. Thin strokes would be
    // blended with the fill by antialiasing and never reach the pure title colour.
    auto *button = new ThemeButton(QStringLiteral("■■■■"), ThemeButton::Style::Primary, &stage);
    button->setGeometry(10, 10, 120, 30);
    // Grabs afresh on each call and scans the middle row of the 30-pixel height. The title is
    // darker than the primary fill, so the darkest pixel is the title's colour.
    const auto darkest = [&] {
        const QImage shot = stage.shot(button);
        QColor best = Qt::white;
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, 15);
            if (c.lightness() < best.lightness()) {
                best = c;
            }
        }
        return best;
    };
    EXPECT_TRUE(sameColor(darkest(), Theme::onAccent, 3));
    button->setEnabled(false);
    // On the line-coloured fill the faint title is the lightest colour.
    const QImage shot = stage.shot(button);
    QColor lightest = Qt::black;
    for (int x = 0; x < shot.width(); ++x) {
        const QColor c = shot.pixelColor(x, 15);
        if (c.lightness() > lightest.lightness()) {
            lightest = c;
        }
    }
    EXPECT_TRUE(sameColor(lightest, Theme::textFaint, 3));
}

TEST(SkinCardViewTest, PressSelectsAndTheCardShowsItsState)
{
    SkinCardView card(QStringLiteral("slot3"));
    card.show();
    card.activateWindow();
    // The hovered cases in the table below need an active window, or the card would stay plain.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&card));
    EXPECT_EQ(card.size(), QSize(178, 56));
    EXPECT_EQ(card.slotID(), QStringLiteral("slot3"));
    EXPECT_EQ(card.cursor().shape(), Qt::PointingHandCursor);
    card.setTitle(QStringLiteral("自定义皮肤3"));
    card.setSubtitle(QStringLiteral("未配置"));

    QSignalSpy selections(&card, &SkinCardView::selected);
    QTest::mousePress(&card, Qt::RightButton);
    EXPECT_EQ(selections.count(), 0);
    // Only a press is sent, with no release, so the signal has to come from the press itself.
    QTest::mousePress(&card, Qt::LeftButton);
    EXPECT_EQ(selections.count(), 1);
    EXPECT_FALSE(card.isActive()); // the owner decides

    struct Case
    {
        const char *name;
        bool active, hovering;
        QColor fill, mark;
    };
    // Active overrides hovered in the fill. The mark is read at the left edge at half height, and
    // on an inactive card it equals the fill, which means that no mark is drawn.
    const Case cases[] = {
        {"plain", false, false, Theme::card, Theme::card},
        {"hovered", false, true, Theme::cardHover, Theme::cardHover},
        {"active", true, false, Theme::cardActive, Theme::accentBright},
        {"active and hovered", true, true, Theme::cardActive, Theme::accentBright},
    };
    for (const Case &c : cases) {
        card.setActive(c.active);
        hover(&card, c.hovering);
        const QImage shot = card.grab().toImage();
        EXPECT_TRUE(sameColor(shot.pixelColor(150, 48), c.fill)) << c.name;
        EXPECT_TRUE(sameColor(shot.pixelColor(2, 28), c.mark)) << c.name;
    }
}

TEST(HoverTest, OnlyTheActiveWindowHoversAndLosingActivationEndsIt)
{
    struct Case
    {
        const char *name;
        std::function<QWidget *(QWidget *)> make;
        std::function<bool(QWidget *)> hovering;
        QPoint sample;
        QColor plain, hovered;
    };
    // Each case pairs a factory with a matching cast, so the static_cast is valid only for the
    // widget made by the same entry. Both factories pass the stage as parent, and it deletes the
    // widget.
    const Case cases[] = {
        {"secondary button",
         [](QWidget *parent) {
             return new ThemeButton(QStringLiteral("好"), ThemeButton::Style::Secondary, parent);
         },
         [](QWidget *w) { return static_cast<ThemeButton *>(w)->hovering(); },
         {12, 15},
         Theme::card,
         Theme::cardHover},
        {"skin card",
         [](QWidget *parent) { return new SkinCardView(QStringLiteral("slot2"), parent); },
         [](QWidget *w) { return static_cast<SkinCardView *>(w)->hovering(); },
         {150, 48},
         Theme::card,
         Theme::cardHover},
    };
    for (const Case &c : cases) {
        Stage stage;
        Stage other;
        QWidget *widget = c.make(&stage);
        widget->move(10, 10);
        // A button's own hint can be narrower than the card's 178, so the width is raised to that.
        // Both sample points then fall on the fill, away from the title.
        widget->resize(std::max(widget->sizeHint().width(), 178), widget->sizeHint().height());
        const auto fill = [&] { return stage.shot(widget).pixelColor(c.sample); };

        ASSERT_TRUE(other.activate()) << c.name;
        stage.show();
        hover(widget, true); // the pointer enters while another window is active
        EXPECT_FALSE(c.hovering(widget)) << c.name;
        EXPECT_TRUE(sameColor(fill(), c.plain)) << c.name;
        // Resets the pointer state, so that the next enter event is a fresh entry into an active
        // window.
        hover(widget, false);

        ASSERT_TRUE(stage.activate()) << c.name;
        hover(widget, true);
        EXPECT_TRUE(c.hovering(widget)) << c.name;
        EXPECT_TRUE(sameColor(fill(), c.hovered)) << c.name;

        ASSERT_TRUE(other.activate()) << c.name; // the pointer stays, the window is left
        // No leave event was sent, so the widget has to drop its hover in response to the window
        // losing activation.
        EXPECT_FALSE(c.hovering(widget)) << c.name;
        EXPECT_TRUE(sameColor(fill(), c.plain)) << c.name;
    }
}

TEST(SkinCardViewTest, BadgePillSitsEightPointsFromTheRightBorder)
{
    SkinCardView card(QStringLiteral("slot1"));
    // The pill ends at 178 - 8 = 170, so column 168 is still inside it and column 172 is already
    // card again.
    const QPoint insidePill(178 - 10, 18);
    const QPoint beyondPill(178 - 6, 18);
    card.setBadge(QStringLiteral("默认"));
    QImage shot = card.grab().toImage();
    EXPECT_TRUE(sameColor(shot.pixelColor(insidePill), Theme::accentBright));
    EXPECT_TRUE(sameColor(shot.pixelColor(beyondPill), Theme::card));

    // A badge that is present but empty must look the same as none. The first pass also starts
    // with a visible pill, so it shows that the old one is erased.
    for (const std::optional<QString> &none :
         {std::optional<QString>(QString()), std::optional<QString>()}) {
        card.setBadge(none);
        shot = card.grab().toImage();
        EXPECT_TRUE(sameColor(shot.pixelColor(insidePill), Theme::card));
    }
}

TEST(DotViewTest, CircleOfTheSmallerSideButAtLeastFour)
{
    struct Case
    {
        QSizeF size;
        double diameter;
    };
    // The diameter is the smaller side, but no less than 4: 20 × 6 gives 6, while 2 × 10 and 0 × 0
    // both give 4.
    const Case cases[] = {{{8, 8}, 8}, {{20, 6}, 6}, {{2, 10}, 4}, {{0, 0}, 4}};
    for (const Case &c : cases) {
        EXPECT_EQ(DotView::diameter(c.size), c.diameter)
            << c.size.width() << "x" << c.size.height();
    }
    DotView dot;
    dot.resize(20, 8);
    EXPECT_EQ(dot.color(), Theme::textFaint);
    dot.setColor(Theme::warn);
    const QImage shot = dot.grab().toImage();
    EXPECT_TRUE(sameColor(shot.pixelColor(10, 4), Theme::warn));
    // In a 20 × 8 view the circle is 8 wide and centred, covering columns 6 to 14, so column 2 is
    // outside. The wide tolerance makes this check stricter: some channel must differ by more than
    // 40.
    EXPECT_FALSE(sameColor(shot.pixelColor(2, 4), Theme::warn, 40));
}

TEST(ThemeTest, CardAppearanceAndFonts)
{
    Stage stage;
    auto *panel = new QWidget(&stage);
    panel->setGeometry(10, 10, 200, 80);
    Theme::cardAppearance(panel, 12, Theme::card);
    // Calling it twice on one widget is allowed, and the second fill must win without traces of
    // the first.
    Theme::cardAppearance(panel, 12, Theme::cardHover); // replaces the first look
    const QImage shot = stage.shot(panel);
    EXPECT_TRUE(sameColor(shot.pixelColor(100, 40), Theme::cardHover));
    EXPECT_TRUE(sameColor(shot.pixelColor(0, 40), Theme::line, 12));
    EXPECT_TRUE(sameColor(shot.pixelColor(1, 1), Theme::bg, 4)); // outside the rounded corner

    // Chinese labels need a family that has the glyphs.
    EXPECT_TRUE(QFontMetricsF(Theme::font(12)).inFontUcs4(U'皮'));
    EXPECT_TRUE(QFontMetricsF(Theme::font(11, QFont::Bold)).inFontUcs4(U'锁'));
}

TEST(ThemeTest, CardClipsItsChildrenToTheRoundedBoundsInsideTheBorder)
{
    Stage stage;
    auto *panel = new QWidget(&stage);
    panel->setGeometry(10, 10, 200, 80);
    Theme::cardAppearance(panel, 12, Theme::card);
    // A child painting edge to edge, laid out over the whole card, and one well inside it.
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    // Created after cardAppearance and given to the panel only by addWidget, so the clipping must
    // also cover children that arrive later.
    auto *edgeToEdge = new QWidget;
    edgeToEdge->setAutoFillBackground(true);
    QPalette red = edgeToEdge->palette();
    red.setColor(QPalette::Window, Qt::red);
    edgeToEdge->setPalette(red);
    layout->addWidget(edgeToEdge);
    auto *inside = new QWidget(panel);
    inside->setGeometry(40, 20, 40, 40);
    stage.show();

    // Works out its probes from the given size, so the same checks serve before and after the
    // resize. The centre must be red, the middle of each side edge the border colour, and a point
    // one pixel in from each corner the stage's background.
    const auto check = [&](const QSize &size) {
        const QImage shot = stage.shot(panel);
        const int w = size.width();
        const int h = size.height();
        EXPECT_TRUE(sameColor(shot.pixelColor(w / 2, h / 2), Qt::red)) << w;
        // The border stays visible around the child, and the corners show what is behind.
        EXPECT_TRUE(sameColor(shot.pixelColor(0, h / 2), Theme::line, 12)) << w;
        EXPECT_TRUE(sameColor(shot.pixelColor(w - 1, h / 2), Theme::line, 12)) << w;
        for (const QPoint corner :
             {QPoint(1, 1), QPoint(w - 2, 1), QPoint(1, h - 2), QPoint(w - 2, h - 2)}) {
            EXPECT_TRUE(sameColor(shot.pixelColor(corner), Theme::bg, 4))
                << w << " at " << corner.x() << "," << corner.y();
        }
    };
    check(panel->size());
    // The child covers (40, 20) to (79, 59) of a 200 × 80 card. An empty mask means that it is not
    // clipped at all.
    EXPECT_TRUE(inside->mask().isEmpty()); // it reaches no corner

    // The clip follows the card's size.
    panel->resize(300, 120);
    check(panel->size());
}

TEST(ElidedLabelTest, CutsOffLongTextAtTheChosenEnd)
{
    const QString text = QStringLiteral("/Users/dj/Lumeshade/skins/a-very-long-skin-folder-name");
    ElidedLabel middle(text, Qt::ElideMiddle);
    middle.resize(120, 20);
    EXPECT_NE(middle.displayedText(), text);
    // Both ends survive, which only elision in the middle gives.
    EXPECT_TRUE(middle.displayedText().startsWith(QStringLiteral("/Us")));
    EXPECT_TRUE(middle.displayedText().endsWith(QStringLiteral("name")));
    // A zero minimum width lets a layout squeeze the label below its text instead of forcing the
    // window wider.
    EXPECT_EQ(middle.minimumSizeHint().width(), 0);
    middle.resize(2000, 20);
    // The full text is kept beside the shortened one, so widening the label brings it back.
    EXPECT_EQ(middle.displayedText(), text);
}

} // namespace
