#pragma once

#include "bank/error.h"
#include "files/file_system.h"
#include "wave/write_run.h"

#include <QList>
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
    // Entries left out because the file system refuses their name, each with
    // the file and the reason; the entries after them were still written.
    QList<Error> skipped;
    // What ended the bank early: it could not be opened or is damaged, the
    // output folder could not be made, or a file could not be written.
    // The files written before stay.
    std::optional<Error> failure;
};

// Makes the output folder when it is missing; a file or link in its place
// is reported, never replaced.
std::expected<void, Error> MakeOutputFolder(const QString& folder, FileSystem& files = SystemFiles());

// Writes every sample of the bank `bankText` in `pcmFolder` as a WAV file in
// `outputFolder` (made when missing), named after its entry and, when the
// options are on, led by its sequence text and by the bank text. Entries
// that end up with the same name write the same file, the later one staying.
// `progressDone` grows by one before each sample and is never reset here.
// The files are written as files of `run`, which makes them durable when
// it finishes; without a run each file is on the disk when it is named.
ExtractionResult ExtractPcmToWave(const QString& pcmFolder, const QString& bankText, const QString& outputFolder,
                                  bool includeSequence, bool includeBankName, std::int32_t& progressDone,
                                  const ProgressNotification& notify, WriteRun* run = nullptr);
