/*
 * Passes files from the run's thread to a set of encoding threads and back. The run begins a job,
 * then for each chunk asks for room, fills it and hands it over, and at last ends the job; one
 * thread encodes that job from start to finish. One mutex guards the job lists, the chunk queues,
 * the flags and the byte count. Chunks go to the job begun last, while finished files are taken
 * from the front, so they return in the order begun whichever is encoded first.
 */
#include "encode/encode_pool.h"

#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <optional>

namespace {

// Chunks at most this large are small samples, allocated as they come;
// larger ones reuse whole chunks, which would otherwise come back from the
// system as fresh pages every time.
constexpr qint64 SmallChunkBytes = 64 * 1024;

}  // namespace

// Owned by `jobs`, while `waiting` and the encoding thread hold bare pointers. A job may therefore
// be destroyed only if no thread started it or once it is done.
struct EncodePool::Job {
    Job(WholeFile file, const QString& path, SampleFormat format, int rate)
        : file(std::move(file)), path(path), format(format), rate(rate)
    {
    }

    WholeFile file;
    const QString path;
    const SampleFormat format;
    const int rate;
    std::deque<Chunk> chunks;        // handed and not yet encoded
    std::condition_variable handed;  // for the thread that encodes it
    bool ended = false;
    bool abandoned = false;
    bool started = false;  // a thread encodes it
    bool done = false;     // no thread touches it any more
    std::optional<Error> failure;
};

EncodePool::EncodePool(const SoundEncoding& encoding, int threadCount) : encoding(encoding)
{
    const int count = threadCount > 0 ? threadCount : std::max(1, QThread::idealThreadCount());
    // With 8 threads the budget is 2 * 8 * 1 MiB = 16 MiB and the limit 4 * 8 = 32 files. Both are
    // set before the first thread starts, as the threads read the budget.
    budget = ChunksPerThread * count * ChunkBytes;
    openLimit = OpenFilesPerThread * count;
    threads.reserve(std::size_t(count));
    for (int k = 0; k < count; ++k)
        threads.emplace_back([this] { Work(); });
}

EncodePool::~EncodePool()
{
    {
        std::unique_lock hold(lock);
        stopping = true;
        // This also empties `waiting`, so threads woken with `stopping` set find no job and
        // return.
        Drop(hold, std::move(jobs));
    }
    forThreads.notify_all();
    for (std::thread& thread : threads)
        thread.join();
}

void EncodePool::Begin(WholeFile file, const QString& path, SampleFormat format, int rate)
{
    auto job = std::make_unique<Job>(std::move(file), path, format, rate);
    {
        const std::lock_guard hold(lock);
        waiting.push_back(job.get());
        jobs.push_back(std::move(job));
    }
    forThreads.notify_one();
}

EncodePool::Chunk EncodePool::Room(qint64 bytes)
{
    std::unique_lock hold(lock);
    // With nothing held, a chunk of any size passes; one larger than the budget would otherwise
    // wait for ever.
    forRun.wait(hold, [&] { return bytesHeld == 0 || bytesHeld + bytes <= budget; });
    // Counted before the memory is allocated, so the lock can be let go during the allocation.
    bytesHeld += bytes;
    Chunk chunk;
    chunk.size = bytes;
    chunk.full = bytes > SmallChunkBytes;
    if (chunk.full && !spareChunks.empty()) {
        chunk.samples = std::move(spareChunks.back());
        spareChunks.pop_back();
        return chunk;
    }
    hold.unlock();
    // A large chunk gets the full size whatever was asked, so any later large chunk can reuse it.
    // A small one rounds up: 5 bytes need 3 samples.
    const qint64 samples = chunk.full ? ChunkBytes / 2 : (bytes + 1) / 2;
    chunk.samples = std::make_unique_for_overwrite<std::int16_t[]>(std::size_t(samples));
    return chunk;
}

void EncodePool::Hand(Chunk chunk)
{
    const std::lock_guard hold(lock);
    jobs.back()->chunks.push_back(std::move(chunk));
    jobs.back()->handed.notify_one();
}

void EncodePool::GiveBack(Chunk chunk)
{
    const std::lock_guard hold(lock);
    Release(std::move(chunk));
}

void EncodePool::End()
{
    const std::lock_guard hold(lock);
    jobs.back()->ended = true;
    jobs.back()->handed.notify_one();
}

void EncodePool::Abandon()
{
    std::unique_lock hold(lock);
    std::deque<std::unique_ptr<Job>> newest;
    // Only the newest job leaves the list; older ones keep their places and go on being encoded.
    newest.push_back(std::move(jobs.back()));
    jobs.pop_back();
    Drop(hold, std::move(newest));
}

int EncodePool::Pending() const
{
    const std::lock_guard hold(lock);
    return int(jobs.size());
}

bool EncodePool::Crowded() const
{
    const std::lock_guard hold(lock);
    return int(jobs.size()) >= openLimit;
}

bool EncodePool::OldestDone() const
{
    const std::lock_guard hold(lock);
    return !jobs.empty() && jobs.front()->done;
}

std::expected<WholeFile, Error> EncodePool::TakeOldest()
{
    std::unique_lock hold(lock);
    // Needs at least one pending job, and the oldest must have been ended, or `done` would never
    // come.
    forRun.wait(hold, [&] { return jobs.front()->done; });
    std::unique_ptr<Job> job = std::move(jobs.front());
    jobs.pop_front();
    hold.unlock();
    if (job->failure)
        return std::unexpected(*job->failure);
    return std::move(job->file);
}

void EncodePool::DropAll()
{
    std::unique_lock hold(lock);
    Drop(hold, std::move(jobs));
    jobs.clear();
}

// The jobs no thread has begun go at once; the ones being encoded are
// told to stop, and go when their thread lets go of them. Their files,
// never committed, leave nothing behind.
void EncodePool::Drop(std::unique_lock<std::mutex>& hold, std::deque<std::unique_ptr<Job>> dropped)
{
    for (const auto& job : dropped) {
        job->abandoned = true;
        std::erase(waiting, job.get());
        for (Chunk& chunk : job->chunks)
            Release(std::move(chunk));
        job->chunks.clear();
        job->handed.notify_one();
    }
    // An encoding thread may still be using its job, so the job must outlive that use. The wait
    // lets go of the lock, which the thread needs to set `done`.
    forRun.wait(hold, [&] {
        return std::all_of(dropped.begin(), dropped.end(), [](const auto& job) { return !job->started || job->done; });
    });
    // The jobs are destroyed without the lock, so other threads are not held up; the caller gets
    // it back locked.
    hold.unlock();
    dropped.clear();
    hold.lock();
}

void EncodePool::Release(Chunk chunk)
{
    bytesHeld -= chunk.size;
    // Spares are kept only up to the budget, 16 of them for 16 MiB; the memory of further ones is
    // freed.
    if (chunk.full && qint64(spareChunks.size()) * ChunkBytes < budget)
        spareChunks.push_back(std::move(chunk.samples));
}

void EncodePool::Work()
{
    for (;;) {
        std::unique_lock hold(lock);
        forThreads.wait(hold, [&] { return stopping || !waiting.empty(); });
        if (waiting.empty())
            return;
        Job* job = waiting.front();
        waiting.pop_front();
        // Set under the same lock that takes the job from `waiting`, so `Drop` sees it either as
        // not begun or as one to wait for.
        job->started = true;
        hold.unlock();
        Encode(*job);
    }
}

// A file that fails goes on taking its chunks, so their memory comes back
// to the budget, until the run has handed them all.
void EncodePool::Encode(Job& job)
{
    std::optional<Error> failure;
    std::unique_ptr<SoundEncoder> encoder;
    if (auto opened = OpenEncoder(&encoding, job.file, job.path, job.format, job.rate))
        encoder = std::move(*opened);
    else
        failure = opened.error();
    bool abandoned = false;
    for (;;) {
        std::unique_lock hold(lock);
        job.handed.wait(hold, [&] { return job.abandoned || job.ended || !job.chunks.empty(); });
        if (job.abandoned) {
            abandoned = true;
            break;
        }
        // Reached only when the job has ended and its queue is empty; chunks still queued at `End`
        // are encoded first.
        if (job.chunks.empty())
            break;
        Chunk chunk = std::move(job.chunks.front());
        job.chunks.pop_front();
        hold.unlock();
        if (!failure) {
            // An odd last byte is no whole sample and is left out: 5 bytes give 2 samples.
            const qint64 count = chunk.size / 2;
            // Converts in place, from the bank's byte order to the machine's own.
            qFromBigEndian<std::int16_t>(chunk.samples.get(), count, chunk.samples.get());
            if (auto written = encoder->Write(chunk.samples.get(), count); !written)
                failure = written.error();
        }
        hold.lock();
        Release(std::move(chunk));
        hold.unlock();
        forRun.notify_one();
    }
    if (!abandoned && !failure) {
        if (auto finished = encoder->Finish(); !finished)
            failure = finished.error();
    }
    // The encoder lets go of the file before the run may take it.
    encoder.reset();
    {
        const std::lock_guard hold(lock);
        job.failure = failure;
        // The last use of the job here: once the lock is released, the run may take or destroy it.
        job.done = true;
    }
    forRun.notify_one();
}
