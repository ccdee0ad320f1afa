#pragma once

#include "model/SkinRegion.h"

#include <QIcon>
#include <QList>
#include <QTableWidget>

class QLabel;
class QPushButton;

// The region table of the settings panel: one row per region with its colour mark, title, key,
// circle mark and a lock button. It only shows what it is given and reports the user's
// selection and lock clicks; the controller owns the regions.
class RegionTableView : public QTableWidget
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 26;
    static constexpr int lockButtonTag = 30;

    explicit RegionTableView(QWidget *parent = nullptr);

    // Rebuilds every row from the regions (the selection is left to selectOnly/deselectAll).
    void reload(const QList<SkinRegion> &regions);
    // The one selected row; −1 with none.
    int selectedRow() const;
    void selectOnly(int row);
    void deselectAll();

    // The lock button and the label of a row; null outside the rows.
    QPushButton *lockButton(int row) const;
    QLabel *rowLabel(int row) const;

    // The row texts and looks, shared with the tests.
    static QString rowHtml(const SkinRegion &region);
    static QString lockToolTip(const SkinRegion &region);
    // "已锁定" / "未锁定": the lock symbol's description.
    static QString lockDescription(bool locked);
    // A drawn padlock, closed or open, in the given colour; null only where it cannot be drawn
    // (the button then shows "🔒" or "🔓" as its title).
    static QIcon lockIcon(bool locked, const QColor &tint);

signals:
    // The lock button of this row was clicked.
    void lockClicked(int row);
    // The user changed the selection (not emitted for selectOnly/deselectAll/reload).
    void selectionChangedByUser();

protected:
    // The user picks a row but never clears the pick: a click below the rows or a Ctrl-click on
    // the picked row leaves it, so the table always shows the region the canvas shows.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event) const override;

private:
    QWidget *makeRow(int row);
    void showRegion(int row, const SkinRegion &region);

    bool m_updating = false;
};
