/*
 * Exports banks one after another over a single WriteRun, and over a single encode pool where the
 * format needs one. RunExport makes the folder, passes each bank to ExportOne, and flushes the
 * files once at the end. ExportOne picks the sampler or the sample extraction and carries the
 * count of samples begun from bank to bank. A failed bank is recorded in its result and the loop
 * goes on; the result's methods then work out totals from those records and the flush failures.
 */
#include "export_run.h"

#include "bank/listed_bank.h"
#include "encode/encode_pool.h"
#include "export/sampler_extraction.h"
#include "files/durability.h"
#include "files/write_run.h"

#include <QDir>

#include <algorithm>
#include <optional>

namespace {

// An observer that is told nothing, for runs nobody watches.
ExportObserver Unwatched;

// The run's count of samples begun, `samplesStarted`, grows by those of the bank.
BankExport ExportOne(const ExportBank& bank, const QString& outputFolder, const NameChoices& choices,
                     std::int32_t& samplesStarted, ExportObserver& observer, ExtractionOptions options)
{
    BankExport done{bank.bankText, {}};
    // Returns before anything is opened, so the count of samples begun stays as it was.
    if (bank.unusable) {
        done.result.failure = bank.unusable;
        return done;
    }
    const std::int32_t before = samplesStarted;
    // The bank's own number is shifted by the samples begun before it: with 10 before, its third
    // sample is reported as 13.
    options.notify = [&](const QString& bankText, int k, int n) { observer.SampleStarted(bankText, k, n, before + k); };
    if (IsSamplerFormat(options.format))
        done.result =
            ExtractPcmToSampler(bank.folder, bank.bankText, outputFolder, *options.run,
                                SamplerScope{options.format, bank.entries, bank.oneInstrument}, options.notify);
    else
        done.result = ExtractPcmToWave(bank.folder, bank.bankText, outputFolder, choices, options);
    // Taken from the result, not from the notifications, which can run ahead: if 5 samples were
    // announced after 10 but the third file failed to encode, the count becomes 13.
    samplesStarted += done.result.samplesStarted;
    if (bank.listed && done.result.failure)
        done.result.failure = ListedBankFailure(bank.folder, bank.bankText, *done.result.failure, options.run->Files());
    return done;
}

}  // namespace

// Empty bodies let an observer override only the calls it wants, and let Unwatched be a plain
// ExportObserver.
void ExportObserver::BankStarted(const QString&, int, int) {}
void ExportObserver::SampleStarted(const QString&, int, int, std::int32_t) {}
void ExportObserver::BankFinished(const BankExport&, int, int) {}

int ExportRunResult::FilesWritten() const
{
    // Flush failures are looked up by path in native separators, so written paths are converted
    // before the test. If two banks wrote a.wav and one wrote b.wav, whose flush failed, the
    // answer is 1.
    QSet<QString> failed;
    for (const Error& failure : unflushed)
        failed.insert(failure.where);
    QSet<QString> onDisk;
    for (const BankExport& bank : banks) {
        for (const QString& path : bank.result.written) {
            if (!failed.contains(QDir::toNativeSeparators(path)))
                onDisk.insert(path);
        }
    }
    return int(onDisk.size());
}

bool ExportRunResult::AllDone() const
{
    return unflushed.isEmpty() && std::all_of(banks.begin(), banks.end(), [](const BankExport& bank) {
               return !bank.result.failure && bank.result.skipped.isEmpty();
           });
}

QList<BankExport> ExportRunResult::Unfinished() const
{
    QList<BankExport> unfinished;
    for (const BankExport& bank : banks) {
        // Flush failures belong to no bank here, so this list can be empty while AllDone is false.
        if (bank.result.failure || !bank.result.skipped.isEmpty())
            unfinished.append(bank);
    }
    return unfinished;
}

ExportRunResult RunExport(const QList<ExportBank>& banks, const QString& outputFolder, const NameChoices& choices,
                          ExportObserver* observer, FileSystem& fileSystem, SampleFormat format,
                          const SoundEncoding* encoding)
{
    ExportObserver& watcher = observer ? *observer : Unwatched;
    ExportRunResult run;
    WriteRun files(Durability::Run, fileSystem);
    // One pool for the whole run: its threads are started once.
    std::optional<EncodePool> pool;
    // In the other cases the pool stays empty and the options carry a null pointer, so no encoding
    // threads are started.
    if (format != SampleFormat::Wav && !IsSamplerFormat(format) && encoding)
        pool.emplace(*encoding);
    // Made before the first bank, so the folder is there even for a run of no banks.
    if (auto folder = MakeOutputFolder(outputFolder, fileSystem); !folder)
        run.folderFailure = folder.error();
    const int count = int(banks.size());
    for (int k = 0; k < count; ++k) {
        watcher.BankStarted(banks[k].bankText, k + 1, count);
        // The notify member is left unset here; ExportOne fills it in its own copy of the options.
        const ExtractionOptions options{.format = format,
                                        .entries = banks[k].entries,
                                        .pool = pool ? &*pool : nullptr,
                                        .encoding = encoding,
                                        .run = &files};
        run.banks.append(ExportOne(banks[k], outputFolder, choices, run.samplesStarted, watcher, options));
        watcher.BankFinished(run.banks.last(), k + 1, count);
    }
    // One flush for the whole run puts every file on the disk before anyone
    // is told the run is over.
    run.unflushed = files.Finish();
    return run;
}
