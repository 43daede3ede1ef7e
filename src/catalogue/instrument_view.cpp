/*
 * Builds the lines the window shows and remembers enough to trace each line back to its
 * instrument. Each view change fills a `ViewUpdate` and resets the state: the per-bank view keeps
 * line ranges in `listedBanks`, the filtered view keeps catalogue indexes in `filterMap`, and the
 * catalogue view needs only the line number. `ResolveLine` reads that state, so it must match the
 * lines last returned.
 */
#include "instrument_view.h"

#include "bank/listed_bank.h"
#include "catalogue/label_prefixes.h"

#include <algorithm>

namespace {

// Only spaces count as blank; any other character is searched for.
bool IsBlank(const QString& text)
{
    // Empty text is blank too, as `all_of` holds for an empty range. A tab is not blank and is
    // searched for.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c == u' '; });
}

// The selected lines that name a bank, first to last, each once.
QList<int> RowsInOrder(const BankSelection& selection)
{
    QList<int> rows;
    for (int row : selection.selectedRows) {
        if (row >= 0 && row < selection.pcmFiles.size())
            rows.append(row);
    }
    std::sort(rows.begin(), rows.end());
    // `unique` removes only neighbouring duplicates, so the sort must come first. With 6 files,
    // the selection 5, 2, 5, -1 becomes 2, 5.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

}  // namespace

QString InstrumentCountText(int count)
{
    return QString::number(count) + QStringLiteral(" Instruments");
}

QString BankSizeText(const QString& size)
{
    return SizePrefix() + size + QStringLiteral(" bytes");
}

// Clears the line maps of the view before, so callers fill their own map only after this call.
void InstrumentView::Reset(Kind newKind, int newLineCount)
{
    kind = newKind;
    lineCount = newLineCount;
    filterMap.clear();
    listedBanks.clear();
}

SelectedBanks ReadSelectedBanks(const BankSelection& selection, FileSystem& files)
{
    SelectedBanks banks{RowsInOrder(selection), {}, {}};
    for (int row : banks.rows) {
        const QString& file = selection.pcmFiles[row];
        banks.directories.append(ReadPcmDirectory(selection.folder, file, files));
        const std::optional<Error>& damage = banks.directories.last().damage;
        // A bank without damage still gets an empty element, which keeps all three lists aligned
        // by position.
        banks.unreadable.append(damage ? std::optional(ListedBankFailure(selection.folder, file, *damage, files))
                                       : std::nullopt);
    }
    return banks;
}

ViewUpdate InstrumentView::ShowSelectedBanks(const BankSelection& selection, QString& lastBankSize)
{
    return ShowSelectedBanks(ReadSelectedBanks(selection), lastBankSize);
}

ViewUpdate InstrumentView::ShowSelectedBanks(const SelectedBanks& read, QString& lastBankSize)
{
    ViewUpdate update;
    QList<ListedBank> banks;
    for (qsizetype k = 0; k < read.rows.size(); ++k) {
        const PcmDirectory& directory = read.directories[k];
        // The size is empty when the header could not be read; the size of an earlier bank then
        // stays.
        if (!directory.fileSize.isEmpty())
            lastBankSize = directory.fileSize;
        // The entries before the damage are listed, as the catalogue lists them.
        if (read.unreadable[k])
            update.unreadable.append(*read.unreadable[k]);
        banks.append(ListedBank{read.rows[k], int(update.lines.size()), int(directory.entries.size())});
        for (const DirectoryEntry& entry : directory.entries)
            update.lines.append(entry.name);
    }
    Reset(Kind::PerBank, int(update.lines.size()));
    // Assigned after `Reset`, which would otherwise empty it.
    listedBanks = std::move(banks);
    update.countLabel = InstrumentCountText(lineCount);
    update.sizeLabel = BankSizeText(lastBankSize);
    return update;
}

ViewUpdate InstrumentView::ToggleSelectAll(bool checked, const QString& searchText, const Catalogue& catalogue,
                                           const BankSelection& selection, QString& lastBankSize)
{
    if (!checked)
        return ShowSelectedBanks(selection, lastBankSize);
    return ShowAllBanks(searchText, catalogue);
}

ViewUpdate InstrumentView::ApplySearch(const QString& searchText, const Catalogue& catalogue)
{
    if (IsBlank(searchText))
        return ShowCatalogue(catalogue);
    return ShowSearchResult(searchText, catalogue);
}

ViewUpdate InstrumentView::RebuildAfterScan(bool selectAllChecked, const QString& searchText,
                                            const Catalogue& catalogue)
{
    if (selectAllChecked)
        return ShowAllBanks(searchText, catalogue);
    // No bank is listed, so `ResolveLine` refuses every line. The size label has no value and
    // keeps its text.
    Reset(Kind::PerBank, 0);
    ViewUpdate update;
    update.countLabel = InstrumentCountText(0);
    return update;
}

ViewUpdate InstrumentView::ShowAllBanks(const QString& searchText, const Catalogue& catalogue)
{
    // The search box keeps its text while "Select All" is off, so it is
    // applied again: the lines and the filter map must always agree.
    ViewUpdate update = ApplySearch(searchText, catalogue);
    // Counts the whole catalogue even when a search lists fewer lines.
    update.countLabel = InstrumentCountText(catalogue.Count());
    return update;
}

ViewUpdate InstrumentView::ShowCatalogue(const Catalogue& catalogue)
{
    ViewUpdate update;
    update.lines.reserve(catalogue.Count());
    for (int index = 1; index <= catalogue.Count(); ++index)
        update.lines.append(catalogue.Name(index));
    Reset(Kind::Catalogue, int(update.lines.size()));
    return update;
}

ViewUpdate InstrumentView::ShowSearchResult(const QString& searchText, const Catalogue& catalogue)
{
    ViewUpdate update;
    // Must come before the loop, because it clears `filterMap`. The line count is not known yet
    // and is set at the end.
    Reset(Kind::Filtered, 0);
    for (int index = 1; index <= catalogue.Count(); ++index) {
        if (catalogue.Name(index).contains(searchText, Qt::CaseSensitive)) {
            update.lines.append(catalogue.Name(index));
            // Appended together with the line, so element j of the map always belongs to line j.
            filterMap.append(index);
        }
    }
    lineCount = int(update.lines.size());
    return update;
}

std::optional<ResolvedLine> InstrumentView::ResolveLine(int line, const Catalogue& catalogue) const
{
    if (line < 0 || line >= lineCount)
        return std::nullopt;
    if (kind == Kind::PerBank) {
        for (const ListedBank& bank : listedBanks) {
            if (line < bank.firstLine + bank.lineCount)
                return ResolvedLine{bank.pcmIndex, line - bank.firstLine, 0};
        }
        return std::nullopt;
    }
    const int index = kind == Kind::Filtered ? filterMap[line] : line + 1;
    // A rescan the view has not followed yet may have shrunk the catalogue.
    if (index > catalogue.Count())
        return std::nullopt;
    const InstrumentRecord& record = catalogue.Record(index);
    return ResolvedLine{record.pcmIndex, record.entryIndex, index};
}
