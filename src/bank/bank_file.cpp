/*
 * Hands a bank's bytes out in file order and turns a short read into a message with a byte
 * position. Open gives back a BankFile only once the descriptor proved to be a regular file and
 * the buffer was allocated, so the other methods rely on both. Read and Skip drain the buffer and
 * call Refill only when it is empty; ReadOnce is the one place that fetches bytes, and it
 * remembers a failure for good. The position counts bytes handed out or skipped, not bytes fetched
 * ahead.
 */
#include "bank_file.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Must stay a multiple of PageSize, as aligned_alloc asks of its size; it is also the length from
// which Read goes around the buffer.
constexpr qint64 BufferSize = 256 * 1024;
constexpr size_t PageSize = 4096;
// The first read takes one page and each refill doubles it: a scan needs only
// the header and the directory, often under a kilobyte, and filling the whole
// buffer for it cost more than the rest of the scan.
constexpr qint64 FirstReadSize = 4096;

QString SystemText(int errorNumber)
{
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

}  // namespace

std::expected<BankFile, Error> BankFile::Open(const QString& path, FileSystem& files)
{
    const QString name = QFileInfo(path).fileName();
    const auto opened = files.OpenForReading(QFile::encodeName(path));
    if (!opened)
        return std::unexpected(Error{name, QStringLiteral("cannot be opened: ") + SystemText(opened.error().number)});
    FileHandle file(files, *opened);
    const auto status = files.Status(file.Descriptor());
    if (!status)
        return std::unexpected(Error{name, QStringLiteral("cannot be opened: ") + SystemText(status.error().number)});
    // Checked on the open descriptor rather than on the path, so the file examined is the very one
    // that will be read.
    if (status->kind != NameStatus::Kind::RegularFile)
        return std::unexpected(Error{name, QStringLiteral("cannot be opened: it is not a regular file")});
    BankFile bank(files, std::move(file), name);
    // The constructor cannot report a failed allocation, so the null buffer is caught here, before
    // Refill could read into it.
    if (!bank.buffer)
        return std::unexpected(Error{name, QStringLiteral("cannot be read: there is not enough memory")});
    return bank;
}

BankFile::BankFile(FileSystem& files, FileHandle file, QString name)
    : files(&files), file(std::move(file)), name(std::move(name)),
      buffer(static_cast<char*>(std::aligned_alloc(PageSize, BufferSize))), readSize(FirstReadSize)
{
}

void BankFile::AlignedFree::operator()(char* memory) const
{
    // Memory from aligned_alloc has to go back through free; the default deleter of a char array
    // would call delete[].
    std::free(memory);
}

// A moved-from bank has given up its buffer but keeps its old counters, so it must not be read
// again.
BankFile::BankFile(BankFile&&) noexcept = default;
BankFile& BankFile::operator=(BankFile&&) noexcept = default;
BankFile::~BankFile() = default;

qint64 BankFile::Size() const
{
    const auto status = files->Status(file.Descriptor());
    return status ? status->size : -1;
}

qint64 BankFile::ReadOnce(char* target, qint64 count)
{
    // A failure is final: later calls stop here and leave the first error number for
    // ShortReadReason.
    if (failure != 0)
        return 0;
    const auto got = files->Read(file.Descriptor(), target, count);
    if (!got) {
        failure = got.error().number;
        return 0;
    }
    return *got;
}

bool BankFile::Refill()
{
    // Overwrites the buffer from its start, so callers must have used up every buffered byte
    // first.
    const qint64 got = ReadOnce(buffer.get(), readSize);
    // The sizes run 4096, 8192, 16384 and so on; the seventh refill is the first to ask for all
    // 262144 bytes.
    readSize = std::min(readSize * 2, BufferSize);
    if (got == 0)
        return false;
    bufferStart = 0;
    bufferEnd = got;
    return true;
}

bool BankFile::Read(char* target, qint64 count)
{
    while (count > 0) {
        if (bufferStart == bufferEnd) {
            // Large reads bypass the buffer once it is drained.
            if (count >= BufferSize) {
                // May bring less than asked, so the loop goes on with the rest. With 1000 bytes
                // buffered, a Read of 300000 copies those first and then asks for 299000 directly;
                // once less than BufferSize is missing, the buffer is used again.
                const qint64 got = ReadOnce(target, count);
                if (got == 0)
                    return false;
                target += got;
                count -= got;
                position += got;
                continue;
            }
            if (!Refill())
                return false;
        }
        const qint64 take = std::min(count, bufferEnd - bufferStart);
        std::memcpy(target, buffer.get() + bufferStart, static_cast<size_t>(take));
        bufferStart += take;
        target += take;
        count -= take;
        position += take;
    }
    return true;
}

bool BankFile::Skip(qint64 count)
{
    while (count > 0) {
        // Skipped bytes are really read, which is how a file that ends inside them is noticed.
        if (bufferStart == bufferEnd && !Refill())
            return false;
        const qint64 take = std::min(count, bufferEnd - bufferStart);
        bufferStart += take;
        count -= take;
        position += take;
    }
    return true;
}

QString BankFile::ShortReadReason() const
{
    if (failure != 0)
        return QStringLiteral("reading failed at byte %1: %2").arg(position).arg(SystemText(failure));
    // Reads fail only with the buffer drained, so at the end of the file the position equals the
    // number of bytes the file gave.
    return QStringLiteral("the file ends at byte %1").arg(position);
}
