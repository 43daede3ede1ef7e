#pragma once

#include "bank/bank_file.h"
#include "bank/bank_reader.h"
#include "base/error.h"
#include "encode/encode_pool.h"
#include "encode/sample_format.h"
#include "files/write_run.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <expected>
#include <optional>

// The FLAC or AIFF files of one bank, encoded by a pool while the bank is
// read on: each file is begun and named on the calling thread in the
// bank's order, so the later of two files of one name stays, and the
// first failure ends the bank as it does for WAV files, whatever the pool
// had begun after it leaving nothing behind.
class EncodedWrites {
public:
    EncodedWrites(EncodePool& pool, WriteRun& run, SampleFormat format);
    // Drops the files not yet named.
    ~EncodedWrites();
    EncodedWrites(const EncodedWrites&) = delete;
    EncodedWrites& operator=(const EncodedWrites&) = delete;

    // Reads the data of `record`, the bank's entry `index`, from `bank`
    // (standing at its first data byte, left after its last) into the pool
    // as the file `path`, and names the files encoded meanwhile. An odd
    // last byte is consumed and not written, as in a WAV file.
    std::expected<void, Error> Write(EntryIndex index, const QString& path, BankFile& bank,
                                     const SampleRecordHeader& record);
    // Waits for the files still being encoded and names them in order;
    // the first failure of any file so far, if there was one.
    std::expected<void, Error> Finish();
    // The paths of the files named, in order.
    const QStringList& Written() const { return written; }
    // The entry whose file failed, once one has: the bank ended there,
    // however far the reading had gone on meanwhile.
    std::optional<EntryIndex> FailedEntry() const { return failedEntry; }

private:
    std::expected<void, Error> NameOldest();
    std::expected<void, Error> NameDone();
    std::expected<void, Error> Failed(EntryIndex index, const Error& error);

    EncodePool& pool;
    WriteRun& run;
    SampleFormat format;
    QStringList written;
    struct Begun {
        EntryIndex index;
        QString path;
    };
    // The files begun and not yet named, oldest first, as the pool holds them.
    std::deque<Begun> begun;
    std::optional<Error> failure;
    std::optional<EntryIndex> failedEntry;
};
