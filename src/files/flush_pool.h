#pragma once

#include "files/file_system.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// What is waited for of a file handed to a FlushPool.
enum class FileFlush {
    // Its bytes and size flushed (fdatasync): a file system served from
    // elsewhere, where only this reaches the server.
    Data,
    // Its bytes written and waited for, nothing else (sync_file_range): the
    // folder's flush afterwards commits the rest.
    WriteBack,
};

// A file a flush failed on: its path as the user gave it, and why.
struct FlushFailure {
    QString path;
    int errorNumber = 0;
};

// A few threads of a write run that open its named files again and flush
// them side by side, so a file system that answers each flush over the
// network keeps several in flight and the run's own thread goes on
// writing meanwhile. The folders' descriptors must stay open until Wait
// has returned or the pool is gone.
class FlushPool {
public:
    explicit FlushPool(FileSystem& files);
    ~FlushPool();
    FlushPool(const FlushPool&) = delete;
    FlushPool& operator=(const FlushPool&) = delete;

    // Queues the file `name` of the open folder `folder`, told as `path`.
    void Add(int folder, const QByteArray& name, const QString& path, FileFlush flush);
    // Waits until every file queued so far is done: the failures among them.
    QList<FlushFailure> Wait();

private:
    struct Task {
        int folder = -1;
        QByteArray name;
        QString path;
        FileFlush flush = FileFlush::Data;
    };

    void StartWorkers();
    void Work();
    // The error number of the file's flush, 0 when it succeeded.
    int Run(const Task& task);

    FileSystem& files;
    std::mutex lock;
    std::condition_variable queued;  // a task came, or the pool is stopping
    std::condition_variable idle;    // every task queued is done
    std::deque<Task> tasks;
    int running = 0;
    bool stopping = false;
    QList<FlushFailure> failures;
    std::vector<std::thread> workers;
};
