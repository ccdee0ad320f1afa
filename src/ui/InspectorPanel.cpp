/*
 * Builds the column of controls for one region and turns their changes into signals. Values come
 * in through showRegion, which fills the controls with their signals blocked; edits go out as raw
 * text, slider values or tags, and are neither parsed nor stored here. The constructor creates all
 * the rows first, then puts the Escape filter on the text fields, and ends in the state without a
 * region.
 */
#include "ui/InspectorPanel.h"

#include "ui/DoubleSlider.h"
#include "ui/views/ElidedLabel.h"
#include "ui/views/Theme.h"
#include "ui/views/ThemeButton.h"

#include "model/NumberText.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <vector>

namespace {

using Geometry = RegionInspector::Geometry;

// Shared by the single rows and both grids, so that titles and number fields line up down the
// panel.
constexpr int titleWidth = 76;
constexpr int fieldWidth = 62;

// Labels and check boxes draw their text with WindowText, line edits with Text; setting both lets
// one helper serve them all. The rest of the widget's palette is kept.
void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

// A width of 0 leaves the label at its natural width, as the second geometry column needs. The
// label has no parent until a layout in the panel takes it.
QLabel *title(const QString &text, int width = titleWidth)
{
    auto *label = new QLabel(text);
    label->setFont(Theme::font(12));
    setTextColor(label, Theme::textDim);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    if (width > 0) {
        label->setFixedWidth(width);
    }
    return label;
}

// Digits of equal width, aligned right, keep the numbers in line from row to row. As with the
// other helpers here, the caller must place the result in a layout, which gives it an owner.
QLineEdit *numberField(int width = fieldWidth)
{
    auto *field = new QLineEdit;
    field->setFont(Theme::monospacedDigitFont(11));
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field->setFixedSize(width, 22);
    return field;
}

// Tab reaches the button, but a click does not take the focus away from a field being edited.
ThemeButton *ghost(const QString &text, int width)
{
    auto *button = new ThemeButton(text, ThemeButton::Style::Ghost);
    button->setFocusPolicy(Qt::TabFocus);
    button->setFixedWidth(width);
    return button;
}

QCheckBox *checkBox(const QString &text)
{
    auto *box = new QCheckBox(text);
    box->setFont(Theme::font(12));
    box->setFocusPolicy(Qt::TabFocus);
    setTextColor(box, Theme::text);
    return box;
}

QHBoxLayout *row(int spacing = 8)
{
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QString twoDecimals(double value)
{
    return NumberText::fixed(value, 2);
}

// Sets a field's text unless it already shows it, so a caret stays where the user left it.
void showText(QLineEdit *field, const QString &text)
{
    if (field->text() != text) {
        field->setText(text);
    }
    // setText() clears the modified flag itself, but it is skipped when the text already matches,
    // so the flag is cleared here for both cases.
    field->setModified(false);
}

} // namespace

InspectorPanel::InspectorPanel(int width, QWidget *parent)
    : QWidget(parent)
{
    setFixedWidth(width);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);

    QHBoxLayout *nameRow = row();
    m_name = new QLineEdit;
    m_name->setFont(Theme::font(12));
    m_name->setFixedHeight(22);
    m_name->setPlaceholderText(QStringLiteral("区域名（导出文件名）"));
    m_name->setToolTip(QStringLiteral("区域的名字，也是导出图片的文件名；空格与 / : \\ 会变成 _"));
    nameRow->addWidget(title(QStringLiteral("名称")));
    nameRow->addWidget(m_name, 1);
    stack->addLayout(nameRow);
    // editingFinished comes on Return or when the focus leaves, so the owner gets the finished
    // text and not each keystroke.
    connect(m_name, &QLineEdit::editingFinished, this, [this] { emit nameEdited(m_name->text()); });

    stack->addWidget(buildGeometry());

    QHBoxLayout *opacityRow = row();
    m_opacitySlider = new DoubleSlider(0, 1, 1);
    m_opacityField = numberField();
    opacityRow->addWidget(title(QStringLiteral("不透明度")));
    opacityRow->addWidget(m_opacitySlider, 1);
    opacityRow->addWidget(m_opacityField);
    stack->addLayout(opacityRow);
    // A drag reports every change through opacityMoved and its end through sliderReleased. Moves
    // by keyboard or wheel give the first signal without the second.
    connect(m_opacitySlider, &DoubleSlider::valueChanged, this, &InspectorPanel::opacityMoved);
    connect(m_opacitySlider->slider(), &QSlider::sliderReleased, this,
            &InspectorPanel::sliderReleased);
    connect(m_opacityField, &QLineEdit::editingFinished, this,
            [this] { emit opacityTyped(m_opacityField->text()); });

    QHBoxLayout *flags = row();
    m_circle = checkBox(QStringLiteral("圆形"));
    m_circle->setToolTip(QStringLiteral("导出的图片裁成区域内切的椭圆"));
    m_locked = checkBox(QStringLiteral("锁定"));
    m_locked->setToolTip(QStringLiteral("锁定后不能移动、改大小、删除或换图"));
    m_forward = ghost(QStringLiteral("前移"), 56);
    m_forward->setToolTip(QStringLiteral("在绘制顺序中上移一层（盖住后面的区域）"));
    m_backward = ghost(QStringLiteral("后移"), 56);
    m_backward->setToolTip(QStringLiteral("在绘制顺序中下移一层"));
    flags->addWidget(m_circle);
    flags->addWidget(m_locked);
    flags->addStretch(1);
    flags->addWidget(m_forward);
    flags->addWidget(m_backward);
    stack->addLayout(flags);
    connect(m_circle, &QCheckBox::toggled, this, &InspectorPanel::circleToggled);
    connect(m_locked, &QCheckBox::toggled, this, &InspectorPanel::lockToggled);
    connect(m_forward, &QAbstractButton::clicked, this, &InspectorPanel::forwardClicked);
    connect(m_backward, &QAbstractButton::clicked, this, &InspectorPanel::backwardClicked);

    m_picture = buildPicture(width);
    stack->addWidget(m_picture);

    // Must come after all rows are in the stack: the search finds fields that are already
    // descendants of the panel. A field added later would miss the Escape handling.
    for (QLineEdit *field : findChildren<QLineEdit *>()) {
        field->installEventFilter(this);
    }
    showRegion(nullptr);
}

// Handles Escape for every text field before the field sees it. The owner is expected to answer
// editCancelled by calling showRegion, which puts the stored values back.
bool InspectorPanel::eventFilter(QObject *watched, QEvent *event)
{
    auto *field = qobject_cast<QLineEdit *>(watched);
    if (field && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The keypad flag is masked out because it says where the key sits; Escape together with
        // Shift, Ctrl or another real modifier is passed on.
        if (key->key() == Qt::Key_Escape &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // Blocked while the owner answers, so the focus leaving the field commits nothing.
            const QSignalBlocker blocker(field);
            field->setModified(false);
            emit editCancelled();
            // Consumes the key, so neither the field nor its parents act on it as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Lays the four fields out two to a row, each title in an even column with its field to the right.
// Index 3, the height, lands in row 1 with its title in column 2 and its field in column 3.
QWidget *InspectorPanel::buildGeometry()
{
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    const QList<std::pair<QString, Geometry>> fields = {
        {QStringLiteral("X"), Geometry::X},
        {QStringLiteral("Y"), Geometry::Y},
        {QStringLiteral("宽"), Geometry::W},
        {QStringLiteral("高"), Geometry::H},
    };
    for (int i = 0; i < fields.size(); ++i) {
        const auto &[text, geometry] = fields.at(i);
        QLineEdit *field = numberField();
        field->setToolTip(QStringLiteral("画布点（1512 × 932）"));
        // geometryField() uses the enum value as the index into this list, so the order above has
        // to match the enum's.
        m_geometry.append(field);
        const int r = i / 2;
        const int column = (i % 2) * 2;
        QLabel *label = title(text, column == 0 ? titleWidth : 0);
        if (column > 0) {
            label->setIndent(16);
        }
        grid->addWidget(label, r, column);
        grid->addWidget(field, r, column + 1);
        // The field and its geometry are captured by value, because the table and the loop's
        // references are gone by the time the signal fires.
        connect(field, &QLineEdit::editingFinished, this,
                [this, field, geometry] { emit geometryEdited(geometry, field->text()); });
    }
    grid->setColumnMinimumWidth(0, titleWidth);
    // Column 4 holds nothing; it takes up the spare width so that the fields stay together on the
    // left.
    grid->setColumnStretch(4, 1);
    auto *view = new QWidget;
    view->setLayout(grid);
    return view;
}

// Builds the section for a region's own picture: a heading, three rows that pair a slider with a
// field, and a reset button with a hint. Slider and field are not linked to each other here; they
// come back into step when showRegion fills both.
QWidget *InspectorPanel::buildPicture(int width)
{
    auto *view = new QWidget;
    auto *stack = new QVBoxLayout(view);
    stack->setContentsMargins(0, 2, 0, 0);
    stack->setSpacing(6);
    auto *heading = new ElidedLabel(QStringLiteral("区域图片微调（独立图片在区域内的缩放与偏移）"),
                                    Qt::ElideRight);
    heading->setFont(Theme::font(11.5, QFont::DemiBold));
    setTextColor(heading, Theme::textFaint);
    heading->setFixedWidth(width);
    stack->addWidget(heading);

    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    struct Row
    {
        QString title;
        double minimum;
        double maximum;
        double start;
        int tag;
    };
    // showRegion fills the rows by index, so scale, horizontal offset and vertical offset must
    // stay in this order. The tag is what tells the owner which row an edit came from.
    const QList<Row> rows = {
        {QStringLiteral("缩放"), 1, 3, 1, RegionInspector::tagPictureScale},
        {QStringLiteral("水平偏移"), -0.5, 0.5, 0, RegionInspector::tagPictureOffsetX},
        {QStringLiteral("垂直偏移"), -0.5, 0.5, 0, RegionInspector::tagPictureOffsetY},
    };
    for (int i = 0; i < rows.size(); ++i) {
        const Row &r = rows.at(i);
        auto *slider = new DoubleSlider(r.minimum, r.maximum, r.start);
        slider->setTag(r.tag);
        QLineEdit *field = numberField();
        // QLineEdit has no tag of its own, so a dynamic property carries the same number as the
        // slider's.
        field->setProperty("tag", r.tag);
        field->setText(twoDecimals(r.start));
        grid->addWidget(title(r.title), i, 0);
        grid->addWidget(slider, i, 1);
        grid->addWidget(field, i, 2);
        m_pictureSliders.append(slider);
        m_pictureFields.append(field);
        // Copied out because r refers to an entry of the local table, which does not outlive this
        // method.
        const int tag = r.tag;
        connect(slider, &DoubleSlider::valueChanged, this,
                [this, tag](double value) { emit pictureMoved(tag, value); });
        connect(slider->slider(), &QSlider::sliderReleased, this, &InspectorPanel::sliderReleased);
        connect(field, &QLineEdit::editingFinished, this,
                [this, tag, field] { emit pictureTyped(tag, field->text()); });
    }
    grid->setColumnMinimumWidth(0, titleWidth);
    grid->setColumnMinimumWidth(2, fieldWidth);
    grid->setColumnStretch(1, 1);
    stack->addLayout(grid);

    QHBoxLayout *resetRow = row();
    m_pictureReset = ghost(QStringLiteral("重置"), 72);
    resetRow->addWidget(m_pictureReset);
    auto *hint =
        new ElidedLabel(QStringLiteral("1.00 铺满区域；偏移 1.0 = 一个区域宽/高"), Qt::ElideRight);
    hint->setFont(Theme::font(10));
    setTextColor(hint, Theme::textFaint);
    // With the Ignored policy the hint's text width does not count, so a long hint is cut short
    // instead of widening the panel.
    hint->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    resetRow->addWidget(hint, 1);
    stack->addLayout(resetRow);
    connect(m_pictureReset, &QAbstractButton::clicked, this, &InspectorPanel::pictureResetClicked);
    return view;
}

// Gives null for an index outside the list, since value() then returns a default-constructed
// pointer.
QLineEdit *InspectorPanel::geometryField(Geometry field) const
{
    return m_geometry.value(int(field));
}

// Fills and enables the controls from region, or blanks and disables them when it is null. The
// pointer is not kept, so the owner has to call this again after the region changes.
void InspectorPanel::showRegion(const SkinRegion *region)
{
    // Every control takes the value without reporting it back as an edit.
    std::vector<QSignalBlocker> blockers;
    // The blockers last until the method returns, and each then restores the state it found. A
    // field that eventFilter has blocked therefore stays blocked when the owner calls this while
    // answering editCancelled.
    for (QObject *control : std::initializer_list<QObject *>{m_name, m_opacitySlider,
                                                             m_opacityField, m_circle, m_locked}) {
        blockers.emplace_back(control);
    }
    for (QLineEdit *field : m_geometry) {
        blockers.emplace_back(field);
    }
    for (DoubleSlider *slider : m_pictureSliders) {
        blockers.emplace_back(slider);
    }
    for (QLineEdit *field : m_pictureFields) {
        blockers.emplace_back(field);
    }

    const bool present = region != nullptr;
    // Also false without a region, so the uses of locked below need no null check of their own.
    const bool locked = present && region->locked;
    showText(m_name, present ? region->key : QString());
    // Disabling a field that has the focus makes it lose the focus, which could finish an edit;
    // the blockers keep that from being reported.
    m_name->setEnabled(present);
    const QList<Geometry> order = {Geometry::X, Geometry::Y, Geometry::W, Geometry::H};
    for (int i = 0; i < m_geometry.size(); ++i) {
        QLineEdit *field = m_geometry.at(i);
        showText(field, present ? QString::number(RegionInspector::points(*region, order.at(i)))
                                : QString());
        field->setEnabled(present);
        // A locked region's numbers are read-only rather than disabled, so they can still be
        // selected and copied.
        field->setReadOnly(locked);
        setTextColor(field, locked ? Theme::textFaint : Theme::text);
    }
    // Without a region the knob rests at full opacity while the field beside it is blank.
    m_opacitySlider->setValue(present ? region->opacity : 1);
    m_opacitySlider->setEnabled(present);
    showText(m_opacityField, present ? twoDecimals(region->opacity) : QString());
    m_opacityField->setEnabled(present);
    m_circle->setChecked(present && region->isCircle);
    m_circle->setEnabled(present);
    m_locked->setChecked(locked);
    // Stays enabled for a locked region, as this box is also the way to unlock it.
    m_locked->setEnabled(present);
    m_forward->setEnabled(present);
    m_backward->setEnabled(present);

    const bool picture = present && region->hasOwnImage();
    m_picture->setVisible(picture);
    // Listed in the order of the picture rows. Without an own picture the hidden rows go back to
    // 1, 0, 0, so no values of the previous region linger in them.
    const double values[] = {picture ? region->imageScale : 1, picture ? region->imageOffsetX : 0,
                             picture ? region->imageOffsetY : 0};
    for (int i = 0; i < m_pictureSliders.size() && i < 3; ++i) {
        // The slider clamps to its range but the field does not: a scale of 3.5 puts the knob at 3
        // while the field reads 3.50.
        m_pictureSliders.at(i)->setValue(values[i]);
        showText(m_pictureFields.at(i), twoDecimals(values[i]));
    }
}
