#include "bank_file.h"

#include <QFileInfo>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr qint64 BufferSize = 256 * 1024;
constexpr size_t PageSize = 4096;
// The first read takes one page and each refill doubles it: a scan needs only
// the header and the directory, often under a kilobyte, and filling the whole
// buffer for it cost more than the rest of the scan.
constexpr qint64 FirstReadSize = 4096;

#ifdef Q_OS_UNIX
// Opening a named pipe for reading would block until a writer comes, so the
// file is opened non-blocking and its type checked on the open descriptor.
std::expected<int, QString> OpenRegularFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::unexpected(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return std::unexpected(QStringLiteral("it is not a regular file"));
    }
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}
#endif

} // namespace

std::expected<BankFile, Error> BankFile::Open(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    auto file = std::make_unique<QFile>(path);
#ifdef Q_OS_UNIX
    auto fd = OpenRegularFile(path);
    if (!fd)
        return std::unexpected(Error{name, QStringLiteral("cannot be opened: ") + fd.error()});
    if (!file->open(*fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(*fd);
        return std::unexpected(Error{name, QStringLiteral("cannot be opened: ") + file->errorString()});
    }
#else
    if (!QFileInfo(path).isFile())
        return std::unexpected(Error{name, QStringLiteral("cannot be opened: it is not a regular file")});
    if (!file->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::unexpected(Error{name, QStringLiteral("cannot be opened: ") + file->errorString()});
#endif
    BankFile bank(std::move(file), name);
    if (!bank.buffer)
        return std::unexpected(Error{name, QStringLiteral("cannot be read: there is not enough memory")});
    return bank;
}

BankFile::BankFile(std::unique_ptr<QFile> file, QString name)
    : file(std::move(file)), name(std::move(name)),
      buffer(static_cast<char*>(std::aligned_alloc(PageSize, BufferSize))), readSize(FirstReadSize)
{
}

void BankFile::AlignedFree::operator()(char* memory) const { std::free(memory); }

BankFile::BankFile(BankFile&&) noexcept = default;
BankFile& BankFile::operator=(BankFile&&) noexcept = default;
BankFile::~BankFile() = default;

bool BankFile::Refill()
{
    if (failed)
        return false;
    const qint64 got = file->read(buffer.get(), readSize);
    readSize = std::min(readSize * 2, BufferSize);
    if (got <= 0) {
        failed = got < 0;
        return false;
    }
    bufferStart = 0;
    bufferEnd = got;
    return true;
}

bool BankFile::Read(char* target, qint64 count)
{
    while (count > 0) {
        if (bufferStart == bufferEnd) {
            // Large reads bypass the buffer once it is drained.
            if (count >= BufferSize && !failed) {
                const qint64 got = file->read(target, count);
                if (got <= 0) {
                    failed = got < 0;
                    return false;
                }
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
    if (failed)
        return QStringLiteral("reading failed at byte %1: %2").arg(position).arg(file->errorString());
    return QStringLiteral("the file ends at byte %1").arg(position);
}
