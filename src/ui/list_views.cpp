#include "list_views.h"

#include "shell/message_boxes.h"
#include "ui/bank_list_selection.h"
#include "ui/off_window_thread.h"
#include "ui/scan_report.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

ListViews::ListViews(QWidget& window, const ListViewControls& controls, MessageBoxes& messageBoxes,
                     const ListViewState& state, FileSystem& files)
    : window(window), controls(controls), messageBoxes(messageBoxes), state(state), files(files)
{
    const ListViewControls& c = controls;
    // The selection signal covers the mouse and the keyboard alike (arrows,
    // Shift and Ctrl), so arrowing through the banks lists each in turn.
    connect(c.banks, &QListWidget::itemSelectionChanged, this, &ListViews::BankSelectionChanged);
    // A click that leaves the selection as it was (the one selected bank
    // clicked again) lists the banks afresh all the same.
    c.banks->viewport()->installEventFilter(this);
    connect(c.banks, &QListWidget::itemPressed, this, &ListViews::BankPressed);
    connect(c.selectAll, &QCheckBox::toggled, this, &ListViews::ToggleSelectAll);
    connect(c.search, &QLineEdit::textChanged, this, &ListViews::SearchTextChanged);
}

// ListPCM is disabled while "Select All" is checked; a selection change then
// comes only from a rescan clearing the list, which the rebuild follows.
void ListViews::BankSelectionChanged()
{
    selectionChangedByPress = true;
    if (!controls.selectAll->isChecked())
        ShowSelectedBanks();
}

bool ListViews::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress)
        selectionChangedByPress = false;
    return QObject::eventFilter(watched, event);
}

// The list reports a press after the selection it made, so a press that
// changed nothing is one the selection signal did not list.
void ListViews::BankPressed()
{
    if (!selectionChangedByPress && !controls.selectAll->isChecked())
        ShowSelectedBanks();
    selectionChangedByPress = false;
}

// The search box is enabled only while "Select All" is checked; text put in
// it otherwise waits until the box is checked again.
void ListViews::SearchTextChanged()
{
    if (controls.selectAll->isChecked())
        ApplySearch();
}

BankSelection ListViews::Selection() const
{
    return BankSelection{state.pcmFolder, state.pcmFiles, SelectedRowsOf(*controls.banks)};
}

// The banks are read off the window's thread, since a slow disk or mount
// can stall them; the window answers meanwhile, and whatever changes the
// list before they are read wins over them.
void ListViews::ShowSelectedBanks()
{
    const int listing = ++listings;
    const SelectedBanks banks =
        RunOffWindowThread([selection = Selection(), &files = files] { return ReadSelectedBanks(selection, files); });
    if (listing != listings)
        return;
    const ViewUpdate update = state.view.ShowSelectedBanks(banks, state.lastBankSize);
    Show(update);
    ReportUnreadable(update.unreadable);
}

void ListViews::ToggleSelectAll()
{
    const ListViewControls& c = controls;
    const bool checked = c.selectAll->isChecked();
    c.banks->setEnabled(!checked);
    c.search->setEnabled(checked);
    if (!checked) {
        ShowSelectedBanks();
        return;
    }
    ++listings;
    Show(state.view.ToggleSelectAll(checked, c.search->text(), state.catalogue, Selection(), state.lastBankSize));
}

void ListViews::ApplySearch()
{
    ++listings;
    Show(state.view.ApplySearch(controls.search->text(), state.catalogue));
}

void ListViews::RebuildAfterScan(const QList<Error>& told)
{
    const ListViewControls& c = controls;
    ++listings;
    unreadableShown.clear();
    toldByScan.clear();
    for (const Error& error : told)
        toldByScan.append(error.text());
    Show(state.view.RebuildAfterScan(c.selectAll->isChecked(), c.search->text(), state.catalogue));
}

void ListViews::Show(const ViewUpdate& update)
{
    const ListViewControls& c = controls;
    c.instruments->clear();
    c.instruments->addItems(update.lines);
    if (update.countLabel)
        c.instrumentCount->setText(*update.countLabel);
    if (update.sizeLabel)
        c.bankSize->setText(*update.sizeLabel);
}

void ListViews::ReportUnreadable(const QList<Error>& unreadable)
{
    QStringList banks;
    MessageParagraph report{UnreadableBanksSentence(), {}};
    for (const Error& error : unreadable) {
        banks.append(error.where);
        // Damage found since the scan, or other than it found, is told.
        if (!unreadableShown.contains(error.where) && !toldByScan.contains(error.text()))
            report.lines.append(error.text());
    }
    unreadableShown = banks;
    if (!report.lines.isEmpty())
        messageBoxes.ShowList(&window, {report}, MessageIcon::Warning);
}
