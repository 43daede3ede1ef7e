#pragma once

#include "files/file_system.h"

#include <utility>

// An open descriptor that is closed through its file system when the
// handle goes, so no path out of a function can leak it.
class FileHandle {
public:
    FileHandle() = default;
    FileHandle(FileSystem& files, int descriptor) : files(&files), descriptor(descriptor) {}
    FileHandle(FileHandle&& other) noexcept : files(other.files), descriptor(std::exchange(other.descriptor, -1)) {}
    FileHandle& operator=(FileHandle&& other) noexcept
    {
        if (this != &other) {
            Discard();
            files = other.files;
            descriptor = std::exchange(other.descriptor, -1);
        }
        return *this;
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() { Discard(); }

    bool IsOpen() const { return descriptor >= 0; }
    int Descriptor() const { return descriptor; }

    // Closes now, for the callers to whom a failing close matters: on some
    // file systems it is where a failed write shows.
    SystemResult<> Close()
    {
        if (!IsOpen())
            return {};
        return files->Close(std::exchange(descriptor, -1));
    }

private:
    void Discard()
    {
        if (IsOpen())
            (void)files->Close(std::exchange(descriptor, -1));
    }

    FileSystem* files = nullptr;
    int descriptor = -1;
};
