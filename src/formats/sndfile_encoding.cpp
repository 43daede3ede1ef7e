#include "formats/sndfile_encoding.h"

#include "files/file_failure.h"
#include "files/whole_file.h"

#include <sndfile.h>

#include <QHash>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>

namespace {

// libsndfile maps 0..1 onto FLAC's levels 0..8; 5 is FLAC's own default,
// the usual balance of size and speed.
constexpr double FlacLevel5 = 5.0 / 8.0;
// Encoded bytes collect here before they go to the file, so the many small
// writes of an encoder cost few system calls, and the header a format
// completes at its end is mended in memory when the file is short.
constexpr qint64 SinkBufferSize = 1 << 20;

// A failed open tells its reason only through libsndfile's one global
// error, so opening and reading that reason happen one thread at a time.
std::mutex& OpenLock()
{
    static std::mutex lock;
    return lock;
}

int LibraryFormat(SampleFormat format)
{
    switch (format) {
    case SampleFormat::Flac:
        return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    case SampleFormat::Aiff:
        return SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
    case SampleFormat::Wav:
    case SampleFormat::Sfz:
    case SampleFormat::Sf2:
        break;
    }
    return 0;
}

// Where libsndfile writes: a buffer in front of the file's end, and the
// file itself for bytes before the buffer. libsndfile only writes in this
// mode, so reads find nothing.
struct Sink {
    WholeFile* file = nullptr;  // null for a trial that writes nowhere
    std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(SinkBufferSize);
    qint64 bufferStart = 0;  // the file offset of buffer[0]: the bytes before it are in the file
    qint64 buffered = 0;
    qint64 position = 0;
    std::optional<Error> failure;

    qint64 Length() const { return bufferStart + buffered; }

    bool Flush()
    {
        if (buffered > 0 && file && !failure) {
            if (auto written = file->Write(buffer.get(), buffered); !written)
                failure = written.error();
        }
        bufferStart += std::exchange(buffered, 0);
        return !failure;
    }

    // Takes `count` bytes at the position; answers how many it took,
    // fewer only once the file failed.
    qint64 Write(const char* bytes, qint64 count)
    {
        qint64 taken = 0;
        while (taken < count && !failure) {
            qint64 step = 0;
            if (position < bufferStart) {
                // Behind the buffer: bytes the file already holds.
                step = std::min(count - taken, bufferStart - position);
                if (file) {
                    if (auto written = file->WriteAt(position, bytes + taken, step); !written)
                        failure = written.error();
                }
            } else {
                const qint64 offset = position - bufferStart;
                if (offset >= SinkBufferSize) {
                    FillGap(SinkBufferSize);
                    Flush();
                    continue;
                }
                FillGap(offset);
                step = std::min(count - taken, SinkBufferSize - offset);
                std::memcpy(buffer.get() + offset, bytes + taken, std::size_t(step));
                buffered = std::max(buffered, offset + step);
            }
            position += step;
            taken += step;
        }
        return taken;
    }

    // A seek past the end leaves zeros behind, as it does in a file.
    void FillGap(qint64 offset)
    {
        if (offset > buffered) {
            std::memset(buffer.get() + buffered, 0, std::size_t(offset - buffered));
            buffered = offset;
        }
    }
};

Sink& SinkOf(void* data)
{
    return *static_cast<Sink*>(data);
}

sf_count_t SinkLength(void* data)
{
    return SinkOf(data).Length();
}

sf_count_t SinkSeek(sf_count_t offset, int whence, void* data)
{
    Sink& sink = SinkOf(data);
    sf_count_t target = offset;
    if (whence == SEEK_CUR)
        target += sink.position;
    else if (whence == SEEK_END)
        target += sink.Length();
    if (target < 0)
        return -1;
    sink.position = target;
    return target;
}

sf_count_t SinkRead(void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t SinkWrite(const void* bytes, sf_count_t count, void* data)
{
    return SinkOf(data).Write(static_cast<const char*>(bytes), count);
}

sf_count_t SinkTell(void* data)
{
    return SinkOf(data).position;
}

SF_VIRTUAL_IO SinkCalls{SinkLength, SinkSeek, SinkRead, SinkWrite, SinkTell};

struct Opened {
    SNDFILE* handle = nullptr;
    QString refusal;  // libsndfile's reason when it would not open
};

Opened OpenLibrary(Sink& sink, SampleFormat format, int rate)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = LibraryFormat(format);
    const std::lock_guard hold(OpenLock());
    SNDFILE* handle = sf_open_virtual(&SinkCalls, SFM_WRITE, &info, &sink);
    if (!handle)
        return Opened{nullptr, QString::fromUtf8(sf_strerror(nullptr))};
    if (format == SampleFormat::Flac) {
        double level = FlacLevel5;
        if (sf_command(handle, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level) != SF_TRUE) {
            const QString reason = QString::fromUtf8(sf_strerror(handle));
            sf_close(handle);
            return Opened{nullptr, reason};
        }
    }
    return Opened{handle, {}};
}

// What libsndfile refuses is found by trying it once, on a file that
// writes nowhere, so the rule is the library's own whatever its version.
bool TryRate(SampleFormat format, int rate)
{
    Sink sink;
    const Opened opened = OpenLibrary(sink, format, rate);
    if (!opened.handle)
        return false;
    const short silence = 0;
    const bool wrote = sf_writef_short(opened.handle, &silence, 1) == 1;
    return sf_close(opened.handle) == 0 && wrote;
}

// One file being encoded by libsndfile through its Sink.
class SndfileEncoder final : public SoundEncoder {
public:
    SndfileEncoder(std::unique_ptr<Sink> sink, SNDFILE* handle, const QString& path, SampleFormat format)
        : sink(std::move(sink)), handle(handle), path(path), format(format)
    {
    }

    ~SndfileEncoder() override
    {
        if (handle) {
            // The file is dropped unfinished; nothing libsndfile writes now counts.
            sink->file = nullptr;
            sf_close(handle);
        }
    }

    SndfileEncoder(const SndfileEncoder&) = delete;
    SndfileEncoder& operator=(const SndfileEncoder&) = delete;

    std::expected<void, Error> Write(const std::int16_t* samples, qint64 count) override
    {
        if (!handle)
            return std::unexpected(CannotWrite(path, EBADF));
        const sf_count_t written = sf_writef_short(handle, samples, count);
        if (sink->failure)
            return std::unexpected(*sink->failure);
        if (written != count)
            return std::unexpected(Failure(QString::fromUtf8(sf_strerror(handle))));
        samplesWritten += count;
        return {};
    }

    std::expected<void, Error> Finish() override
    {
        if (!handle)
            return std::unexpected(CannotWrite(path, EBADF));
        // libsndfile starts a FLAC stream only with its first sample; an
        // empty sample still gets the stream's header, so the file is a
        // valid FLAC file of no samples.
        if (samplesWritten == 0)
            sf_command(handle, SFC_UPDATE_HEADER_NOW, nullptr, 0);
        const int status = sf_error(handle);
        const int closed = sf_close(std::exchange(handle, nullptr));
        if (sink->failure)
            return std::unexpected(*sink->failure);
        if (status != SF_ERR_NO_ERROR || closed != 0)
            return std::unexpected(
                Failure(QString::fromUtf8(sf_error_number(status != SF_ERR_NO_ERROR ? status : closed))));
        if (!sink->Flush())
            return std::unexpected(*sink->failure);
        return {};
    }

private:
    Error Failure(const QString& libraryText) const
    {
        return CannotWrite(path, QStringLiteral("the %1 encoder failed: %2").arg(FormatName(format), libraryText));
    }

    std::unique_ptr<Sink> sink;
    SNDFILE* handle;
    QString path;
    SampleFormat format;
    qint64 samplesWritten = 0;
};

}  // namespace

bool SndfileEncoding::Holds(SampleFormat format, int rate) const
{
    static std::mutex lock;
    static QHash<std::pair<int, int>, bool> known;
    const std::pair key{int(format), rate};
    {
        const std::lock_guard hold(lock);
        if (const auto found = known.constFind(key); found != known.constEnd())
            return *found;
    }
    const bool holds = TryRate(format, rate);
    const std::lock_guard hold(lock);
    known.insert(key, holds);
    return holds;
}

std::expected<std::unique_ptr<SoundEncoder>, Error> SndfileEncoding::Open(WholeFile& file, const QString& path,
                                                                          SampleFormat format, int rate) const
{
    auto sink = std::make_unique<Sink>();
    sink->file = &file;
    const Opened opened = OpenLibrary(*sink, format, rate);
    if (!opened.handle) {
        if (sink->failure)
            return std::unexpected(*sink->failure);
        return std::unexpected(
            CannotWrite(path, QStringLiteral("the %1 encoder refused it: %2").arg(FormatName(format), opened.refusal)));
    }
    return std::make_unique<SndfileEncoder>(std::move(sink), opened.handle, path, format);
}
