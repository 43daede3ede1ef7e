/*
 * Feeds samples from the bank to the encode pool in chunks on the calling thread, then commits the
 * finished files oldest first. Write names what is ready, begins a file, hands over its data and
 * ends it; Finish drains the rest. The begun queue runs in step with the pool: one entry is added
 * at each Begin and one removed at each TakeOldest or Abandon. A failure met while naming is kept,
 * and later calls of Write and Finish return it.
 */
#include "encode/encoded_writes.h"

#include "files/file_failure.h"

#include <algorithm>

EncodedWrites::EncodedWrites(EncodePool& pool, WriteRun& run, SampleFormat format)
    : pool(pool), run(run), format(format)
{
}

EncodedWrites::~EncodedWrites()
{
    // The pool can outlive this object and serve the next bank, whose begun queue would not match
    // files left over here.
    pool.DropAll();
}

std::expected<void, Error> EncodedWrites::Write(EntryIndex index, const QString& path, BankFile& bank,
                                                const SampleRecordHeader& record)
{
    if (failure)
        return std::unexpected(*failure);
    if (auto named = NameDone(); !named)
        return named;
    auto file = run.Create(path);
    if (!file)
        return std::unexpected(file.error());
    pool.Begin(std::move(*file), path, format, record.rate);
    begun.push_back(Begun{index, path});
    for (qint64 remaining = std::max<qint64>(record.dataLength, 0); remaining > 0;) {
        EncodePool::Chunk chunk = pool.Room(std::min(remaining, EncodePool::ChunkBytes));
        if (!bank.Read(chunk.Bytes(), chunk.Size())) {
            // Only the newest file is given up: failure stays unset, so Finish can still name the
            // files begun before it.
            pool.GiveBack(std::move(chunk));
            pool.Abandon();
            begun.pop_back();
            return std::unexpected(DamagedSampleData(bank, path));
        }
        remaining -= chunk.Size();
        pool.Hand(std::move(chunk));
    }
    pool.End();
    return {};
}

std::expected<void, Error> EncodedWrites::Finish()
{
    while (!failure && pool.Pending() > 0) {
        if (auto named = NameOldest(); !named)
            return named;
    }
    if (failure)
        return std::unexpected(*failure);
    return {};
}

// The files done so far are named; so is the oldest whenever so many are
// open that the next must wait for it.
std::expected<void, Error> EncodedWrites::NameDone()
{
    while (pool.Pending() > 0 && (pool.OldestDone() || pool.Crowded())) {
        if (auto named = NameOldest(); !named)
            return named;
    }
    return {};
}

std::expected<void, Error> EncodedWrites::NameOldest()
{
    auto file = pool.TakeOldest();
    // A copy, since pop_front destroys the element a reference would name.
    const Begun oldest = begun.front();
    begun.pop_front();
    if (!file)
        return Failed(oldest.index, file.error());
    if (auto committed = file->Commit(); !committed)
        return Failed(oldest.index, committed.error());
    written.append(oldest.path);
    return {};
}

std::expected<void, Error> EncodedWrites::Failed(EntryIndex index, const Error& error)
{
    failure = error;
    failedEntry = index;
    pool.DropAll();
    begun.clear();
    return std::unexpected(error);
}
