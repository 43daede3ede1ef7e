#pragma once

#include <QtGlobal>

// How the files an export wrote on one file system are put on its disk.
enum class FlushMethod {
    // One flush of the whole file system: it waits for every program's
    // unwritten data there too, but reaches all of it on any local one.
    WholeFileSystem,
    // The run's own files written and waited for, then one flush of their
    // folder, which commits the file system's one journal (their sizes and
    // names with it, in order) and the disk's cache.
    OwnFilesThenFolder,
    // Each file flushed on its own: a file system served from elsewhere
    // (over the network or from a FUSE process), which a flush of the whole
    // file system never reaches.
    EachFile,
};

// The method for a file system of type `type` (f_type of statfs); an
// unknown type gets WholeFileSystem, which is right on every local one.
FlushMethod FlushMethodFor(qint64 type);
