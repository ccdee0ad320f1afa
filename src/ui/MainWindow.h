#pragma once

#include <QList>
#include <QMainWindow>

#include <functional>

class CanvasView;
class ColorSwatchButton;
class DotView;
class DoubleSlider;
class ElidedLabel;
class FocusRing;
class InspectorPanel;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QScrollArea;
class QVBoxLayout;
class RegionTableView;
class StatusTextLabel;
class ThemeButton;

// The controls of the main window, created and placed by MainWindow and bound to the design by
// the studio controller. Lists of partition controls are in StudioDesign::slotKeys order; the
// transform lists in the order scale, horizontal offset, vertical offset.
struct MainWindowControls
{
    // Top bar
    ThemeButton *saveProjectBtn = nullptr;
    ThemeButton *openProjectBtn = nullptr;
    ThemeButton *openImageBtn = nullptr; // the whole-window photo
    QComboBox *seratoPopup = nullptr;
    ThemeButton *rescanBtn = nullptr;
    ThemeButton *engineBtn = nullptr;
    ThemeButton *exportBtn = nullptr;
    ThemeButton *launchBtn = nullptr;
    ThemeButton *restoreBtn = nullptr;

    // Left column: the skin library
    QWidget *skinList = nullptr;          // holds the cards
    QVBoxLayout *skinListStack = nullptr; // their stack, in slot-number order
    ThemeButton *addSkinBtn = nullptr;
    ThemeButton *deleteSkinBtn = nullptr;
    QLineEdit *skinNameField = nullptr;
    ThemeButton *saveSkinBtn = nullptr;
    ThemeButton *applySkinBtn = nullptr;
    ThemeButton *cancelCustomBtn = nullptr;

    // Centre: the canvas and its zoom bar
    CanvasView *canvas = nullptr;
    ElidedLabel *photoLabel = nullptr;
    ThemeButton *zoomOutBtn = nullptr;
    QLabel *zoomLabel = nullptr;
    ThemeButton *zoomInBtn = nullptr;
    ThemeButton *fitBtn = nullptr;

    // Right: the settings panel
    QWidget *regionPane = nullptr;
    DoubleSlider *bgOpacitySlider = nullptr;
    QLabel *bgOpacityValue = nullptr;
    QList<ThemeButton *> slotPickButtons;
    QList<ThemeButton *> slotClearButtons;
    QList<ElidedLabel *> slotStatusLabels;
    QList<DoubleSlider *> slotOpacitySliders;
    QList<QLabel *> slotOpacityValues;
    QList<DoubleSlider *> photoSliders;
    QList<QLineEdit *> photoFields;
    ThemeButton *resetPhotoBtn = nullptr;
    // The video panel's font colour: a swatch that opens the colour chooser, and its text form.
    ColorSwatchButton *fontColorBtn = nullptr;
    QLabel *fontColorValue = nullptr;
    // The whole-window photo's own transform, tagged tagPhotoScale, tagPhotoOffsetX and
    // tagPhotoOffsetY.
    QList<DoubleSlider *> windowPhotoSliders;
    QList<QLineEdit *> windowPhotoFields;
    ThemeButton *resetWindowPhotoBtn = nullptr;
    ThemeButton *addRegionBtn = nullptr;
    ThemeButton *deleteRegionBtn = nullptr;
    RegionTableView *tableView = nullptr;
    ThemeButton *regionImagePickBtn = nullptr;
    ThemeButton *regionImageClearBtn = nullptr;
    ElidedLabel *regionImageStatus = nullptr;
    // The selected region's fields.
    InspectorPanel *inspector = nullptr;
    ThemeButton *chooseExportDirBtn = nullptr;
    ElidedLabel *exportDirLabel = nullptr;
    ThemeButton *panelExportBtn = nullptr;
    StatusTextLabel *statusLabel = nullptr;

    // Status bar
    ElidedLabel *statusSkinLabel = nullptr;
    QLabel *statusDefaultBadge = nullptr;
    ElidedLabel *statusMetaLabel = nullptr;
    QLabel *statusZoomLabel = nullptr;
    DotView *engineDot = nullptr;
    ElidedLabel *engineStatusLabel = nullptr;
};

// The editor's one main window: the top bar, the three columns (skin library, canvas, settings
// panel) and the status bar, all in the theme's dark look. It holds no design state; closing it
// is reported to its owner, which decides whether the window may close.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr int contentWidth = 1440;
    static constexpr int contentHeight = 900;
    static constexpr int minimumContentWidth = 1240;
    static constexpr int minimumContentHeight = 780;
    static constexpr int topBarHeight = 64;
    static constexpr int statusBarHeight = 36;
    static constexpr int leftColumnWidth = 210;
    static constexpr int leftContentWidth = 178;
    static constexpr int panelWidth = 372;
    static constexpr int panelContentWidth = panelWidth - 28;
    // The status line under the panel's "保存皮肤": room kept for three lines, so the usual
    // texts never move the panel, and up to six for the export report; longer texts are cut in
    // the middle and shown whole on hover.
    static constexpr int statusReservedLines = 3;
    static constexpr int statusMaxLines = 6;
    // Tags of the whole-window photo's transform controls (the library picture's are 10 to 12).
    static constexpr int tagPhotoScale = 20;
    static constexpr int tagPhotoOffsetX = 21;
    static constexpr int tagPhotoOffsetY = 22;

    explicit MainWindow(QWidget *parent = nullptr);

    const MainWindowControls &controls() const { return m_controls; }
    // The ring that shows the keyboard focus in this window.
    FocusRing *focusRing() const { return m_focusRing; }

    // Takes the menu bar over; a bar drawn inside the window makes the window taller by its
    // height, so the content keeps its size where the screen has room and its minimum size
    // always.
    void installMenuBar(QMenuBar *bar);

    // Asked before the window closes: answering false keeps it open.
    void setCloseHandler(std::function<bool()> handler) { m_closeHandler = std::move(handler); }

    // A horizontal hairline of the panel's width, and a short vertical one.
    static QWidget *separator(int width = panelContentWidth);
    static QWidget *vline();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *buildTopBar();
    QWidget *buildBody();
    QWidget *buildLeftColumn();
    QWidget *buildCanvasColumn();
    QWidget *makeRegionPane();
    QWidget *buildPanelFooter();
    QWidget *buildStatusBar();
    // Tab and Shift+Tab in reading order: the top bar, the left column, the canvas and its zoom
    // bar, the settings panel, each top to bottom.
    void orderTabStops();
    // A control that gets the focus inside a scrolling column is scrolled into view.
    void revealFocused(QWidget *widget);

    MainWindowControls m_controls;
    FocusRing *m_focusRing = nullptr;
    QScrollArea *m_libraryScroller = nullptr;
    std::function<bool()> m_closeHandler;
};
