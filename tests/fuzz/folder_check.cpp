/*
 * Checks the folder scan and the instrument view against a model, on folders built from fuzz
 * bytes. CheckFolderBytes() decodes the bytes, makes the folder on disk and scans it once, and the
 * checks share that scan. CheckBankList() has to come first: it fills the list of modelled banks
 * in the scan's own order, and the catalogue, the selected rows and the per-bank view all name a
 * bank by its position there. Each disagreement comes back as a readable line. Snapshots of the
 * tree before the scan and after the last check show whether anything on disk changed.
 */
#include "folder_check.h"

#include "bank_model.h"
#include "folder_input.h"
#include "tree_snapshot.h"

#include "bank/entry_name.h"
#include "catalogue/folder_scan.h"
#include "catalogue/instrument_view.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A line of the bank list with what the model reads from its bytes.
struct ListedBank {
    QString name;
    BankModel model;
};

// What the catalogue should hold. names and records run in step and count from 0, while the
// catalogue counts its instruments from 1, so instrument i is found at i - 1. leftOut counts the
// entries that found no room.
struct Expected {
    QStringList names;
    QList<InstrumentRecord> records;
    int leftOut = 0;
};

// Made through the system's own calls: Qt takes a name that starts with ':'
// for one of its resources, in a path, a link's target and a new folder alike.
bool MakeEntry(const QDir& folder, const FolderEntry& entry)
{
    const QByteArray path = QFile::encodeName(folder.path() + u'/' + entry.name);
    switch (entry.kind) {
    case FolderEntry::Kind::File: {
        // Qt can be used here because the entry's name stands behind the folder's path, so a ':'
        // at its start does not lead the path.
        QFile file(QFile::decodeName(path));
        return file.open(QIODevice::WriteOnly) && file.write(entry.bytes) == entry.bytes.size();
    }
    case FolderEntry::Kind::Folder:
        return ::mkdir(path.constData(), 0700) == 0;
    case FolderEntry::Kind::Link:
    case FolderEntry::Kind::DanglingLink:
        // The target is stored as it is given and not looked up, so a link to nothing is made the
        // same way as a link to a file.
        return ::symlink(QFile::encodeName(entry.linkTarget).constData(), path.constData()) == 0;
    case FolderEntry::Kind::Pipe:
        return ::mkfifo(path.constData(), 0600) == 0;
    }
    return false;
}

// Hidden files stay out, as a file manager leaves them out: the "._RAM1.PCM"
// a Mac leaves beside each bank on a stick is no bank.
bool IsListed(const FolderEntry& entry)
{
    // A dangling link, a folder and a pipe stay out even when they are named like a bank.
    const bool file = entry.kind == FolderEntry::Kind::File || entry.kind == FolderEntry::Kind::Link;
    return file && !entry.name.startsWith(u'.') && entry.name.endsWith(QStringLiteral(".pcm"), Qt::CaseInsensitive);
}

// Gives the same order in which QMap keeps its QString keys, so the result can be compared with
// keys() directly.
QStringList Sorted(QStringList names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// The bank list holds the files and links to files named *.pcm in any case,
// but for hidden ones, each once; `banks` gets them in the list's order.
QStringList CheckBankList(const FolderScan& scan, const FolderInput& input, QList<ListedBank>& banks)
{
    // Keeps each name once, so a bank that the scan lists twice makes the two lists differ. For a
    // link, the entry's bytes have to be what its target holds, because the model reads them in
    // place of the file.
    QMap<QString, QByteArray> listed;
    for (const FolderEntry& entry : input.entries) {
        if (IsListed(entry))
            listed.insert(entry.name, entry.bytes);
    }
    QStringList breaches;
    if (Sorted(scan.pcmFiles) != listed.keys())
        breaches.append(QStringLiteral("the bank list is \"%1\", expected the banks \"%2\"")
                            .arg(scan.pcmFiles.join("\", \""), listed.keys().join("\", \"")));
    if (scan.message != QStringLiteral("%1 PCM files").arg(listed.size()))
        breaches.append(QStringLiteral("the message reads \"%1\" for %2 banks").arg(scan.message).arg(listed.size()));
    // Takes over the scan's order, which is not checked itself, so that position k means the same
    // bank in the scan and in the model. A name that was not expected gets an empty bank here, but
    // then a breach is already noted and the caller stops.
    for (const QString& name : scan.pcmFiles)
        banks.append(ListedBank{name, ModelBank(listed.value(name))});
    return breaches;
}

Expected ExpectedCatalogue(const QList<ListedBank>& banks)
{
    Expected expected;
    for (int k = 0; k < banks.size(); ++k) {
        const QList<ModelEntry>& entries = banks[k].model.entries;
        for (int j = 0; j < entries.size(); ++j) {
            // Goes on counting after the catalogue is full, through the later banks too. With one
            // place free and a bank of three entries, the first is recorded and leftOut grows by
            // 2.
            if (expected.records.size() == CatalogueCapacity) {
                ++expected.leftOut;
                continue;
            }
            // The two zeros are the sample count and the rate: CheckCatalogue() requires the scan
            // to leave both at 0.
            expected.records.append(InstrumentRecord{k, j, 0, 0});
            expected.names.append(CleanEntryName(entries[j].nameBytes));
        }
    }
    return expected;
}

QStringList CheckCatalogue(const FolderScan& scan, const QList<ListedBank>& banks)
{
    const Expected expected = ExpectedCatalogue(banks);
    const Catalogue& catalogue = scan.catalogue;
    QStringList breaches;
    // The counts have to agree before the loop below, which reads expected.records[i - 1] for each
    // instrument of the catalogue and would run past the end if the catalogue held more.
    if (catalogue.Count() != expected.records.size() || scan.leftOut != expected.leftOut)
        return {QStringLiteral("%1 instruments indexed and %2 left out, expected %3 and %4")
                    .arg(catalogue.Count())
                    .arg(scan.leftOut)
                    .arg(expected.records.size())
                    .arg(expected.leftOut)};
    for (int i = 1; i <= catalogue.Count(); ++i) {
        const InstrumentRecord& record = catalogue.Record(i);
        const InstrumentRecord& wanted = expected.records[i - 1];
        if (record.pcmIndex != wanted.pcmIndex || record.entryIndex != wanted.entryIndex || record.sampleCount != 0
            || record.rate != 0 || catalogue.Name(i) != expected.names[i - 1])
            return {QStringLiteral("instrument %1 is \"%2\" of bank %3 entry %4 (%5 samples at %6), "
                                   "expected \"%7\" of bank %8 entry %9")
                        .arg(i)
                        .arg(catalogue.Name(i))
                        .arg(record.pcmIndex)
                        .arg(record.entryIndex)
                        .arg(record.sampleCount)
                        .arg(record.rate)
                        .arg(expected.names[i - 1])
                        .arg(wanted.pcmIndex)
                        .arg(wanted.entryIndex)};
    }
    // A bank's start counts from 1, and 0 says that the catalogue holds none of its entries,
    // because it has none or because they were all left out. Banks of 2, 0 and 3 entries that all
    // fit start at 1, 0 and 3.
    for (int k = 0; k < banks.size(); ++k) {
        const int first = int(std::find_if(expected.records.begin(), expected.records.end(),
                                           [k](const InstrumentRecord& r) { return r.pcmIndex == k; })
                              - expected.records.begin());
        const int wanted = first < expected.records.size() ? first + 1 : 0;
        if (catalogue.FirstIndexOfBank(k) != wanted)
            breaches.append(QStringLiteral("bank %1 starts at instrument %2, expected %3")
                                .arg(k)
                                .arg(catalogue.FirstIndexOfBank(k))
                                .arg(wanted));
    }
    return breaches;
}

// Every bank not read whole is reported once, in list order, by its name,
// and so is every bank whose file is shorter than its header says; the size
// is the last bank's whose header was read.
QStringList CheckDamageAndSize(const FolderScan& scan, const QList<ListedBank>& banks)
{
    QStringList breaches;
    QStringList damaged;
    QStringList cutShort;
    QString size;
    // Damage and a short file are tested separately, so one bank may stand in both lists.
    for (const ListedBank& bank : banks) {
        if (!bank.model.DirectoryWhole())
            damaged.append(bank.name);
        if (bank.model.CutShort())
            cutShort.append(bank.name);
        // Each later bank with a readable header replaces the size; one without leaves the earlier
        // size alone. If no header was read, the text stays empty.
        if (bank.model.HeaderRead())
            size = QString::number(*bank.model.fileSize);
    }
    QStringList reported;
    for (const Error& error : scan.damaged) {
        reported.append(error.where);
        // The wording of a reason is not compared, only that there is one.
        if (error.what.isEmpty())
            breaches.append(QStringLiteral("the damage of %1 has no reason").arg(error.where));
    }
    if (reported != damaged)
        breaches.append(QStringLiteral("damage reported for \"%1\", expected for \"%2\"")
                            .arg(reported.join("\", \""), damaged.join("\", \"")));
    QStringList reportedCut;
    for (const Error& error : scan.cutShort)
        reportedCut.append(error.where);
    if (reportedCut != cutShort)
        breaches.append(QStringLiteral("cut short reported for \"%1\", expected for \"%2\"")
                            .arg(reportedCut.join("\", \""), cutShort.join("\", \"")));
    if (scan.lastBankSize != size)
        breaches.append(QStringLiteral("the last bank size is \"%1\", expected \"%2\"").arg(scan.lastBankSize, size));
    return breaches;
}

// Bit k selects row k: the mask 5, binary 101, gives {2, 0}. Nothing here limits the rows to the
// banks there are, so row 7 can be selected in a folder of two banks; CheckPerBankView() expects
// such a row to add nothing.
QList<int> SelectedRows(std::uint8_t mask)
{
    // Highest first, so the view has to put them in order itself.
    QList<int> rows;
    for (int k = 7; k >= 0; --k) {
        if (mask & (1u << k))
            rows.append(k);
    }
    return rows;
}

// `instruments` holds the bank and entry of each line.
QStringList CheckResolvedPerBank(const InstrumentView& view, const Catalogue& catalogue,
                                 const QList<QPair<int, int>>& instruments)
{
    const int lines = int(instruments.size());
    // Also tries the line before the first and the one after the last, which must both resolve to
    // nothing.
    for (int j = -1; j <= lines; ++j) {
        const auto resolved = view.ResolveLine(j, catalogue);
        const bool held = j >= 0 && j < lines;
        // The comparison with held must stay in front: once it passes, a held line is known to
        // have a value, and only then are the fields read. A catalogueIndex of 0 fits no
        // instrument, as the catalogue counts from 1.
        if (resolved.has_value() != held
            || (held
                && (resolved->pcmIndex != instruments[j].first || resolved->entryIndex != instruments[j].second
                    || resolved->catalogueIndex != 0)))
            return {QStringLiteral("line %1 of the per-bank view resolves wrongly").arg(j)};
    }
    return {};
}

// A label of std::nullopt means that the update leaves the shown label alone, which is not the
// same as an empty text; the messages write it as "(kept)". Lines and unreadable banks are
// compared in order, and the three comparisons do not stop each other, so one update can give
// three breaches.
QStringList CheckUpdate(const ViewUpdate& update, const QStringList& lines, const QStringList& unreadable,
                        const std::optional<QString>& countLabel, const std::optional<QString>& sizeLabel)
{
    QStringList breaches;
    if (update.lines != lines)
        breaches.append(QStringLiteral("the list holds %1 lines \"%2\", expected %3 lines \"%4\"")
                            .arg(update.lines.size())
                            .arg(update.lines.join("|"))
                            .arg(lines.size())
                            .arg(lines.join("|")));
    QStringList reported;
    for (const Error& error : update.unreadable)
        reported.append(error.where);
    if (reported != unreadable)
        breaches.append(QStringLiteral("\"%1\" reported unreadable, expected \"%2\"")
                            .arg(reported.join("\", \""), unreadable.join("\", \"")));
    if (update.countLabel != countLabel || update.sizeLabel != sizeLabel)
        breaches.append(QStringLiteral("the labels read \"%1\" and \"%2\", expected \"%3\" and \"%4\"")
                            .arg(update.countLabel.value_or("(kept)"), update.sizeLabel.value_or("(kept)"),
                                 countLabel.value_or("(kept)"), sizeLabel.value_or("(kept)")));
    return breaches;
}

// Works out the expected lines by walking the banks upwards, whatever the order of the rows: {2,
// 0} gives the entries of bank 0 and then those of bank 2. `instruments` notes the bank and entry
// behind each line for CheckResolvedPerBank().
QStringList CheckPerBankView(const QString& folder, const FolderScan& scan, const QList<ListedBank>& banks,
                             const QList<int>& rows)
{
    QStringList lines;
    QStringList unreadable;
    // Starts from the size the scan left and changes only for a selected bank whose header can be
    // read, so an empty selection keeps the scan's size.
    QString size = scan.lastBankSize;
    QList<QPair<int, int>> instruments;
    for (int k = 0; k < banks.size(); ++k) {
        if (!rows.contains(k))
            continue;
        if (banks[k].model.HeaderRead())
            size = QString::number(*banks[k].model.fileSize);
        // A damaged bank is reported and lists the entries before the damage.
        if (!banks[k].model.DirectoryWhole())
            unreadable.append(banks[k].name);
        for (int entry = 0; entry < banks[k].model.entries.size(); ++entry) {
            instruments.append({k, entry});
            lines.append(CleanEntryName(banks[k].model.entries[entry].nameBytes));
        }
    }
    InstrumentView view;
    // Goes into the view as the size held so far and is changed by it. Both this variable and the
    // label in the update must end at the expected size.
    QString shownSize = scan.lastBankSize;
    const ViewUpdate update = view.ShowSelectedBanks(BankSelection{folder, scan.pcmFiles, rows}, shownSize);
    QStringList breaches =
        CheckUpdate(update, lines, unreadable, InstrumentCountText(int(lines.size())), BankSizeText(size));
    if (shownSize != size)
        breaches.append(QStringLiteral("the size held is \"%1\", expected \"%2\"").arg(shownSize, size));
    // Lines of single banks are not filtered from the catalogue, so the filter map has to be empty
    // here.
    if (view.CurrentKind() != InstrumentView::Kind::PerBank || view.LineCount() != lines.size()
        || !view.FilterMap().isEmpty())
        breaches.append(QStringLiteral("the per-bank view does not say it holds %1 lines").arg(lines.size()));
    return breaches + CheckResolvedPerBank(view, scan.catalogue, instruments);
}

// A bank listed alone shows the names the catalogue holds for it.
QStringList CheckListingAgreesWithCatalogue(const QString& folder, const FolderScan& scan)
{
    // Sets two answers of the program against each other instead of against the model: the names
    // indexed for bank k, and the lines of a fresh view with only row k selected.
    QStringList breaches;
    for (int k = 0; k < scan.pcmFiles.size(); ++k) {
        QStringList indexed;
        for (int i = 1; i <= scan.catalogue.Count(); ++i) {
            if (scan.catalogue.Record(i).pcmIndex == k)
                indexed.append(scan.catalogue.Name(i));
        }
        InstrumentView view;
        QString size;
        const ViewUpdate update = view.ShowSelectedBanks(BankSelection{folder, scan.pcmFiles, {k}}, size);
        // The catalogue keeps only what fits.
        if (scan.leftOut > 0)
            continue;
        if (update.lines != indexed)
            breaches.append(QStringLiteral("bank %1 lists \"%2\" while the catalogue holds \"%3\"")
                                .arg(scan.pcmFiles[k], update.lines.join("|"), indexed.join("|")));
    }
    return breaches;
}

// For FromName, the first byte picks a name from the catalogue, the second the start of a piece of
// it and the third the length, so the text is sure to occur in at least one name.
QString SearchText(const FolderInput& input, const Catalogue& catalogue)
{
    const QByteArray& bytes = input.searchBytes;
    switch (input.search) {
    case FolderInput::Search::Typed:
        return QString::fromUtf8(bytes);
    case FolderInput::Search::Spaces:
        return QString(bytes.size(), u' ');
    case FolderInput::Search::FromName:
        break;
    }
    // Bytes the input lacks count as 0. The cast keeps values above 127 from turning negative,
    // which would give negative remainders and positions.
    const auto byte = [&](int i) { return i < bytes.size() ? int(std::uint8_t(bytes[i])) : 0; };
    // With no name to cut from, the remainder below would divide by zero. The empty text returned
    // counts as blank in CheckSearch().
    if (catalogue.Count() == 0)
        return QString();
    const QString& name = catalogue.Name(1 + byte(0) % catalogue.Count());
    // The + 1 allows a start at the very end and keeps the divisor above zero for an empty name.
    // For "Strings" with the bytes 10 and 3 after the first, the start is 10 % 8 = 2 and the
    // length 3 % 6 = 3, which gives "rin".
    const int start = int(byte(1) % (name.size() + 1));
    return name.mid(start, byte(2) % (name.size() - start + 1));
}

// Compares plain UTF-16 units, so upper and lower case differ, and so do an accented letter
// written as one character and as two. The views borrow the strings' memory and must not outlive
// them.
bool Contains(const QString& name, const QString& text)
{
    const std::u16string_view haystack(reinterpret_cast<const char16_t*>(name.utf16()), size_t(name.size()));
    const std::u16string_view needle(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
    return haystack.find(needle) != std::u16string_view::npos;
}

QStringList CheckResolvedSearch(const InstrumentView& view, const Catalogue& catalogue, const QList<int>& indices)
{
    // Unlike a per-bank line, a search line must also give the instrument's number in the
    // catalogue. The lines just outside the list are tried too, and have to be skipped before
    // indices[j] is read.
    for (int j = -1; j <= indices.size(); ++j) {
        const auto resolved = view.ResolveLine(j, catalogue);
        const bool held = j >= 0 && j < indices.size();
        if (resolved.has_value() != held)
            return {QStringLiteral("line %1 of %2 search lines resolves wrongly").arg(j).arg(indices.size())};
        if (!held)
            continue;
        const InstrumentRecord& record = catalogue.Record(indices[j]);
        if (resolved->catalogueIndex != indices[j] || resolved->pcmIndex != record.pcmIndex
            || resolved->entryIndex != record.entryIndex)
            return {QStringLiteral("line %1 resolves to instrument %2, expected %3")
                        .arg(j)
                        .arg(resolved->catalogueIndex)
                        .arg(indices[j])};
    }
    return {};
}

// The search lists the names that hold the text, exactly as typed, and
// each line leads to its instrument; a blank text lists the catalogue.
QStringList CheckSearch(const QString& folder, const FolderScan& scan, const FolderInput& input, const QList<int>& rows)
{
    const Catalogue& catalogue = scan.catalogue;
    const QString text = SearchText(input, catalogue);
    // An empty text is blank as well, since all_of() holds for an empty range. Only the space
    // character counts: a text of one tab is searched for like any other.
    const bool blank = std::all_of(text.begin(), text.end(), [](QChar c) { return c == u' '; });
    QList<int> indices;
    QStringList lines;
    for (int i = 1; i <= catalogue.Count(); ++i) {
        if (blank || Contains(catalogue.Name(i), text)) {
            indices.append(i);
            lines.append(catalogue.Name(i));
        }
    }
    // The number of instruments in the whole catalogue, not of those found: the count label is
    // expected to show it even while a search narrows the lines.
    const QString counted = InstrumentCountText(catalogue.Count());
    InstrumentView view;
    // The same view goes through all the steps below, so each starts from the state the last one
    // left. Applying a search must leave both labels alone.
    QStringList breaches = CheckUpdate(view.ApplySearch(text, catalogue), lines, {}, std::nullopt, std::nullopt);
    const auto kind = blank ? InstrumentView::Kind::Catalogue : InstrumentView::Kind::Filtered;
    // A blank text needs no filter, so its map is empty. A search that finds nothing has an empty
    // map too, and only the kind tells the two apart.
    if (view.CurrentKind() != kind || view.FilterMap() != (blank ? QList<int>() : indices))
        breaches.append(QStringLiteral("the search for \"%1\" keeps a filter that does not match its lines").arg(text));
    breaches += CheckResolvedSearch(view, catalogue, indices);

    QString size = scan.lastBankSize;
    const BankSelection selection{folder, scan.pcmFiles, rows};
    // Selecting all while a text is typed must still list only the matches, and set the count
    // label.
    breaches +=
        CheckUpdate(view.ToggleSelectAll(true, text, catalogue, selection, size), lines, {}, counted, std::nullopt);
    // Rebuilding with false has to clear the list and show a count of 0, though the text and the
    // catalogue are the same as before.
    breaches +=
        CheckUpdate(view.RebuildAfterScan(false, text, catalogue), {}, {}, InstrumentCountText(0), std::nullopt);
    // Rebuilding with true must bring back the same lines after the list was emptied. They are
    // resolved once more, because right names alone would not show that each line leads to its
    // instrument again.
    breaches += CheckUpdate(view.RebuildAfterScan(true, text, catalogue), lines, {}, counted, std::nullopt);
    breaches += CheckResolvedSearch(view, catalogue, indices);
    // Puts the searched text before each breach, as most of the messages gathered here do not name
    // it.
    for (QString& breach : breaches)
        breach = QStringLiteral("search \"%1\": ").arg(text) + breach;
    return breaches;
}

}  // namespace

QStringList CheckFolderBytes(QByteArrayView bytes)
{
    const FolderInput input = DecodeFolderInput(bytes);
    const QTemporaryDir root;
    // The banks lie one level below the temporary folder, and the snapshots cover that whole
    // folder, so a file written beside "pcm" is noticed too. `root` removes everything when it
    // goes out of scope, on the early returns as well.
    const QDir folder(root.path() + QStringLiteral("/pcm"));
    if (!root.isValid() || !QDir(root.path()).mkdir(QStringLiteral("pcm")))
        return {QStringLiteral("the temporary work folder cannot be set up")};
    for (const FolderEntry& entry : input.entries) {
        if (!MakeEntry(folder, entry))
            return {QStringLiteral("the folder entry \"%1\" cannot be made").arg(entry.name)};
    }
    // Taken after the last entry is made and before the scan, so that only changes by the code
    // under test show up.
    const TreeSnapshot before = SnapshotTree(root.path());

    const FolderScan scan = ScanPcmFolder(folder.path());
    QList<ListedBank> banks;
    // A wrong bank list ends the run here: the checks below use positions in it, and would only
    // report the same disagreement again in other words.
    QStringList breaches = CheckBankList(scan, input, banks);
    if (!breaches.isEmpty())
        return breaches;
    breaches += CheckCatalogue(scan, banks);
    breaches += CheckDamageAndSize(scan, banks);
    const QList<int> rows = SelectedRows(input.selectedRows);
    breaches += CheckPerBankView(folder.path(), scan, banks, rows);
    breaches += CheckListingAgreesWithCatalogue(folder.path(), scan);
    breaches += CheckSearch(folder.path(), scan, input, rows);
    // Listing and searching only ever read.
    breaches += CompareTrees(SnapshotTree(root.path()), before);
    return breaches;
}
