/*
 * Gives the main window's controls the names a screen reader speaks. One pass first derives names
 * for buttons from their own text, then fixed names are set control by control and overwrite what
 * that pass chose. Small helpers skip null controls and build the names of repeated rows from a
 * prefix or a partition title. Value labels beside sliders are marked quiet through
 * AccessibleFactory instead of being named, and the skin list is also marked as a list.
 */
#include "ui/AccessibleNames.h"

#include "ui/AccessibleFactory.h"
#include "ui/ColorSwatchButton.h"
#include "ui/DoubleSlider.h"
#include "ui/InspectorPanel.h"
#include "ui/MainWindow.h"
#include "ui/RegionTableView.h"
#include "ui/views/ThemeButton.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <array>

namespace {

void name(QWidget *widget, const QString &text)
{
    if (widget) {
        widget->setAccessibleName(text);
    }
}

// Overload resolution picks this version from the pointer's static type. A DoubleSlider passed as
// a plain QWidget pointer would get an ordinary accessible name instead of its spoken name.
void name(DoubleSlider *slider, const QString &text)
{
    if (slider) {
        slider->setSpokenName(text);
    }
}

// The partition rows, in StudioDesign::slotKeys order.
const std::array<QString, 3> &partitionTitles()
{
    // The position in this array is the link to the slot controls: apply uses one index for the
    // title and for the buttons, slider and value label, so reordering it would speak the wrong
    // partition.
    static const std::array<QString, 3> titles = {
        QStringLiteral("上半部分"), QStringLiteral("下半部分"), QStringLiteral("歌单目录")};
    return titles;
}

// A transform's three rows (scale, horizontal and vertical offset) with a common prefix.
void nameTransform(const QList<DoubleSlider *> &sliders, const QList<QLineEdit *> &fields,
                   const QString &prefix)
{
    static const std::array<QString, 3> rows = {QStringLiteral("缩放"), QStringLiteral("水平偏移"),
                                                QStringLiteral("垂直偏移")};
    // Sliders and fields are checked separately, so a short or empty list only leaves its own rows
    // unnamed. Both controls of a row share one name: with the prefix "整窗照片", index 1 gives
    // "整窗照片水平偏移" to the slider and the field.
    for (int i = 0; i < int(rows.size()); ++i) {
        if (i < sliders.size()) {
            name(sliders[i], prefix + rows[i]);
        }
        if (i < fields.size()) {
            name(fields[i], prefix + rows[i]);
        }
    }
}

void nameInspector(InspectorPanel *inspector)
{
    // The name helpers accept null controls, but the inspector itself is dereferenced to reach
    // them, so it has to be checked here.
    if (!inspector) {
        return;
    }
    using Geometry = RegionInspector::Geometry;
    name(inspector->nameField(), QStringLiteral("区域名称"));
    name(inspector->geometryField(Geometry::X), QStringLiteral("区域 X"));
    name(inspector->geometryField(Geometry::Y), QStringLiteral("区域 Y"));
    name(inspector->geometryField(Geometry::W), QStringLiteral("区域宽"));
    name(inspector->geometryField(Geometry::H), QStringLiteral("区域高"));
    name(inspector->opacitySlider(), QStringLiteral("区域不透明度"));
    name(inspector->opacityField(), QStringLiteral("区域不透明度"));
    name(inspector->circleBox(), QStringLiteral("圆形区域"));
    name(inspector->lockedBox(), QStringLiteral("锁定区域"));
    name(inspector->forwardButton(), QStringLiteral("区域前移一层"));
    name(inspector->backwardButton(), QStringLiteral("区域后移一层"));
    nameTransform(inspector->pictureSliders(), inspector->pictureFields(),
                  QStringLiteral("区域图片"));
    name(inspector->pictureResetButton(), QStringLiteral("重置区域图片"));
}

} // namespace

namespace AccessibleNames {

QString withoutSign(const QString &text)
{
    // The space belongs to the sign, so a text of "＋" alone stays as it is. At most one sign is
    // removed, because the first match returns.
    for (const QString &sign : {QStringLiteral("＋ "), QStringLiteral("－ ")}) {
        if (text.startsWith(sign)) {
            return text.mid(sign.size());
        }
    }
    return text;
}

void apply(QWidget *window, const MainWindowControls &c)
{
    // Any button not named below: its text without a leading sign.
    if (window) {
        for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
            const QString text = withoutSign(button->text());
            // A name already set is kept, and a text without a sign is left alone, since there is
            // nothing to strip. "＋ 添加区域" differs from its stripped form and is named "添加区域". The
            // name is a copy and does not follow later changes of the text.
            if (button->accessibleName().isEmpty() && text != button->text()) {
                button->setAccessibleName(text);
            }
        }
    }

    // The top bar.
    name(c.saveProjectBtn, QStringLiteral("保存工程"));
    name(c.openProjectBtn, QStringLiteral("打开工程"));
    name(c.openImageBtn, QStringLiteral("打开图片"));
    name(c.seratoPopup, QStringLiteral("Serato 版本"));
    name(c.rescanBtn, QStringLiteral("重新扫描 Serato"));
    name(c.engineBtn, QStringLiteral("指定注入引擎"));
    // The button counts the export's progress in its title; its name stays, so the count is
    // not read out at every step.
    name(c.exportBtn, QStringLiteral("保存皮肤"));
    name(c.launchBtn, QStringLiteral("启动 Serato"));
    name(c.restoreBtn, QStringLiteral("恢复原版"));

    // The skin library.
    name(c.skinList, QStringLiteral("皮肤库"));
    // The name alone would not change how the container is exposed; the mark gives it the list
    // role.
    AccessibleFactory::markList(c.skinList);
    name(c.addSkinBtn, QStringLiteral("新建皮肤"));
    name(c.deleteSkinBtn, QStringLiteral("删除当前皮肤"));
    name(c.skinNameField, QStringLiteral("皮肤名"));
    name(c.saveSkinBtn, QStringLiteral("保存皮肤"));
    name(c.applySkinBtn, QStringLiteral("应用并重启 Serato"));
    name(c.cancelCustomBtn, QStringLiteral("取消自定义"));

    // The zoom bar.
    name(c.zoomOutBtn, QStringLiteral("缩小"));
    name(c.zoomInBtn, QStringLiteral("放大"));
    name(c.fitBtn, QStringLiteral("适应窗口"));

    // The settings panel.
    name(c.bgOpacitySlider, QStringLiteral("底图透明度"));
    AccessibleFactory::markQuiet(c.bgOpacityValue);
    // Each list has its own bounds check, so they may differ in length. For index 0 the names are
    // "载入上半部分底图", "清除上半部分底图" and "上半部分透明度".
    for (int i = 0; i < int(partitionTitles().size()); ++i) {
        const QString &title = partitionTitles()[i];
        if (i < c.slotPickButtons.size()) {
            name(c.slotPickButtons[i], QStringLiteral("载入") + title + QStringLiteral("底图"));
        }
        if (i < c.slotClearButtons.size()) {
            name(c.slotClearButtons[i], QStringLiteral("清除") + title + QStringLiteral("底图"));
        }
        if (i < c.slotOpacitySliders.size()) {
            name(c.slotOpacitySliders[i], title + QStringLiteral("透明度"));
        }
        if (i < c.slotOpacityValues.size()) {
            AccessibleFactory::markQuiet(c.slotOpacityValues[i]);
        }
    }
    // The empty prefix leaves these rows with the bare titles, such as "缩放"; the whole-window
    // photo below has a prefix, which keeps the two sets apart by ear.
    nameTransform(c.photoSliders, c.photoFields, QString());
    name(c.resetPhotoBtn, QStringLiteral("重置歌单照片"));
    name(c.fontColorBtn, QStringLiteral("视频面板字体颜色"));
    AccessibleFactory::markQuiet(c.fontColorValue);
    nameTransform(c.windowPhotoSliders, c.windowPhotoFields, QStringLiteral("整窗照片"));
    name(c.resetWindowPhotoBtn, QStringLiteral("重置整窗照片"));
    name(c.addRegionBtn, QStringLiteral("添加区域"));
    name(c.deleteRegionBtn, QStringLiteral("删除区域"));
    name(c.tableView, QStringLiteral("图片区域"));
    name(c.regionImagePickBtn, QStringLiteral("为区域选图"));
    name(c.regionImageClearBtn, QStringLiteral("清除区域图片"));
    nameInspector(c.inspector);
    name(c.chooseExportDirBtn, QStringLiteral("选择导出目录"));
    name(c.panelExportBtn, QStringLiteral("保存皮肤"));
}

} // namespace AccessibleNames
