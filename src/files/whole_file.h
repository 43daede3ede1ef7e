#pragma once

#include "base/error.h"
#include "files/file_handle.h"
#include "files/file_system.h"
#include "files/run_folder.h"

#include <QByteArray>
#include <QString>

#include <expected>

// One file being written for a WriteRun. Its bytes go to a file with no
// name (or, where the file system cannot make one, a hidden temporary name
// in the same folder); Commit() gives it its name in one step, replacing
// what was there. A file that is never committed leaves nothing behind.
// It lives no longer than its run. Its bytes may be written on another
// thread than the one that began it, one thread at a time; it is created
// and committed on the run's own thread.
class WholeFile {
public:
    WholeFile(WholeFile&& other) noexcept;
    WholeFile& operator=(WholeFile&&) = delete;
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;
    ~WholeFile();

    std::expected<void, Error> Write(const char* bytes, qint64 count);
    // Writes over bytes already written, from `offset`: a header that is
    // complete only once the data behind it is. Later writes still append.
    std::expected<void, Error> WriteAt(qint64 offset, const char* bytes, qint64 count);
    // The bytes appended so far.
    qint64 Size() const { return written; }
    // Names the file once its last byte is written, flushing it first or
    // leaving that to the run as the run's durability asks.
    std::expected<void, Error> Commit();

private:
    friend class WriteRun;

    WholeFile(RunFolder& folder, QString path, QByteArray name, FileHandle file, QByteArray temporaryName,
              bool replacing);

    SystemResult<> GiveName();
    // An unnamed file takes its own name, EEXIST when that is taken...
    SystemResult<> LinkUnderItsName();
    // ...or a temporary one, to move over the taken name.
    SystemResult<> LinkUnderTemporaryName();
    std::unexpected<Error> Failed(SystemError failure);
    void Discard();

    RunFolder* folder;
    QString path;
    QByteArray name;
    FileHandle file;
    // The hidden name the bytes stand under until the commit; empty while
    // the file has none.
    QByteArray temporaryName;
    bool replacing;
    bool done = false;
    qint64 written = 0;
    // Where the bytes begin whose write to the disk has not been started.
    qint64 writeBackFrom = 0;
};
