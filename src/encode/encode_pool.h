#pragma once

#include "base/error.h"
#include "encode/sample_format.h"
#include "encode/sound_encoding.h"
#include "files/whole_file.h"

#include <QString>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Encodes the samples of a run on all cores. The run's own thread reads
// each bank strictly forward and hands the pool one file after another,
// its samples in chunks; the pool's threads encode the files side by side,
// and the run takes them back in the order it began them, to name them in
// that order. Memory stays bounded: handing a chunk waits while the chunks
// not yet encoded fill the pool's budget, and beginning a file waits while
// too many are open.
class EncodePool {
public:
    // Some samples of one file, at most ChunkBytes of a bank's bytes.
    class Chunk {
    public:
        char* Bytes() { return reinterpret_cast<char*>(samples.get()); }
        qint64 Size() const { return size; }

    private:
        friend class EncodePool;
        std::unique_ptr<std::int16_t[]> samples;
        qint64 size = 0;
        bool full = false;  // room for ChunkBytes, kept for the next chunk
    };

    static constexpr qint64 ChunkBytes = 1 << 20;
    // The budget: each thread has a chunk being encoded and one waiting, so
    // none waits on the reading while the budget lasts.
    static constexpr qint64 ChunksPerThread = 2;
    // The files open at once, per thread: enough that small samples keep
    // every thread busy while the oldest file waits to be named.
    static constexpr int OpenFilesPerThread = 4;

    // `threads` encoders through `encoding`; 0 takes one per core.
    explicit EncodePool(const SoundEncoding& encoding, int threads = 0);
    ~EncodePool();
    EncodePool(const EncodePool&) = delete;
    EncodePool& operator=(const EncodePool&) = delete;

    // Begins the next file: `file`, named `path` in messages, gets the
    // samples handed to it next, encoded in `format` at `rate` hertz.
    void Begin(WholeFile file, const QString& path, SampleFormat format, int rate);
    // Room for the next `bytes` bytes (even, but the last) of the file begun
    // last, in the bank's big-endian order; waits for the budget.
    Chunk Room(qint64 bytes);
    void Hand(Chunk chunk);
    // A chunk made room for that is not to be handed, as when the bank ends
    // inside its samples: its memory goes back to the budget, which would
    // otherwise shrink for good and at last leave the run waiting for ever.
    void GiveBack(Chunk chunk);
    // The file begun last has all its samples.
    void End();
    // The file begun last is dropped: nothing of it remains.
    void Abandon();

    // Files begun and not yet taken back.
    int Pending() const;
    // So many are open that the oldest is to be taken back before the next
    // file begins.
    bool Crowded() const;
    // Whether the oldest of them is encoded.
    bool OldestDone() const;
    // The oldest file once it is encoded, whole and ready to be named, or
    // why it could not be.
    std::expected<WholeFile, Error> TakeOldest();
    // Drops every file not yet taken back.
    void DropAll();

private:
    struct Job;

    void Work();
    void Encode(Job& job);
    // Gives a chunk's memory back to the budget; called with the lock held.
    void Release(Chunk chunk);
    void Drop(std::unique_lock<std::mutex>& hold, std::deque<std::unique_ptr<Job>> dropped);

    const SoundEncoding& encoding;
    mutable std::mutex lock;
    // Each waiter has its own signal, so a change wakes only whoever it
    // concerns: the run's thread (room in the budget, a file done), an idle
    // encoding thread (a file begun), or the thread encoding a file (a
    // chunk handed); waking every thread each time cost more than encoding.
    mutable std::condition_variable forRun;
    std::condition_variable forThreads;
    std::deque<std::unique_ptr<Job>> jobs;  // in the order begun
    std::deque<Job*> waiting;               // begun, and no thread encodes them yet
    std::vector<std::unique_ptr<std::int16_t[]>> spareChunks;
    qint64 bytesHeld = 0;
    qint64 budget = 0;
    int openLimit = 0;
    bool stopping = false;
    std::vector<std::thread> threads;
};
