#include "wave_writer.h"

#include "bank/bank_reader.h"
#include "files/file_failure.h"
#include "files/whole_file.h"
#include "wave/wave_header.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace {

// The kernel copies between the page cache and a buffer several times
// slower when the two sit at slightly different offsets within a page, so
// the buffers are page-aligned and placed to match the file offsets.
constexpr qint64 PageSize = 4096;

struct FreeBuffer {
    void operator()(char* bytes) const { std::free(bytes); }
};
using AlignedBuffer = std::unique_ptr<char[], FreeBuffer>;

AlignedBuffer AllocatePages(qint64 size)
{
    const qint64 rounded = (size + PageSize - 1) / PageSize * PageSize;
    return AlignedBuffer(static_cast<char*>(std::aligned_alloc(PageSize, std::size_t(rounded))));
}

// Copies most-significant-first 16-bit samples as least-significant-first,
// eight bytes per step; `length` is even.
void CopySwapped(const char* from, char* to, qint64 length)
{
    constexpr std::uint64_t LowBytes = 0x00FF00FF00FF00FFull;
    qint64 j = 0;
    for (; j + 8 <= length; j += 8) {
        std::uint64_t word;
        std::memcpy(&word, from + j, 8);
        word = ((word & LowBytes) << 8) | ((word >> 8) & LowBytes);
        std::memcpy(to + j, &word, 8);
    }
    for (; j < length; j += 2) {
        to[j] = from[j + 1];
        to[j + 1] = from[j];
    }
}

// One pair of buffers serves every file of the thread: allocated for each
// file, they came back from the system as fresh pages every time, and the
// page faults cost more than the copy for a bank of 1 MB samples.
struct CopyBuffers {
    AlignedBuffer output = AllocatePages(WaveChunkSize);
    AlignedBuffer input = AllocatePages(WaveChunkSize + PageSize);
};

CopyBuffers& Buffers()
{
    thread_local CopyBuffers buffers;
    return buffers;
}

// Streams the header and the record's data into the open file: data read
// from the bank, swapped pair by pair into an output chunk behind the
// header, each full chunk written at once. Only the last read can be odd,
// and its unpaired byte is read but not written.
class WaveCopy {
public:
    WaveCopy(WholeFile& file, const QString& path, BankFile& bank, qint64 consumed)
        : file(file), path(path), bank(bank), remaining(consumed),
          outputSize(std::min<qint64>(WaveChunkSize, WaveHeaderSize + (consumed & ~qint64(1)))),
          output(Buffers().output.get()), input(Buffers().input.get())
    {
    }

    std::expected<void, Error> Run()
    {
        if (!output || !input)
            return std::unexpected(CannotWrite(path, QStringLiteral("there is not enough memory")));
        std::memcpy(output, WaveHeader.data(), WaveHeaderSize);
        filled = WaveHeaderSize;
        while (remaining > 0) {
            if (filled == outputSize) {
                if (auto written = WriteChunk(); !written)
                    return written;
            }
            if (auto read = ReadSwapped(); !read)
                return read;
        }
        return WriteChunk();
    }

private:
    std::expected<void, Error> ReadSwapped()
    {
        const qint64 take = std::min(remaining, outputSize - filled);
        char* target = input + bank.Position() % PageSize;
        if (!bank.Read(target, take))
            return std::unexpected(DamagedSampleData(bank, path));
        const qint64 paired = take & ~qint64(1);
        CopySwapped(target, output + filled, paired);
        filled += paired;
        remaining -= take;
        return {};
    }

    std::expected<void, Error> WriteChunk()
    {
        const qint64 count = std::exchange(filled, 0);
        if (count == 0)
            return {};
        return file.Write(output, count);
    }

    WholeFile& file;
    const QString& path;
    BankFile& bank;
    qint64 remaining;
    const qint64 outputSize;
    char* output;
    char* input;
    qint64 filled = 0;
};

}  // namespace

std::expected<void, Error> WriteWaveFile(const QString& path, BankFile& bank, std::int32_t dataLength, int rate,
                                         WriteRun& run)
{
    const qint64 consumed = std::max<qint64>(dataLength, 0);
    PatchWaveHeader(std::uint32_t(consumed & ~qint64(1)), rate);

    auto file = run.Create(path);
    if (!file)
        return std::unexpected(file.error());
    if (auto copied = WaveCopy(*file, path, bank, consumed).Run(); !copied)
        return copied;
    return file->Commit();
}

std::expected<void, Error> WriteWaveFile(const QString& path, BankFile& bank, std::int32_t dataLength, int rate)
{
    WriteRun run(Durability::EachFile);
    return WriteWaveFile(path, bank, dataLength, rate, run);
}
