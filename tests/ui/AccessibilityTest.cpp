// What a screen reader finds in the main window: the canvas's regions as list items, the names
// of the controls, the region table's rows, the skin cards and the status line, and the events
// that tell it of changes.

#include "UiFixture.h"

#include "ui/AccessibleNames.h"
#include "ui/ColorSwatchButton.h"
#include "ui/DoubleSlider.h"
#include "ui/InspectorPanel.h"
#include "ui/RegionTableView.h"
#include "ui/StatusAnnouncer.h"
#include "ui/StatusTextLabel.h"
#include "ui/views/CanvasAccessible.h"
#include "ui/views/CanvasView.h"
#include "ui/views/PreviewWindow.h"
#include "ui/views/SkinCardView.h"
#include "ui/views/ThemeButton.h"

#include "model/PhotoTransform.h"
#include "model/RegionSpokenText.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

// Qt only reports accessibility events while the platform's accessibility is on; the offscreen
// platform has no screen reader to switch it on, so the tests do.
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace {

// One event copied into plain values, because the event and the interface it points to need not
// outlive the handler call. selectedChanged can be true only for StateChanged events.
struct Heard
{
    QAccessible::Event type;
    QAccessible::Role role;
    QString name;
    QString description;
    bool selectedChanged = false;
};

// The events the update handler has seen; the handler is a plain function, so it writes here.
QList<Heard> *g_heard = nullptr;

// Runs inside Qt's event dispatch and does nothing while g_heard is null, as it is outside a test.
// An event without an interface is still recorded, with NoRole and empty texts, so the role
// filters pass over it.
void record(QAccessibleEvent *event)
{
    if (!g_heard) {
        return;
    }
    QAccessibleInterface *iface = event->accessibleInterface();
    Heard heard{event->type(), iface ? iface->role() : QAccessible::NoRole,
                iface ? iface->text(QAccessible::Name) : QString(),
                iface ? iface->text(QAccessible::Description) : QString()};
    // Only this event type has changedStates(), so the type check must come before the cast.
    if (event->type() == QAccessible::StateChanged) {
        heard.selectedChanged =
            static_cast<QAccessibleStateChangeEvent *>(event)->changedStates().selected;
    }
    g_heard->append(heard);
}

QStringList childNames(QAccessibleInterface *list)
{
    QStringList names;
    for (int i = 0; i < list->childCount(); ++i) {
        names << list->child(i)->text(QAccessible::Name);
    }
    return names;
}

// Gives child indexes rather than names, so one comparison checks both how many items are selected
// and where they stand in the drawing order.
QList<int> selectedChildren(QAccessibleInterface *list)
{
    QList<int> selected;
    for (int i = 0; i < list->childCount(); ++i) {
        if (list->child(i)->state().selected) {
            selected << i;
        }
    }
    return selected;
}

// QAccessible::setActive tells the activation observers, while the platform object holds the flag
// that QAccessible::isActive() reads, so both are switched together. The platform may offer no
// accessibility object, hence the null check.
void setAccessibilityActive(bool active)
{
    QAccessible::setActive(active);
    if (QPlatformAccessibility *platform =
            QGuiApplicationPrivate::platformIntegration()->accessibility()) {
        platform->setActive(active);
    }
}

// Records the accessibility events of a test into heard. g_heard points into the fixture object,
// so it is set in SetUp and cleared in TearDown before that object goes away. Tests call start()
// before they use canvas(), and those that count events clear heard just before the step they look
// at.
class AccessibilityTest : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        setAccessibilityActive(true);
        g_heard = &heard;
        QAccessible::installUpdateHandler(&record);
    }

    void TearDown() override
    {
        // Recording stops before the controller is destroyed, so nothing its destruction reports
        // reaches heard. The controller goes while accessibility is still on, and the base class
        // is torn down last.
        QAccessible::installUpdateHandler(nullptr);
        g_heard = nullptr;
        controller.reset();
        setAccessibilityActive(false);
        ControllerTest::TearDown();
    }

    QAccessibleInterface *canvas() const
    {
        return QAccessible::queryAccessibleInterface(c().canvas);
    }

    // The events about the canvas's items, from now on.
    QList<Heard> itemEvents() const
    {
        // Covers everything since heard was last cleared. Creation and destruction are left out
        // because they say nothing about a place, a selection or the focus. The filter goes by
        // role alone, and skin cards are list items too.
        QList<Heard> items;
        for (const Heard &h : heard) {
            if (h.role == QAccessible::ListItem && h.type != QAccessible::ObjectCreated &&
                h.type != QAccessible::ObjectDestroyed) {
                items << h;
            }
        }
        return items;
    }

    bool heardFocusOn(const QString &name) const
    {
        return std::any_of(heard.cbegin(), heard.cend(), [&](const Heard &h) {
            return h.type == QAccessible::Focus && h.role == QAccessible::ListItem &&
                   h.name == name;
        });
    }

    QList<Heard> heard;
};

TEST(RegionSpokenTextTest, NamesAndPlacesReadAsTheInspectorShowsThem)
{
    // Fractions of the canvas come out as rounded canvas units: a width of 1 reads 1512, 461 /
    // canvasHeight reads 461 again, and 471.4 reads 471.
    SkinRegion library;
    library.key = QStringLiteral("library");
    library.title = QStringLiteral("曲库");
    library.x = 0;
    library.y = 461 / PhotoTransform::canvasHeight;
    library.w = 1;
    library.h = 471.4 / PhotoTransform::canvasHeight;
    EXPECT_EQ(RegionSpokenText::name(library), QStringLiteral("曲库 library"));
    EXPECT_EQ(RegionSpokenText::description(library),
              QStringLiteral("x 0，y 461，宽 1512，高 471"));

    // Title and key are equal here, so the name is said once. x is 0.5 * 1512 = 756, 100.6 rounds
    // up to 101, and y was left at its default and reads 0.
    SkinRegion plain;
    plain.key = QStringLiteral("region3");
    plain.title = QStringLiteral("region3");
    plain.x = 0.5;
    plain.w = 100.6 / PhotoTransform::canvasWidth;
    plain.h = 0.1;
    plain.locked = true;
    plain.isCircle = true;
    EXPECT_EQ(RegionSpokenText::name(plain), QStringLiteral("region3"));
    EXPECT_EQ(RegionSpokenText::description(plain),
              QStringLiteral("x 756，y 0，宽 101，高 93，已锁定，圆形"));
    EXPECT_EQ(RegionSpokenText::rowName(plain), QStringLiteral("region3，已锁定，圆形"));
    // With no title the key alone must serve as the name.
    plain.title.clear();
    EXPECT_EQ(RegionSpokenText::name(plain), QStringLiteral("region3"));
}

TEST(RegionSpokenTextTest, TheMovedPlaceIsTheSelectedRegionsOrTheOnlyOneThatMoved)
{
    SkinRegion topbar;
    topbar.key = QStringLiteral("topbar");
    topbar.title = QStringLiteral("顶栏");
    topbar.w = 1;
    topbar.h = 0.1;
    SkinRegion library = topbar;
    library.key = QStringLiteral("library");
    library.title = QStringLiteral("曲库");
    library.y = 0.5;
    const QList<SkinRegion> before = {topbar, library};
    const auto moved = [](SkinRegion region, double dy) {
        region.y += dy;
        return region;
    };
    SkinRegion lockedTopbar = topbar;
    lockedTopbar.locked = true;
    // Has topbar's size at y 0.2 under a key that before does not hold, so it can only count as
    // new.
    SkinRegion region3 = moved(topbar, 0.2);
    region3.key = QStringLiteral("region3");
    region3.title = region3.key;
    // The moves add 0.1 to y: topbar goes from 0 to 0.1, read as 93, and library from 0.5 to 0.6,
    // read as 559.
    const QString topbarLower = QStringLiteral("「顶栏 topbar」x 0，y 93，宽 1512，高 93");
    const QString libraryLower = QStringLiteral("「曲库 library」x 0，y 559，宽 1512，高 93");
    struct Case
    {
        const char *name;
        QList<SkinRegion> after;
        int selected;
        QString spoken;
    };
    // selected is an index into after, with -1 for none. A moved selected region wins; otherwise a
    // place is given only if exactly one region moved. The reordered case shows that regions are
    // not matched by index: slot 0 goes from y 0 to y 0.5, yet nothing counts as moved.
    const QList<Case> cases = {
        {"nothing moved", before, 0, QString()},
        {"a lock is no move", {lockedTopbar, library}, 0, QString()},
        {"the selected one moved", {topbar, moved(library, 0.1)}, 1, libraryLower},
        {"the only one that moved", {topbar, moved(library, 0.1)}, 0, libraryLower},
        {"two moved, the selected one is said",
         {moved(topbar, 0.1), moved(library, 0.1)},
         0,
         topbarLower},
        {"two moved, neither selected", {moved(topbar, 0.1), moved(library, 0.1)}, -1, QString()},
        {"reordered, not moved", {library, topbar}, 0, QString()},
        {"a new region is no move", {topbar, library, region3}, 2, QString()},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(RegionSpokenText::movedPlace(before, c.after, c.selected), c.spoken) << c.name;
    }
}

TEST(AccessibleNamesTest, ANameDropsALeadingSign)
{
    // A sign is dropped with the space after it only when it leads and text follows. Alone it
    // stays, since the name would otherwise be empty, and inside the text it belongs to the words.
    const struct
    {
        QString text;
        QString name;
    } cases[] = {
        {QStringLiteral("＋ 添加"), QStringLiteral("添加")},
        {QStringLiteral("－ 删除当前"), QStringLiteral("删除当前")},
        {QStringLiteral("＋"), QStringLiteral("＋")},
        {QStringLiteral("保存 ＋ 导出"), QStringLiteral("保存 ＋ 导出")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(AccessibleNames::withoutSign(c.text), c.name) << c.text.toStdString();
    }
}

TEST_F(AccessibilityTest, TheCanvasIsAListOfItsRegionsInDrawingOrder)
{
    start();
    QAccessibleInterface *list = canvas();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("画布"));
    EXPECT_EQ(list->text(QAccessible::Description), CanvasAccessible::leavingHint());

    // A reference into the design, used only until the first edit below; after that the names are
    // compared with literals.
    const QList<SkinRegion> &regions = controller->design().regions().list();
    ASSERT_EQ(list->childCount(), regions.size());
    for (int i = 0; i < regions.size(); ++i) {
        QAccessibleInterface *item = list->child(i);
        EXPECT_EQ(item->role(), QAccessible::ListItem);
        EXPECT_EQ(item->text(QAccessible::Name), RegionSpokenText::name(regions[i]));
        EXPECT_EQ(item->text(QAccessible::Description), RegionSpokenText::description(regions[i]));
        EXPECT_EQ(item->parent(), list);
        EXPECT_EQ(list->indexOfChild(item), i);
        // Items report screen coordinates, so the canvas rectangle is shifted by the canvas's
        // global origin. toAlignedRect rounds outwards, so the item covers the whole region even
        // at fractional positions.
        const QRectF onScreen =
            c().canvas->rect(regions[i]).translated(c().canvas->mapToGlobal(QPoint(0, 0)));
        EXPECT_EQ(item->rect(), onScreen.toAlignedRect());
    }
    EXPECT_EQ(childNames(list),
              (QStringList{QStringLiteral("顶栏 topbar"), QStringLiteral("曲库 library")}));

    // list is the interface fetched before the edit, so its children have to follow the design
    // without a new query. The new region comes last in the drawing order and is selected.
    click(c().addRegionBtn);
    EXPECT_EQ(childNames(list).size(), 3);
    EXPECT_EQ(childNames(list).last(), QStringLiteral("region3"));
    EXPECT_EQ(selectedChildren(list), QList<int>{2});

    // Down one place in the drawing order: the items follow.
    click(c().inspector->backwardButton());
    EXPECT_EQ(childNames(list),
              (QStringList{QStringLiteral("顶栏 topbar"), QStringLiteral("region3"),
                           QStringLiteral("曲库 library")}));
    EXPECT_EQ(selectedChildren(list), QList<int>{1});

    click(c().deleteRegionBtn);
    EXPECT_EQ(childNames(list),
              (QStringList{QStringLiteral("顶栏 topbar"), QStringLiteral("曲库 library")}));
    EXPECT_EQ(selectedChildren(list).size(), 1);
}

TEST_F(AccessibilityTest, ItemsKeepTheirIdentityAndAnUnchangedRefreshSaysNothing)
{
    start();
    QAccessibleInterface *list = canvas();
    QAccessibleInterface *first = list->child(0);
    // A rebuilt interface would be registered under a new id, so an equal id shows that the item
    // itself was kept and a screen reader's hold on it stays valid.
    const QAccessible::Id id = QAccessible::uniqueId(first);
    heard.clear();
    controller->syncUI();
    EXPECT_EQ(QAccessible::uniqueId(list->child(0)), id);
    EXPECT_TRUE(itemEvents().isEmpty());

    // A new place is told on the item, once.
    click(c().addRegionBtn);
    focusInActiveWindow(c().canvas, Qt::TabFocusReason);
    const QAccessible::Id added = QAccessible::uniqueId(list->child(2));
    // Cleared after the focus change, because a focus event on the item would count in
    // itemEvents().
    heard.clear();
    QTest::keyClick(c().canvas, Qt::Key_Right);
    const int selected = controller->design().selectedIndex();
    const QList<Heard> told = itemEvents();
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0].type, QAccessible::DescriptionChanged);
    // The description was copied when the event arrived, so this also shows that the region
    // already had its new place when the item spoke.
    EXPECT_EQ(told[0].description,
              RegionSpokenText::description(controller->design().regions().list().at(selected)));
    EXPECT_EQ(QAccessible::uniqueId(list->child(2)), added);
}

TEST_F(AccessibilityTest, APlaceIsToldWhenADragEndsAfterNudgesCommitsUndoAndRedo)
{
    start();
    click(c().addRegionBtn);
    const int added = controller->design().selectedIndex();
    // Reads the region afresh on each call. The index stays right because nothing below adds,
    // removes or reorders regions.
    const auto region = [&] { return controller->design().regions().list().at(added); };
    // The changes of place told about the new region since the last look, in order.
    const auto placesTold = [&] {
        // Returns what was heard and clears it, so each call covers only the steps since the one
        // before. Both event types count, so a place told twice would appear twice and fail the
        // one-entry comparisons.
        QStringList places;
        for (const Heard &h : itemEvents()) {
            if (h.type == QAccessible::DescriptionChanged ||
                h.type == QAccessible::LocationChanged) {
                EXPECT_EQ(h.name, RegionSpokenText::name(region()));
                places << h.description;
            }
        }
        heard.clear();
        return places;
    };
    heard.clear();

    // A drag: nothing while the pointer moves, the last place once it is released.
    CanvasView *canvas = c().canvas;
    // Taken before the press and kept: each later point is an offset from it, not from the
    // previous step.
    const QPointF from = canvas->rect(region()).center();
    const QString beforeDrag = RegionSpokenText::description(region());
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, from.toPoint());
    for (const QPointF &step : {QPointF(30, 20), QPointF(60, 45)}) {
        // A move names no button of its own but lists the left one as held, which is how a drag
        // differs from hovering.
        QMouseEvent move(QEvent::MouseMove, from + step, canvas->mapToGlobal(from + step),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &move);
        EXPECT_TRUE(placesTold().isEmpty()) << "a pointer move tells nothing";
    }
    // Released at the last step's offset, so the release itself adds no distance.
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, (from + QPointF(60, 45)).toPoint());
    const QString dropped = RegionSpokenText::description(region());
    ASSERT_NE(dropped, beforeDrag) << "the drag moved the region";
    EXPECT_EQ(placesTold(), QStringList{dropped});

    // Each nudge.
    focusInActiveWindow(canvas, Qt::TabFocusReason);
    // Two presses show that each nudge is told separately, rather than once for the series.
    for (int i = 0; i < 2; ++i) {
        QTest::keyClick(canvas, Qt::Key_Left);
        EXPECT_EQ(placesTold(), QStringList{RegionSpokenText::description(region())});
    }

    // A committed inspector field; what is being typed tells nothing yet.
    QLineEdit *x = c().inspector->geometryField(RegionInspector::Geometry::X);
    x->setFocus(Qt::TabFocusReason);
    // Selecting all makes the digits replace the old number instead of joining it. The edit stays
    // uncommitted until Return.
    x->selectAll();
    QTest::keyClicks(x, QStringLiteral("120"));
    EXPECT_TRUE(placesTold().isEmpty());
    QTest::keyClick(x, Qt::Key_Return);
    const QString committed = RegionSpokenText::description(region());
    EXPECT_TRUE(committed.startsWith(QStringLiteral("x 120，"))) << committed.toStdString();
    EXPECT_EQ(placesTold(), QStringList{committed});

    // Undo and redo, once each.
    focusInActiveWindow(canvas, Qt::TabFocusReason);
    controller->undo();
    // undone is only required to differ from committed, which proves that the step changed the
    // place; redo must then bring back the committed text exactly.
    const QString undone = RegionSpokenText::description(region());
    EXPECT_NE(undone, committed);
    EXPECT_EQ(placesTold(), QStringList{undone});
    controller->redo();
    EXPECT_EQ(placesTold(), QStringList{committed});
}

TEST_F(AccessibilityTest, SelectingWithTheCanvasFocusedMovesTheFocusToTheItem)
{
    start();
    QAccessibleInterface *list = canvas();
    click(c().addRegionBtn);

    // From the table: only the selected state moves.
    heard.clear();
    // The keyboard is not on the canvas, so the item may change its selected state but must not
    // claim the focus, which would pull a screen reader out of the table.
    c().tableView->selectRow(0);
    EXPECT_EQ(controller->design().selectedIndex(), 0);
    EXPECT_EQ(selectedChildren(list), QList<int>{0});
    EXPECT_FALSE(heardFocusOn(QStringLiteral("顶栏 topbar")));
    const QList<Heard> told = itemEvents();
    EXPECT_TRUE(std::any_of(told.cbegin(), told.cend(), [](const Heard &h) {
        return h.type == QAccessible::StateChanged && h.selectedChanged &&
               h.name == QStringLiteral("顶栏 topbar");
    }));

    // Through the item's default action: the canvas takes the keyboard and the item the focus.
    heard.clear();
    QAccessibleInterface *library = list->child(1);
    QAccessibleActionInterface *action = library->actionInterface();
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    // A widget reports focus only while its window is active, so the window is activated before
    // the action runs.
    c().canvas->window()->activateWindow();
    QApplication::setActiveWindow(c().canvas->window());
    action->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(controller->design().selectedIndex(), 1);
    // Focus may arrive through the event loop, so the test waits for it before reading the events.
    ASSERT_TRUE(QTest::qWaitFor([this] { return c().canvas->hasFocus(); }));
    EXPECT_TRUE(heardFocusOn(QStringLiteral("曲库 library")));
    EXPECT_TRUE(library->state().focused);
    EXPECT_EQ(list->focusChild(), library);
}

TEST_F(AccessibilityTest, EveryControlIsNamedWithoutASymbol)
{
    start();
    // A slider and its field share a name, while the whole-window photo's zoom has a longer one,
    // so that it can be told from the other photo's.
    const struct
    {
        QWidget *widget;
        QString name;
    } cases[] = {
        {c().rescanBtn, QStringLiteral("重新扫描 Serato")},
        {c().zoomInBtn, QStringLiteral("放大")},
        {c().zoomOutBtn, QStringLiteral("缩小")},
        {c().addRegionBtn, QStringLiteral("添加区域")},
        {c().deleteRegionBtn, QStringLiteral("删除区域")},
        {c().addSkinBtn, QStringLiteral("新建皮肤")},
        {c().deleteSkinBtn, QStringLiteral("删除当前皮肤")},
        {c().slotPickButtons.at(2), QStringLiteral("载入歌单目录底图")},
        {c().slotClearButtons.at(2), QStringLiteral("清除歌单目录底图")},
        {c().resetPhotoBtn, QStringLiteral("重置歌单照片")},
        {c().chooseExportDirBtn, QStringLiteral("选择导出目录")},
        {c().skinNameField, QStringLiteral("皮肤名")},
        {c().bgOpacitySlider->slider(), QStringLiteral("底图透明度")},
        {c().photoSliders.at(0)->slider(), QStringLiteral("缩放")},
        {c().photoSliders.at(1)->slider(), QStringLiteral("水平偏移")},
        {c().photoSliders.at(2)->slider(), QStringLiteral("垂直偏移")},
        {c().photoFields.at(0), QStringLiteral("缩放")},
        {c().windowPhotoSliders.at(0)->slider(), QStringLiteral("整窗照片缩放")},
        {c().inspector->geometryField(RegionInspector::Geometry::X), QStringLiteral("区域 X")},
        {c().inspector->lockedBox(), QStringLiteral("锁定区域")},
        {c().fontColorBtn, QStringLiteral("视频面板字体颜色")},
        {c().exportBtn, QStringLiteral("保存皮肤")},
        {c().tableView->lockButton(0), QStringLiteral("锁定 顶栏")},
    };
    for (const auto &entry : cases) {
        ASSERT_NE(entry.widget, nullptr) << entry.name.toStdString();
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(entry.widget);
        EXPECT_EQ(iface->text(QAccessible::Name), entry.name) << entry.name.toStdString();
    }

    // The preview window's button, and no button there named by a symbol either.
    controller->openPreviewWindow();
    ASSERT_NE(controller->preview(), nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(controller->preview()->addImageButton())
                  ->text(QAccessible::Name),
              QStringLiteral("添加背景图片"));

    // Qt reads a pop-up's current entry as its name on Linux, with the given name beside it.
    EXPECT_EQ(c().seratoPopup->accessibleName(), QStringLiteral("Serato 版本"));

    // Sliders tell their value; the value label beside them is not read again.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(c().bgOpacitySlider->slider())
                  ->text(QAccessible::Description),
              c().bgOpacityValue->text());
    // An empty name alone would leave a nameless stop for the reader, so the label must also
    // report itself invisible.
    for (QLabel *value : {c().bgOpacityValue, c().slotOpacityValues.at(2), c().fontColorValue}) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(value);
        EXPECT_TRUE(iface->text(QAccessible::Name).isEmpty()) << value->text().toStdString();
        EXPECT_TRUE(iface->state().invisible);
    }

    // No button anywhere in either window is named by a symbol or not at all.
    QList<QAbstractButton *> buttons = c().canvas->window()->findChildren<QAbstractButton *>();
    buttons << controller->preview()->findChildren<QAbstractButton *>();
    for (QAbstractButton *button : std::as_const(buttons)) {
        // isVisibleTo asks whether the button would show along with its window, so the check does
        // not depend on the window itself being on screen.
        if (!button->isVisibleTo(button->window())) {
            continue; // such as the table's corner button, with no header to sit between
        }
        const QString name = QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name);
        EXPECT_FALSE(name.isEmpty()) << button->metaObject()->className();
        for (const QString &symbol :
             {QStringLiteral("＋"), QStringLiteral("－"), QStringLiteral("↻")}) {
            EXPECT_FALSE(name.contains(symbol)) << name.toStdString();
        }
    }
}

TEST_F(AccessibilityTest, ValueLabelsStayQuietWhenAccessibilityComesOnAfterTheWindow)
{
    // A screen reader's bus turns accessibility on once the window is already built.
    setAccessibilityActive(false);
    // SetUp has already switched accessibility on, so it is switched off above and the labels are
    // built without it. Labels that fell silent only when built under active accessibility would
    // fail below.
    start();
    setAccessibilityActive(true);
    for (QLabel *value : {c().bgOpacityValue, c().slotOpacityValues.at(2), c().fontColorValue}) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(value);
        ASSERT_NE(iface, nullptr);
        EXPECT_TRUE(iface->text(QAccessible::Name).isEmpty()) << value->text().toStdString();
        EXPECT_TRUE(iface->state().invisible) << value->text().toStdString();
    }
}

TEST_F(AccessibilityTest, TableRowsReadAsTheCanvasNamesTheirRegions)
{
    start();
    // Locks library, so row 1 carries the flag while row 0 shows a name without one.
    click(c().tableView->lockButton(1));
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(c().tableView);
    ASSERT_NE(table->tableInterface(), nullptr);
    const QStringList expected = {QStringLiteral("顶栏 topbar"),
                                  QStringLiteral("曲库 library，已锁定")};
    for (int row = 0; row < expected.size(); ++row) {
        QAccessibleInterface *cell = table->tableInterface()->cellAt(row, 0);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->text(QAccessible::Name), expected[row]);
    }
    // The button is named for what the next press does, so a locked region's button reads as
    // unlocking.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(c().tableView->lockButton(1))
                  ->text(QAccessible::Name),
              QStringLiteral("解锁 曲库"));
}

TEST_F(AccessibilityTest, TheSkinCardsAreTheLibrarysList)
{
    start();
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(c().skinList);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("皮肤库"));
    const QList<SkinCardView *> cards = c().skinList->findChildren<SkinCardView *>();
    ASSERT_FALSE(cards.isEmpty());
    int active = 0;
    for (SkinCardView *card : cards) {
        QAccessibleInterface *item = QAccessible::queryAccessibleInterface(card);
        EXPECT_EQ(item->role(), QAccessible::ListItem);
        EXPECT_EQ(item->parent(), list);
        EXPECT_EQ(item->text(QAccessible::Name), card->title());
        // A badge may be missing or empty; in both cases the separator is left out, so the
        // description does not end in a stray comma.
        QString description = card->subtitle();
        if (card->badge() && !card->badge()->isEmpty()) {
            description += QStringLiteral("，") + *card->badge();
        }
        EXPECT_EQ(item->text(QAccessible::Description), description);
        EXPECT_EQ(item->state().selected, card->isActive());
        active += card->isActive() ? 1 : 0;
    }
    // Comparing each card with its own item would still pass if none or several were active, so
    // they are counted.
    EXPECT_EQ(active, 1);
}

TEST_F(AccessibilityTest, TheStatusLineIsAStatusBarThatTellsEachNewText)
{
    start();
    QAccessibleInterface *status = QAccessible::queryAccessibleInterface(c().statusLabel);
    EXPECT_EQ(status->role(), QAccessible::StatusBar);
    // Drops whatever start() made the label say, so the count begins with the next status.
    heard.clear();
    controller->setStatus(QStringLiteral("已保存"));
    EXPECT_EQ(status->text(QAccessible::Name), QStringLiteral("已保存"));
    const auto told = [this] {
        return std::count_if(heard.cbegin(), heard.cend(), [](const Heard &h) {
            return h.role == QAccessible::StatusBar && h.type == QAccessible::NameChanged;
        });
    };
    EXPECT_EQ(told(), 1);
    controller->setStatus(QStringLiteral("已保存"));
    EXPECT_EQ(told(), 1);
}

#if !defined(Q_OS_MACOS)
TEST_F(AccessibilityTest, ASpokenStatusShowsAsTheStatusBarsNotification)
{
    start();
    StatusAnnouncer *announcer = controller->statusAnnouncer();
    // Speaks anything still waiting from start(), so that it cannot turn up in the lists below.
    announcer->flush();
    QAccessibleInterface *status = QAccessible::queryAccessibleInterface(c().statusLabel);
    const auto shown = [this] {
        QStringList texts;
        for (const Heard &h : std::as_const(heard)) {
            if (h.role == QAccessible::Notification && h.type == QAccessible::ObjectShow) {
                texts << h.name;
            }
        }
        return texts;
    };

    heard.clear();
    // The second text replaces the first while it waits, so only the last is spoken. flush() ends
    // the pause at once, so the test need not wait for it.
    controller->setStatus(QStringLiteral("已添加区域 region3"));
    controller->setStatus(QStringLiteral("已保存"));
    EXPECT_TRUE(shown().isEmpty()) << "not before the pause";
    announcer->flush();
    EXPECT_EQ(shown(), QStringList{QStringLiteral("已保存")});

    // The notification sits inside the status bar, whose read-out stays the whole text.
    ASSERT_EQ(status->childCount(), 1);
    // Kept so that the end of the test can check by pointer that the next text uses the same
    // child.
    QAccessibleInterface *notification = status->child(0);
    EXPECT_EQ(notification->role(), QAccessible::Notification);
    EXPECT_EQ(notification->text(QAccessible::Name), QStringLiteral("已保存"));
    EXPECT_EQ(notification->parent(), status);
    EXPECT_EQ(status->indexOfChild(notification), 0);
    EXPECT_EQ(status->text(QAccessible::Name), QStringLiteral("已保存"));

    // The next text reuses it.
    heard.clear();
    controller->setStatus(QStringLiteral("已删除区域"));
    announcer->flush();
    EXPECT_EQ(shown(), QStringList{QStringLiteral("已删除区域")});
    EXPECT_EQ(status->child(0), notification);
}
#endif

} // namespace
