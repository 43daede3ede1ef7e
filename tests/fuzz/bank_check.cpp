/*
 * Writes a byte string as a bank into a temporary folder, runs the export, scan, preview and
 * waveform code over it, and holds what they return and leave on disk against a model worked out
 * from the same bytes. Each check gives back a list of breaches, empty on agreement. The two
 * exports fill one map of expected files and the preview check another, and the folders are
 * compared with these maps after the stages have run. The scan has to come before the preview,
 * which is checked for updating the catalogue the scan built.
 */
#include "bank_check.h"

#include "bank_model.h"
#include "folder_compare.h"
#include "waveform_check.h"

#include "bank/entry_name.h"
#include "catalogue/folder_scan.h"
#include "export/extraction.h"
#include "export/wave_names.h"
#include "preview/preview_cache.h"
#include "wave/wave_header.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>

namespace {

// Both the file name in the pcm folder and the text that reports, notifications and exported names
// are expected to carry.
const QString BankText = QStringLiteral("x.pcm");

struct Workspace {
    QString root;
    QString pcm;
    QString wav;
    QString preview;
};

// One progress call as it came in: k is expected to count up from 1, n to hold the bank's entry
// count each time.
struct Notification {
    QString bankText;
    int k = 0;
    int n = 0;
};

QStringList Prefixed(const QString& stage, const QStringList& breaches)
{
    QStringList prefixed;
    for (const QString& breach : breaches)
        prefixed.append(stage + QStringLiteral(": ") + breach);
    return prefixed;
}

// The entries of the workspace itself: the three folders and nothing else.
QStringList CheckRoot(const Workspace& space)
{
    const QStringList names =
        QDir(space.root).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    // In name order, because the listing is sorted by name and the lists are compared element by
    // element.
    const QStringList wanted{QStringLiteral("pcm"), QStringLiteral("preview"), QStringLiteral("wav")};
    if (names != wanted)
        return {QStringLiteral("the work folder holds %1 instead of %2").arg(names.join(", "), wanted.join(", "))};
    for (const QString& folder : {space.pcm, space.preview, space.wav}) {
        // isDir() follows a link to its target, so a folder replaced by a link to another folder
        // needs the first test to be noticed.
        if (QFileInfo(folder).isSymLink() || !QFileInfo(folder).isDir())
            return {QStringLiteral("%1 is no longer a plain folder").arg(folder)};
    }
    return {};
}

// Built with the program's own CleanEntryName and WaveFileName, so the comparison covers which
// entry's data lands under which name, not the naming rules themselves.
QString ExpectedName(const ModelEntry& entry, bool prefixes)
{
    return WaveFileName(CleanEntryName(entry.nameBytes), entry.sequence, BankText, NameChoices{prefixes, prefixes});
}

// Empty when report and expectation agree. An expected report must also carry the bank's name in
// `where` and some text in `what`; the wording is left open.
QString ErrorBreach(const std::optional<Error>& error, bool expected)
{
    if (!error && expected)
        return QStringLiteral("the damage went unreported");
    if (error && !expected)
        return QStringLiteral("a sound bank was reported as \"%1\"").arg(error->text());
    if (error && (error->where != BankText || error->what.isEmpty()))
        return QStringLiteral("the report \"%1\" does not name the bank").arg(error->text());
    return {};
}

QStringList CheckNotifications(const QList<Notification>& notifications, int expected, int entryCount)
{
    // Comparing the count first keeps the indexing in the loop below within the list.
    if (notifications.size() != expected)
        return {QStringLiteral("%1 progress notifications, expected %2").arg(notifications.size()).arg(expected)};
    for (int i = 0; i < expected; ++i) {
        const Notification& n = notifications[i];
        if (n.bankText != BankText || n.k != i + 1 || n.n != entryCount)
            return {QStringLiteral("notification %1 says %2 %3/%4").arg(i + 1).arg(n.bankText).arg(n.k).arg(n.n)};
    }
    return {};
}

// One export of the bank; the files it should leave are added to `files`,
// later ones replacing earlier ones of the same name.
QStringList CheckExtraction(const Workspace& space, QByteArrayView bytes, const BankModel& model, bool prefixes,
                            QMap<QString, QByteArray>& files)
{
    QList<Notification> notifications;
    const ExtractionResult result =
        ExtractPcmToWave(space.pcm, BankText, space.wav, NameChoices{prefixes, prefixes},
                         {.notify = [&](const QString& text, int k, int n) { notifications.append({text, k, n}); }});

    QStringList breaches;
    if (const QString breach = ErrorBreach(result.failure, !model.RecordsWhole()); !breach.isEmpty())
        breaches.append(breach);
    // A record that breaks off is still announced before it fails, hence one more than the whole
    // records, capped at the entry count. With 5 entries and 2 whole records 3 notifications are
    // due; with all 5 whole, 5. Without a whole directory no record is tried.
    const int attempted = model.DirectoryWhole() ? std::min(model.entryCount, int(model.records.size()) + 1) : 0;
    breaches += CheckNotifications(notifications, attempted, model.entryCount);
    if (result.samplesStarted != attempted)
        breaches.append(QStringLiteral("progress ended at %1, expected %2").arg(result.samplesStarted).arg(attempted));
    // Counts writes, not distinct names: two entries of the same name add 2 here but leave one
    // file in the map.
    const int written = model.DirectoryWhole() ? int(model.records.size()) : 0;
    if (result.filesWritten != written)
        breaches.append(QStringLiteral("%1 files written, expected %2").arg(result.filesWritten).arg(written));
    // Entry names of 16 bytes with both prefixes stay far below any name limit.
    for (const Error& skipped : result.skipped)
        breaches.append(QStringLiteral("skipped: %1").arg(skipped.text()));
    for (int k = 0; k < written; ++k)
        files[ExpectedName(model.entries[k], prefixes)] = ModelWave(bytes, model.records[k]);
    return breaches;
}

// When the directory breaks off, the entries before the break are still expected. The catalogue
// numbers instruments from 1 and entries within a bank from 0, hence k + 1 beside k.
QStringList CheckCatalogueEntries(const Catalogue& catalogue, const BankModel& model)
{
    if (catalogue.Count() != model.entries.size())
        return {QStringLiteral("%1 instruments indexed, expected %2").arg(catalogue.Count()).arg(model.entries.size())};
    for (int k = 0; k < model.entries.size(); ++k) {
        const InstrumentRecord& record = catalogue.Record(k + 1);
        const QString name = CleanEntryName(model.entries[k].nameBytes);
        if (record.pcmIndex != 0 || record.entryIndex != k || catalogue.Name(k + 1) != name)
            return {QStringLiteral("instrument %1 is \"%2\" of bank %3 entry %4, expected \"%5\" of entry %6")
                        .arg(k + 1)
                        .arg(catalogue.Name(k + 1))
                        .arg(record.pcmIndex)
                        .arg(record.entryIndex)
                        .arg(name)
                        .arg(k)};
    }
    return {};
}

QStringList CheckScan(const Workspace& space, const BankModel& model, FolderScan& scan)
{
    // Handed back through the reference because the preview check goes on with this scan's
    // catalogue.
    scan = ScanPcmFolder(space.pcm);
    QStringList breaches;
    if (scan.pcmFiles != QStringList{BankText} || scan.message != QStringLiteral("1 PCM files"))
        breaches.append(QStringLiteral("the list is \"%1\" with \"%2\"").arg(scan.pcmFiles.join(", "), scan.message));
    // The size shown is the one the header gives, not the length on disk, and it is empty when the
    // header cannot be read.
    const QString size = model.HeaderRead() ? QString::number(*model.fileSize) : QString();
    if (scan.lastBankSize != size)
        breaches.append(QStringLiteral("the bank size shows \"%1\", expected \"%2\"").arg(scan.lastBankSize, size));
    // Only the first report is examined; the size test further down rules out a second.
    const std::optional<Error> damage =
        scan.damaged.isEmpty() ? std::nullopt : std::optional<Error>(scan.damaged.first());
    if (const QString breach = ErrorBreach(damage, !model.DirectoryWhole()); !breach.isEmpty())
        breaches.append(breach);
    if (scan.damaged.size() > 1 || scan.leftOut != 0)
        breaches.append(QStringLiteral("%1 damage reports and %2 left out").arg(scan.damaged.size()).arg(scan.leftOut));
    // A break inside the directory counts as damage and not as a cut. If the header says 500 bytes
    // and the file has 300 with its directory whole, one report starting with this text is due.
    // For other banks the text is empty and would match any report, so the test below asks for an
    // empty list instead.
    const QString cut = model.CutShort()
        ? QStringLiteral("the file is %1 bytes long but its header says %2").arg(model.length).arg(*model.fileSize)
        : QString();
    const bool cutReported = scan.cutShort.size() == 1 && scan.cutShort.first().what.startsWith(cut);
    if (model.CutShort() ? !cutReported : !scan.cutShort.isEmpty())
        breaches.append(QStringLiteral("%1 cut-short reports, expected \"%2\"").arg(scan.cutShort.size()).arg(cut));
    return breaches + CheckCatalogueEntries(scan.catalogue, model);
}

// Two bytes make a sample, and an odd byte shows as a half: 6 bytes give "3", 7 give "3.5". Zero
// and negative lengths give "0".
QString SampleCountModel(std::int32_t dataLength)
{
    if (dataLength <= 0)
        return QStringLiteral("0");
    return QString::number(dataLength / 2) + (dataLength % 2 != 0 ? QStringLiteral(".5") : QString());
}

// Half the data length with halves to the even neighbour, as the catalogue counts samples.
qint32 CatalogueSampleCount(std::int32_t dataLength)
{
    // 5 bytes give 2.5 and so 2, 7 give 3.5 and so 4, where the preview slots show "2.5" and
    // "3.5".
    return dataLength > 0 ? qint32(std::nearbyint(dataLength / 2.0)) : 0;
}

QStringList CheckPreviewStatistics(const PreviewInfo& info, const Catalogue& catalogue, const BankModel& model)
{
    const int converted = model.DirectoryWhole() ? int(model.records.size()) : 0;
    // A whole directory is enough for the statistics to belong to bank 0, even if a record fails
    // later.
    if (info.pcmIndex != (model.DirectoryWhole() ? 0 : -1))
        return {QStringLiteral("the statistics belong to bank %1").arg(info.pcmIndex)};
    // Runs over all slots, so that one past the last whole record is noticed if it still shows
    // text.
    for (int k = 0; k < PreviewInfoSlots; ++k) {
        const bool set = k < converted;
        const QString count = set ? SampleCountModel(model.records[k].dataLength) : QString();
        const QString rate = set ? QString::number(model.records[k].rate) : QString();
        if (info.entries[k].sampleCount != count || info.entries[k].rate != rate)
            return {QStringLiteral("slot %1 shows %2 samples at %3, expected %4 at %5")
                        .arg(k)
                        .arg(info.entries[k].sampleCount, info.entries[k].rate, count, rate)};
    }
    // The catalogue holds numbers, so an instrument without a whole record is expected at 0 where
    // a slot is expected empty.
    for (int k = 0; k < catalogue.Count(); ++k) {
        const bool set = k < converted;
        const InstrumentRecord& record = catalogue.Record(k + 1);
        const qint32 count = set ? CatalogueSampleCount(model.records[k].dataLength) : 0;
        const qint32 rate = set ? model.records[k].rate : 0;
        if (record.sampleCount != count || record.rate != rate)
            return {QStringLiteral("instrument %1 counts %2 samples at %3, expected %4 at %5")
                        .arg(k + 1)
                        .arg(record.sampleCount)
                        .arg(record.rate)
                        .arg(count)
                        .arg(rate)};
    }
    return {};
}

QStringList CheckPreview(const Workspace& space, QByteArrayView bytes, const BankModel& model, Catalogue& catalogue,
                         QMap<QString, QByteArray>& files)
{
    PreviewInfo info;
    const auto result = ExtractPcmPreview(space.pcm, BankText, 0, space.preview, info, &catalogue);
    QStringList breaches;
    const std::optional<Error> error = result ? std::nullopt : std::optional<Error>(result.error());
    if (const QString breach = ErrorBreach(error, !model.RecordsWhole()); !breach.isEmpty())
        breaches.append(breach);
    breaches += CheckPreviewStatistics(info, catalogue, model);
    // The files of the records before a damaged one are expected to stay. The keys are bare file
    // names, since the map is compared with the preview folder itself.
    if (model.DirectoryWhole()) {
        for (int k = 0; k < model.records.size(); ++k)
            files[QFileInfo(PreviewCacheFile(space.preview, 0, k)).fileName()] = ModelWave(bytes, model.records[k]);
    }
    return breaches;
}

// Passes the model's bytes for each file, not those read back from disk, so a wrong file shows
// here as well. The bank is drawn as it stands, though it is no WAV file.
QStringList CheckWaveforms(const Workspace& space, QByteArrayView bytes, const QMap<QString, QByteArray>& previewFiles)
{
    QStringList breaches = CheckWaveform(QDir(space.pcm).filePath(BankText), bytes.toByteArray());
    for (auto it = previewFiles.begin(); it != previewFiles.end(); ++it)
        breaches += CheckWaveform(QDir(space.preview).filePath(it.key()), it.value());
    return breaches;
}

// The wav folder is left for the export to make; CheckRoot reports it if it is missing at the end.
// Nothing is returned when any step fails.
std::optional<Workspace> MakeWorkspace(const QTemporaryDir& root, QByteArrayView bytes)
{
    const QDir dir(root.path());
    const Workspace space{root.path(), dir.filePath("pcm"), dir.filePath("wav"), dir.filePath("preview")};
    QFile bank(QDir(space.pcm).filePath(BankText));
    // The order matters: the bank can be opened only once its folder exists. Its destructor closes
    // the file on return, so the readers find the bytes written out.
    if (!root.isValid() || !dir.mkdir("pcm") || !dir.mkdir("preview") || !bank.open(QIODevice::WriteOnly)
        || bank.write(bytes.data(), bytes.size()) != bytes.size())
        return std::nullopt;
    return space;
}

}  // namespace

QStringList CheckBankBytes(QByteArrayView bytes)
{
    // Removes the folder when it goes out of scope, so it must outlive every check below.
    const QTemporaryDir root;
    const auto space = MakeWorkspace(root, bytes);
    if (!space)
        return {QStringLiteral("the temporary work folder cannot be set up")};
    InitWaveHeader();
    const BankModel model = ModelBank(bytes);

    QMap<QString, QByteArray> wavFiles;
    QStringList breaches = Prefixed("export with prefixes", CheckExtraction(*space, bytes, model, true, wavFiles));
    breaches += Prefixed("export without prefixes", CheckExtraction(*space, bytes, model, false, wavFiles));
    FolderScan scan;
    breaches += Prefixed("scan", CheckScan(*space, model, scan));
    QMap<QString, QByteArray> previewFiles;
    breaches += Prefixed("preview", CheckPreview(*space, bytes, model, scan.catalogue, previewFiles));

    breaches += Prefixed("waveform", CheckWaveforms(*space, bytes, previewFiles));

    // These come last so that they also catch what the waveform drawing left behind, and the bank
    // must still hold exactly its input bytes.
    breaches += CheckRoot(*space);
    breaches += CompareFolder(space->pcm, {{BankText, bytes.toByteArray()}});
    breaches += CompareFolder(space->wav, wavFiles);
    breaches += CompareFolder(space->preview, previewFiles);
    return breaches;
}
