#pragma once

// How soon the files of a run must be safe on the disk.
enum class Durability {
    // Left to the system's own write-back: files rebuilt at will, as the
    // preview cache and the dragged-out files are.
    None,
    // Each file on the disk, under its name, before its commit returns.
    EachFile,
    // Every file on the disk once the run finishes, flushed as its file
    // system allows (FlushMethod) rather than one by one as it is named
    // where a flush at the end can do better: an export.
    Run,
};
