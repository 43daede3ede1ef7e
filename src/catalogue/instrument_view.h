#pragma once

#include "bank/bank_reader.h"
#include "bank/pcm_directory.h"
#include "base/error.h"
#include "catalogue/catalogue.h"
#include "files/file_system.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The bank list as the window shows it: its folder, its lines and which of
// them are selected.
struct BankSelection {
    QString folder;
    QStringList pcmFiles;
    QList<int> selectedRows;  // lines of the bank list, in any order
};

// The selected banks' directories, first line to last: the slow part of a
// per-bank listing. It touches nothing but the bank files, so it may be
// read on any thread.
struct SelectedBanks {
    QList<int> rows;                  // the selected lines that name a bank, in order, each once
    QList<PcmDirectory> directories;  // one per line of `rows`
    // One per line of `rows`: why the bank could not be read whole, told
    // as for a listed bank (which looks at the file again), if it could not.
    QList<std::optional<Error>> unreadable;
};

// Reads the directories of the banks `selection` selects through `files`.
SelectedBanks ReadSelectedBanks(const BankSelection& selection, FileSystem& files = SystemFiles());

// What the window puts on screen after a view change; a label left empty
// (no value) keeps its text.
struct ViewUpdate {
    QStringList lines;                  // the whole instrument list
    std::optional<QString> countLabel;  // "N Instruments"
    std::optional<QString> sizeLabel;   // "Size : S bytes"
    QList<Error> unreadable;            // selected banks not read whole, one error each
};

// The instrument a line of the list stands for.
struct ResolvedLine {
    int pcmIndex = 0;
    EntryIndex entryIndex = 0;
    int catalogueIndex = 0;  // 0 in the per-bank view, which does not go through the catalogue
};

// Decides which lines the instrument list holds and which instrument each
// line is: the per-bank view ("Select All" unchecked), the catalogue view,
// and the filtered view of a search. It holds no widget; the window shows
// the lines and labels it returns.
class InstrumentView {
public:
    enum class Kind { PerBank, Catalogue, Filtered };

    // Lists the names of the selected banks, first line to last. A bank that
    // cannot be read whole is reported and listed up to the damage. `lastBankSize` is the size of
    // the bank read last, held by the window; every header read updates it.
    ViewUpdate ShowSelectedBanks(const BankSelection& selection, QString& lastBankSize);
    // The same listing of directories read beforehand.
    ViewUpdate ShowSelectedBanks(const SelectedBanks& banks, QString& lastBankSize);
    // Checked: the catalogue, or the search result when `searchText` is not
    // blank, so the list and the filter always agree. Unchecked: the
    // per-bank view of `selection`.
    ViewUpdate ToggleSelectAll(bool checked, const QString& searchText, const Catalogue& catalogue,
                               const BankSelection& selection, QString& lastBankSize);
    // Blank text (spaces only): the whole catalogue. Otherwise the names that
    // contain the text as typed, with exact case. The count label stays.
    ViewUpdate ApplySearch(const QString& searchText, const Catalogue& catalogue);
    // After a rescan no bank is selected any more: the catalogue or search
    // result while "Select All" is checked, otherwise an empty list.
    ViewUpdate RebuildAfterScan(bool selectAllChecked, const QString& searchText, const Catalogue& catalogue);

    Kind CurrentKind() const { return kind; }
    bool FilterActive() const { return kind == Kind::Filtered; }
    // Element j is the catalogue index of line j of the filtered view;
    // empty in the other views.
    const QList<int>& FilterMap() const { return filterMap; }
    int LineCount() const { return lineCount; }

    // The instrument of line `line` (0-based). In the per-bank view the
    // view remembers which bank each line was listed from, so the line is
    // the entry at its place in that bank's directory. No value for a line
    // the view does not hold.
    std::optional<ResolvedLine> ResolveLine(int line, const Catalogue& catalogue) const;

private:
    // The lines of one bank in the per-bank view.
    struct ListedBank {
        int pcmIndex = 0;
        int firstLine = 0;
        int lineCount = 0;
    };

    void Reset(Kind newKind, int newLineCount);
    ViewUpdate ShowAllBanks(const QString& searchText, const Catalogue& catalogue);
    ViewUpdate ShowCatalogue(const Catalogue& catalogue);
    ViewUpdate ShowSearchResult(const QString& searchText, const Catalogue& catalogue);

    Kind kind = Kind::PerBank;
    int lineCount = 0;
    QList<int> filterMap;
    // The banks the per-bank lines came from, in list order; empty in the
    // other views.
    QList<ListedBank> listedBanks;
};

// "N Instruments", as the count label reads.
QString InstrumentCountText(int count);
// "Size : S bytes", as the size label reads.
QString BankSizeText(const QString& size);
