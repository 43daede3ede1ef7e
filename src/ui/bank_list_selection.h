#pragma once

#include "preview/bank_choice.h"

class QListWidget;

// The current line and the selected lines of the bank list `banks`.
BankListSelection SelectionOf(const QListWidget& banks);
