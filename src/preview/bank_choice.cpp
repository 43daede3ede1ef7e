#include "preview/bank_choice.h"

BankChoice ChooseBank(const BankListSelection& selection)
{
    BankChoice choice;
    choice.severalSelected = selection.selectedRows.size() >= 2;
    if (selection.currentRow >= 0 && selection.selectedRows.contains(selection.currentRow))
        choice.bank = selection.currentRow;
    else if (selection.selectedRows.size() == 1)
        choice.bank = selection.selectedRows.first();
    else
        choice.bank = selection.currentRow;
    return choice;
}
