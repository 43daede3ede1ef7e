#include "files/flush_pool.h"

#include "files/file_handle.h"

#include <system_error>
#include <utility>

namespace {

// Enough to keep a network file system's round trips overlapping; more
// would only crowd the machine.
constexpr int Workers = 4;

}  // namespace

FlushPool::FlushPool(FileSystem& files) : files(files) {}

FlushPool::~FlushPool()
{
    {
        const std::lock_guard hold(lock);
        stopping = true;
    }
    queued.notify_all();
    for (std::thread& worker : workers)
        worker.join();
}

void FlushPool::Add(int folder, const QByteArray& name, const QString& path, FileFlush flush)
{
    Task task{folder, name, path, flush};
    {
        const std::lock_guard hold(lock);
        // Started on first use: most runs never need one.
        if (workers.empty())
            StartWorkers();
        if (!workers.empty()) {
            tasks.push_back(std::move(task));
            queued.notify_one();
            return;
        }
    }
    // Without a thread of its own the file is flushed here and now.
    if (const int failure = Run(task)) {
        const std::lock_guard hold(lock);
        failures.append(FlushFailure{task.path, failure});
    }
}

// As many as the system gives, up to Workers; none when it refuses threads.
void FlushPool::StartWorkers()
{
    try {
        for (int k = 0; k < Workers; ++k)
            workers.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
    }
}

QList<FlushFailure> FlushPool::Wait()
{
    std::unique_lock hold(lock);
    idle.wait(hold, [&] { return tasks.empty() && running == 0; });
    return std::exchange(failures, {});
}

void FlushPool::Work()
{
    std::unique_lock hold(lock);
    for (;;) {
        queued.wait(hold, [&] { return stopping || !tasks.empty(); });
        if (tasks.empty())
            return;
        const Task task = std::move(tasks.front());
        tasks.pop_front();
        ++running;
        hold.unlock();
        const int failure = Run(task);
        hold.lock();
        --running;
        if (failure != 0)
            failures.append(FlushFailure{task.path, failure});
        if (tasks.empty() && running == 0)
            idle.notify_all();
    }
}

int FlushPool::Run(const Task& task)
{
    const auto opened = files.OpenExisting(task.folder, task.name);
    if (!opened)
        return opened.error().number;
    FileHandle file(files, *opened);
    const auto flushed =
        task.flush == FileFlush::Data ? files.FlushData(file.Descriptor()) : files.WaitForWriteBack(file.Descriptor());
    if (!flushed)
        return flushed.error().number;
    // A network file system may tell a failed write only when it is closed.
    if (auto closed = file.Close(); !closed)
        return closed.error().number;
    return 0;
}
