#include "bank_list_selection.h"

#include <QListWidget>

#include <algorithm>

BankListSelection SelectionOf(const QListWidget& banks)
{
    BankListSelection selection;
    selection.currentRow = banks.currentRow();
    for (int row = 0; row < banks.count(); ++row) {
        if (banks.item(row)->isSelected())
            selection.selectedRows.append(row);
    }
    return selection;
}

QList<int> SelectedRowsOf(const QListWidget& list)
{
    QList<int> rows;
    for (const QModelIndex& index : list.selectionModel()->selectedIndexes())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}
