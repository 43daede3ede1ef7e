#include "instrument_view.h"

#include "bank/listed_bank.h"
#include "bank/pcm_directory.h"
#include "catalogue/label_prefixes.h"

#include <algorithm>

namespace {

// Only spaces count as blank; any other character is searched for.
bool IsBlank(const QString& text)
{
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
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

} // namespace

QString InstrumentCountText(int count)
{
    return QString::number(count) + QStringLiteral(" Instruments");
}

QString BankSizeText(const QString& size)
{
    return SizePrefix() + size + QStringLiteral(" bytes");
}

ViewUpdate InstrumentView::ShowSelectedBanks(const BankSelection& selection, QString& lastBankSize)
{
    ViewUpdate update;
    for (int row : RowsInOrder(selection)) {
        const PcmDirectory directory = ReadPcmDirectory(selection.folder, selection.pcmFiles[row]);
        if (!directory.fileSize.isEmpty())
            lastBankSize = directory.fileSize;
        // The entries before the damage are listed, as the catalogue lists them.
        if (directory.damage)
            update.unreadable.append(ListedBankFailure(selection.folder, selection.pcmFiles[row], *directory.damage));
        for (const DirectoryEntry& entry : directory.entries)
            update.lines.append(entry.name);
    }
    kind = Kind::PerBank;
    lineCount = int(update.lines.size());
    filterMap.clear();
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
    kind = Kind::PerBank;
    lineCount = 0;
    filterMap.clear();
    ViewUpdate update;
    update.countLabel = InstrumentCountText(0);
    return update;
}

ViewUpdate InstrumentView::ShowAllBanks(const QString& searchText, const Catalogue& catalogue)
{
    // The search box keeps its text while "Select All" is off, so it is
    // applied again: the lines and the filter map must always agree.
    ViewUpdate update = ApplySearch(searchText, catalogue);
    update.countLabel = InstrumentCountText(catalogue.Count());
    return update;
}

ViewUpdate InstrumentView::ShowCatalogue(const Catalogue& catalogue)
{
    ViewUpdate update;
    update.lines.reserve(catalogue.Count());
    for (int index = 1; index <= catalogue.Count(); ++index)
        update.lines.append(catalogue.Name(index));
    kind = Kind::Catalogue;
    lineCount = int(update.lines.size());
    filterMap.clear();
    return update;
}

ViewUpdate InstrumentView::ShowSearchResult(const QString& searchText, const Catalogue& catalogue)
{
    ViewUpdate update;
    filterMap.clear();
    for (int index = 1; index <= catalogue.Count(); ++index) {
        if (catalogue.Name(index).contains(searchText, Qt::CaseSensitive)) {
            update.lines.append(catalogue.Name(index));
            filterMap.append(index);
        }
    }
    kind = Kind::Filtered;
    lineCount = int(update.lines.size());
    return update;
}

std::optional<ResolvedLine> InstrumentView::ResolveLine(int line, const Catalogue& catalogue, int currentBank) const
{
    if (line < 0 || line >= lineCount)
        return std::nullopt;
    if (kind == Kind::PerBank) {
        if (currentBank < 0)
            return std::nullopt;
        return ResolvedLine{currentBank, line, 0};
    }
    const int index = kind == Kind::Filtered ? filterMap[line] : line + 1;
    // A rescan the view has not followed yet may have shrunk the catalogue.
    if (index > catalogue.Count())
        return std::nullopt;
    const InstrumentRecord& record = catalogue.Record(index);
    return ResolvedLine{record.pcmIndex, record.entryIndex, index};
}
