#pragma once

#include <QList>

class MessageBoxes;
class QListWidget;
class QWidget;

// The selected lines of `list`, top to bottom.
QList<int> SelectedRowsOf(const QListWidget& list);

// Shows over `window` why an action on one bank cannot go on with the bank
// list `banks` selected as it is (OneBankRefusal); true when it refused.
bool RefusedForSeveralBanks(QWidget& window, MessageBoxes& messageBoxes, const QListWidget& banks);
