#include "bank_list_selection.h"

#include <QListWidget>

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
