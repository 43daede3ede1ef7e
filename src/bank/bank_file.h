#pragma once

#include "base/error.h"
#include "files/file_handle.h"
#include "files/file_system.h"

#include <QString>

#include <expected>
#include <memory>

// A bank opened for one forward pass: reads go through a private buffer,
// never seek, and report the position they reached for error messages.
// Every read and look at the file goes through the FileSystem it was
// opened with.
class BankFile {
public:
    // Opens only regular files (or links to them); a pipe or device named
    // like a bank is refused without blocking.
    static std::expected<BankFile, Error> Open(const QString& path, FileSystem& files = SystemFiles());

    BankFile(BankFile&&) noexcept;
    BankFile& operator=(BankFile&&) noexcept;
    ~BankFile();

    // Copies exactly `count` bytes into `target`; false when the file ends
    // or fails first (the bytes read so far are consumed).
    bool Read(char* target, qint64 count);
    // Reads past `count` bytes; false when the file ends first.
    bool Skip(qint64 count);

    qint64 Position() const { return position; }
    // The file's length on disk now, or -1 when it cannot be told; no byte
    // is read for it.
    qint64 Size() const;
    // The file's name without its folder, as banks are shown to the user.
    const QString& Name() const { return name; }
    // Why the last Read or Skip stopped short.
    QString ShortReadReason() const;

private:
    BankFile(FileSystem& files, FileHandle file, QString name);
    bool Refill();
    // One read of up to `count` bytes into `target`: how many came, 0 at
    // the end or after a failure, which is kept for ShortReadReason.
    qint64 ReadOnce(char* target, qint64 count);

    struct AlignedFree {
        void operator()(char* memory) const;
    };

    FileSystem* files;
    FileHandle file;
    QString name;
    // Page-aligned: the kernel copies into an aligned buffer several times faster.
    std::unique_ptr<char[], AlignedFree> buffer;
    qint64 readSize = 0;  // the next refill's size, growing to the whole buffer
    qint64 bufferStart = 0;
    qint64 bufferEnd = 0;
    qint64 position = 0;
    int failure = 0;  // the error number of a failed read
};
