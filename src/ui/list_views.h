#pragma once

#include "bank/error.h"
#include "catalogue/instrument_view.h"

#include <QList>
#include <QObject>
#include <QStringList>

class MainForm;

// Shows the main window's instrument view: connects the bank list, "Select
// All" and the search box to the form's InstrumentView and puts the lines and
// labels it returns on screen. Which lines the list holds is decided there.
class ListViews : public QObject {
    Q_OBJECT

public:
    // Connects to `form`'s controls; `form` outlives this object.
    explicit ListViews(MainForm& form);

    // The per-bank view of the banks selected in ListPCM, first to last.
    // Banks that cannot be read whole are listed up to the damage and reported
    // in one box.
    void ShowSelectedBanks();
    // Follows the "Select All" box as it now stands.
    void ToggleSelectAll();
    // Filters the catalogue by the search box's text.
    void ApplySearch();
    // After a scan no bank is selected any more and the catalogue is new.
    void RebuildAfterScan();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BankSelectionChanged();
    void BankPressed();
    void SearchTextChanged();
    BankSelection Selection() const;
    void Show(const ViewUpdate& update);
    void ReportUnreadable(const QList<Error>& unreadable);

    MainForm& form;
    // The unreadable banks of the listing on screen; each has been reported,
    // so growing or moving a selection over one does not report it again.
    QStringList unreadableShown;
    // Whether the mouse press being handled changed the bank selection.
    bool selectionChangedByPress = false;
};
