#pragma once

#include "bank/bank_reader.h"
#include "base/error.h"
#include "encode/sample_format.h"
#include "export/wave_names.h"
#include "files/file_system.h"
#include "files/write_run.h"

#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>

// Raised before each sample with the bank text, the sample's 1-based number
// k and the bank's entry count N; the caller repaints and yields inside it.
using ProgressNotification = std::function<void(const QString& bankText, int k, int n)>;

// What the extraction of one bank did.
struct ExtractionResult {
    int filesWritten = 0;
    // The paths of those files in the order they were named, a name
    // written again appearing again.
    QStringList written;
    // The samples whose writing began, written or not, up to the failed
    // file when a FLAC or AIFF file failed though the reading had gone on
    // past it, as for WAV files.
    std::int32_t samplesStarted = 0;
    // Entries left out because the file system refuses their name or the
    // format their rate, each with the file and the reason; the entries
    // after them were still written. Only those before a failure count.
    QList<Error> skipped;
    // What ended the bank early: it could not be opened or is damaged, the
    // output folder could not be made, or a file could not be written.
    // The files written before stay.
    std::optional<Error> failure;
};

class EncodePool;
class SoundEncoding;

// How an extraction writes a bank: which of its samples, in which format,
// as files of which run, and whom it tells of its progress.
struct ExtractionOptions {
    SampleFormat format = SampleFormat::Wav;
    // The entries to write, by their 0-based position in the bank; every
    // entry when absent. The others are read past, unnamed and uncounted.
    std::optional<QSet<EntryIndex>> entries;
    // Encodes FLAC and AIFF files for the whole run, through `encoding`;
    // without one, the extraction makes one of its own.
    EncodePool* pool = nullptr;
    // What encodes FLAC and AIFF files. Without it each of their files is
    // skipped with the reason, as for a rate the format cannot hold.
    const SoundEncoding* encoding = nullptr;
    // The files are written as files of `run`, which makes them durable when
    // it finishes; without a run each file is on the disk when it is named.
    WriteRun* run = nullptr;
    // Told before each sample to write, numbered among those picked.
    ProgressNotification notify;
};

// Makes the output folder when it is missing; a file or link in its place
// is reported, never replaced.
std::expected<void, Error> MakeOutputFolder(const QString& folder, FileSystem& files = SystemFiles());

// Writes every sample of the bank `bankText` in `pcmFolder` (or the
// entries the options pick) as a file of the options' format in
// `outputFolder` (made when missing), named after its entry and led by its
// sequence text and by the bank text as `names` ask. Entries that end up
// with the same name write the same file, the later one staying. A sample
// at a rate the format cannot hold is skipped with the reason, and the rest
// still go. When a FLAC or AIFF file fails, the reading may have gone on
// past it; the names skipped after it are dropped again, as for WAV files.
ExtractionResult ExtractPcmToWave(const QString& pcmFolder, const QString& bankText, const QString& outputFolder,
                                  const NameChoices& names, const ExtractionOptions& options = {});
