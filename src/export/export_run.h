#pragma once

#include "bank/bank_reader.h"
#include "base/error.h"
#include "encode/sample_format.h"
#include "encode/sound_encoding.h"
#include "export/extraction.h"
#include "export/wave_names.h"
#include "files/file_system.h"

#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>

// One bank of an export: the folder its file is in and its file name, which
// leads the exported names and names the bank in every report.
struct ExportBank {
    QString folder;
    QString bankText;
    // Why the bank cannot even be looked for (a path that names no file),
    // known before the run; the run reports it in the bank's turn.
    std::optional<Error> unusable;
    // Found by a listing of its folder, so a bank gone by its turn is told
    // as removed or renamed since.
    bool listed = false;
    // The entries to export, by their 0-based position in the bank; the
    // whole bank when absent.
    std::optional<QSet<EntryIndex>> entries;
    // In SFZ and SF2, the entries make one instrument whatever their names.
    bool oneInstrument = false;
};

// How the extraction of one bank of a run went.
struct BankExport {
    QString bankText;
    ExtractionResult result;
};

// What a whole run did, bank by bank in the order the banks were given.
struct ExportRunResult {
    QList<BankExport> banks;
    // The samples whose extraction began, over all banks, written or not;
    // a file that replaced an earlier one of the same name counts too. A
    // FLAC or AIFF bank that failed counts up to its failed file, as a WAV
    // bank does, though its reading had gone on past it.
    std::int32_t samplesStarted = 0;
    // The output folder could not be made before the first bank; each bank
    // then reports it again as its own failure.
    std::optional<Error> folderFailure;
    // Files written whole whose bytes may not have reached the disk: the
    // run's one flush at its end failed for them, one failure a name. They
    // count as not written.
    QList<Error> unflushed;

    // The files the run left whole on the disk: the count every report of
    // a run gives. A name written twice in the run is one file there.
    int FilesWritten() const;
    // Every bank extracted whole, no name skipped, every file on the disk.
    bool AllDone() const;
    // The banks that ended early or skipped names, in order.
    QList<BankExport> Unfinished() const;
};

// Told how a run goes, on the thread that runs it. It is handed plain
// values only, so it needs no window; what it shows is up to it.
class ExportObserver {
public:
    virtual ~ExportObserver() = default;
    // Bank `number` (from 1) of `count` is about to be opened.
    virtual void BankStarted(const QString& bankText, int number, int count);
    // Sample `k` (from 1) of the bank's `n` is about to be written;
    // `samplesStarted` counts it and every sample before it in the run; it
    // goes back after a FLAC or AIFF bank whose reading had gone on past
    // the file that failed.
    virtual void SampleStarted(const QString& bankText, int k, int n, std::int32_t samplesStarted);
    // Bank `number` of `count` is done, whole or not.
    virtual void BankFinished(const BankExport& bank, int number, int count);
};

// Exports `banks` (or the entries each names) one after another into
// `outputFolder`, which is made first when missing, each sample as a file
// of `format` named with the prefixes `choices` ask for, every file through
// `files`. A bank that ends early keeps the files written before, and the
// banks after it are still exported. FLAC and AIFF files are encoded
// through `encoding` on all cores, each bank still read strictly forward
// and its files named in its order; without an encoding each of them is
// skipped with the reason. The window's export commands and the batch
// command all export through here.
ExportRunResult RunExport(const QList<ExportBank>& banks, const QString& outputFolder, const NameChoices& choices,
                          ExportObserver* observer = nullptr, FileSystem& files = SystemFiles(),
                          SampleFormat format = SampleFormat::Wav, const SoundEncoding* encoding = nullptr);
