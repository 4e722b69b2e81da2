/*
 * Helpers for grids: a column width in characters that never cuts the heading, and selecting one
 * whole row.
 */
#include "session/ui/GridRows.h"

#include <QHeaderView>

int columnWidth(const QTableView *grid, int column, int characters)
{
    const QString heading =
        grid->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    // Example: 6 characters at an average of 7 pixels give 50, a heading 56 pixels wide gives 68,
    // and the wider one wins.
    return qMax(characters * grid->fontMetrics().averageCharWidth() + 8,
                grid->horizontalHeader()->fontMetrics().horizontalAdvance(heading) + 12);
}

void selectGridRow(QAbstractItemView *grid, int row)
{
    // A negative or too large row, as on an empty model, clears the selection.
    if (row < 0 || row >= grid->model()->rowCount()) {
        grid->selectionModel()->clear();
        return;
    }
    const QModelIndex index = grid->model()->index(row, 0);
    grid->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    grid->scrollTo(index);
}
