#pragma once

#include "preview/bank_choice.h"

#include <QList>

class QListWidget;

// The current line and the selected lines of the bank list `banks`.
BankListSelection SelectionOf(const QListWidget& banks);

// The selected lines of `list`, top to bottom.
QList<int> SelectedRowsOf(const QListWidget& list);
