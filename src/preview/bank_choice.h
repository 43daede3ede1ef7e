#pragma once

#include <QList>

// The bank list's selection as the window has it.
struct BankListSelection {
    int currentRow = -1;     // the bank list's current line; -1 when none is
    QList<int> selectedRows;  // in any order
};

// Which bank the lines of the per-bank view belong to.
struct BankChoice {
    // The current line, unless it is not selected while exactly one other
    // line is: the instrument list then shows that line's bank. -1 for none.
    int bank = -1;
    // Two or more banks are selected: their lines follow one another and
    // cannot be told apart, so neither a preview nor a drag may go on, in
    // any view ("Select one PCM at a time").
    bool severalSelected = false;
};

// The one rule for which bank a selection of the bank list means, for the
// preview and the drag alike.
BankChoice ChooseBank(const BankListSelection& selection);
