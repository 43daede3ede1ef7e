#pragma once

#include "files/durability.h"
#include "files/file_handle.h"
#include "files/file_system.h"
#include "files/flush_method.h"

#include <QString>
#include <QStringList>

#include <utility>

class FlushPool;

// A folder a WriteRun writes into, as the run's files see it: opened once
// for the run, with what the run has learnt about it.
struct RunFolder {
    RunFolder(FileSystem& files, Durability durability, QString path, FileHandle handle)
        : files(files), durability(durability), path(std::move(path)), handle(std::move(handle))
    {
    }

    FileSystem& files;
    const Durability durability;
    const QString path;
    FileHandle handle;
    // Cleared once the file system refuses unnamed files (vfat, some
    // network file systems), so the rest go by a temporary name at once.
    bool unnamedFiles = true;
    // Under Durability::Run, the files committed since the last flush, for
    // flushing them and naming the ones a failed flush concerns.
    QStringList committed;
    // Under Durability::Run, how its file system is flushed, and the run's
    // threads that flush named files where each is flushed on its own.
    FlushMethod flushMethod = FlushMethod::WholeFileSystem;
    FlushPool* flushes = nullptr;
};
