#pragma once

#include "base/error.h"
#include "catalogue/instrument_view.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class Catalogue;
class MessageBoxes;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QWidget;

// The controls the list views read and fill.
struct ListViewControls {
    QListWidget* banks = nullptr;        // ListPCM
    QListWidget* instruments = nullptr;  // ListInstruments
    QCheckBox* selectAll = nullptr;      // "Select All"
    QLineEdit* search = nullptr;         // TextSearch
    QLabel* instrumentCount = nullptr;   // LabelNoInstruments
    QLabel* bankSize = nullptr;          // LabelPCMSize
};

// What the list views work on, all of it the window's own: the listed banks,
// the catalogue, the view that decides the lines, and the size of the bank
// whose header was read last.
struct ListViewState {
    const QString& pcmFolder;
    const QStringList& pcmFiles;
    const Catalogue& catalogue;
    InstrumentView& view;
    QString& lastBankSize;
};

// Shows the instrument view: connects the bank list, "Select All" and the
// search box to the window's InstrumentView and puts the lines and labels
// it returns on screen. Which lines the list holds is decided there.
class ListViews : public QObject {
    Q_OBJECT

public:
    // `window` is the window its boxes stand over; the banks are read
    // through `files`.
    ListViews(QWidget& window, const ListViewControls& controls, MessageBoxes& messageBoxes, const ListViewState& state,
              FileSystem& files = SystemFiles());

    // The per-bank view of the banks selected in ListPCM, first to last.
    // Banks that cannot be read whole are listed up to the damage and reported
    // in one box.
    void ShowSelectedBanks();
    // Follows the "Select All" box as it now stands.
    void ToggleSelectAll();
    // Filters the catalogue by the search box's text.
    void ApplySearch();
    // After a scan no bank is selected any more and the catalogue is new.
    // The damage the scan's warning told, `told`, is not reported again by
    // any listing until the next scan.
    void RebuildAfterScan(const QList<Error>& told);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BankSelectionChanged();
    void BankPressed();
    void SearchTextChanged();
    BankSelection Selection() const;
    void Show(const ViewUpdate& update);
    void ReportUnreadable(const QList<Error>& unreadable);

    QWidget& window;
    ListViewControls controls;
    MessageBoxes& messageBoxes;
    ListViewState state;
    FileSystem& files;
    // The unreadable banks of the listing on screen; each has been reported,
    // so growing or moving a selection over one does not report it again.
    QStringList unreadableShown;
    // The damage the last scan's warning told, each bank with its reason.
    QStringList toldByScan;
    // Whether the mouse press being handled changed the bank selection.
    bool selectionChangedByPress = false;
    // Counts what changes the list, so a listing whose banks were being
    // read meanwhile knows it is out of date.
    int listings = 0;
};
