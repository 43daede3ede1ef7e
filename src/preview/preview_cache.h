#pragma once

#include "bank/bank_reader.h"
#include "base/error.h"
#include "catalogue/catalogue.h"
#include "files/file_system.h"
#include "preview/preview_info.h"

#include <QString>

#include <atomic>
#include <expected>
#include <optional>

// The cache file of entry `entry` of bank `pcmIndex`: "3_17.wav" for entry
// 17 of bank 3. The names carry list positions, so the cache is only valid
// for the bank list it was written for.
QString PreviewCacheFile(const QString& previewFolder, int pcmIndex, EntryIndex entry);
// The bank a cache file's name belongs to; no value for any other name.
std::optional<int> CacheFileBank(const QByteArray& fileName);

// Converts every sample of bank `pcmIndex` (file `bankFile` in `pcmFolder`)
// into the cache and records each sample's statistics in `info`, and, when
// `catalogue` is given (while "Select All" is checked), in the bank's
// catalogue records too; the files go through `files`. A damaged bank or a
// cache file that cannot be written ends the extraction, and the failure
// names the instrument that could not be prepared; the files written before
// stay. Setting `stop`, from any thread, ends it before the next sample.
std::expected<void, Error> ExtractPcmPreview(const QString& pcmFolder, const QString& bankFile, int pcmIndex,
                                             const QString& previewFolder, PreviewInfo& info, Catalogue* catalogue,
                                             FileSystem& files = SystemFiles(),
                                             const std::atomic<bool>* stop = nullptr);
