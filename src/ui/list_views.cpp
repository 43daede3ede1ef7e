#include "list_views.h"

#include "ui/main_form.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

ListViews::ListViews(MainForm& form)
    : form(form)
{
    const MainControls& c = form.Controls();
    // The selection signal covers the mouse and the keyboard alike (arrows,
    // Shift and Ctrl), so arrowing through the banks lists each in turn.
    connect(c.listPcm, &QListWidget::itemSelectionChanged, this, &ListViews::BankSelectionChanged);
    // A click that leaves the selection as it was (the one selected bank
    // clicked again) lists the banks afresh all the same.
    c.listPcm->viewport()->installEventFilter(this);
    connect(c.listPcm, &QListWidget::itemPressed, this, &ListViews::BankPressed);
    connect(c.checkSelectAll, &QCheckBox::toggled, this, &ListViews::ToggleSelectAll);
    connect(c.textSearch, &QLineEdit::textChanged, this, &ListViews::SearchTextChanged);
    connect(&form, &MainForm::PcmFolderScanned, this, &ListViews::RebuildAfterScan);
}

// ListPCM is disabled while "Select All" is checked; a selection change then
// comes only from a rescan clearing the list, which the rebuild follows.
void ListViews::BankSelectionChanged()
{
    selectionChangedByPress = true;
    if (!form.Controls().checkSelectAll->isChecked())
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
    if (!selectionChangedByPress && !form.Controls().checkSelectAll->isChecked())
        ShowSelectedBanks();
    selectionChangedByPress = false;
}

// The search box is enabled only while "Select All" is checked; text put in
// it otherwise waits until the box is checked again.
void ListViews::SearchTextChanged()
{
    if (form.Controls().checkSelectAll->isChecked())
        ApplySearch();
}

BankSelection ListViews::Selection() const
{
    const MainState& state = form.State();
    BankSelection selection{state.pcmFolder, state.pcmFiles, {}};
    const QListWidget* list = form.Controls().listPcm;
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->isSelected())
            selection.selectedRows.append(row);
    }
    return selection;
}

void ListViews::ShowSelectedBanks()
{
    MainState& state = form.State();
    const ViewUpdate update = state.view.ShowSelectedBanks(Selection(), state.lastBankSize);
    Show(update);
    ReportUnreadable(update.unreadable);
}

void ListViews::ToggleSelectAll()
{
    const MainControls& c = form.Controls();
    MainState& state = form.State();
    const bool checked = c.checkSelectAll->isChecked();
    c.listPcm->setEnabled(!checked);
    const ViewUpdate update = state.view.ToggleSelectAll(checked, c.textSearch->text(), state.catalogue,
        Selection(), state.lastBankSize);
    Show(update);
    c.textSearch->setEnabled(checked);
    ReportUnreadable(update.unreadable);
}

void ListViews::ApplySearch()
{
    MainState& state = form.State();
    Show(state.view.ApplySearch(form.Controls().textSearch->text(), state.catalogue));
}

void ListViews::RebuildAfterScan()
{
    const MainControls& c = form.Controls();
    MainState& state = form.State();
    unreadableShown.clear();
    Show(state.view.RebuildAfterScan(c.checkSelectAll->isChecked(), c.textSearch->text(), state.catalogue));
}

void ListViews::Show(const ViewUpdate& update)
{
    const MainControls& c = form.Controls();
    c.listInstruments->clear();
    c.listInstruments->addItems(update.lines);
    if (update.countLabel)
        c.labelNoInstruments->setText(*update.countLabel);
    if (update.sizeLabel)
        c.labelPcmSize->setText(*update.sizeLabel);
}

void ListViews::ReportUnreadable(const QList<Error>& unreadable)
{
    QStringList banks;
    QStringList lines{QStringLiteral("These PCM files could not be read whole; the instruments before the damage are listed:")};
    for (const Error& error : unreadable) {
        banks.append(error.where);
        if (!unreadableShown.contains(error.where))
            lines.append(error.text());
    }
    unreadableShown = banks;
    if (lines.size() > 1)
        form.Services().messageBoxes.Show(&form, lines.join(u'\n'), MessageIcon::Warning);
}
