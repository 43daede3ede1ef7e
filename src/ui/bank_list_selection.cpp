/*
 * Reads a list's selected rows in order and shows the user the refusal when OneBankRefusal turns
 * them down.
 */
#include "bank_list_selection.h"

#include "preview/bank_choice.h"
#include "shell/message_boxes.h"

#include <QListWidget>

#include <algorithm>

QList<int> SelectedRowsOf(const QListWidget& list)
{
    QList<int> rows;
    for (const QModelIndex& index : list.selectionModel()->selectedIndexes())
        rows.append(index.row());
    // The selection model promises no order; rows 4 and 1 become 1, 4.
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool RefusedForSeveralBanks(QWidget& window, MessageBoxes& messageBoxes, const QListWidget& banks)
{
    const std::optional<QString> refusal = OneBankRefusal(SelectedRowsOf(banks));
    if (refusal)
        messageBoxes.Show(&window, *refusal, MessageIcon::Error);
    return refusal.has_value();
}
