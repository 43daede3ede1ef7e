/*
 * Generates the benchmarks' input banks on first use and hands out where they lie. Each public
 * bank function keeps its result in a function-local static, so the first caller pays for the
 * writing and later callers get a reference to the same value, which stays valid until the program
 * ends. A failure is kept in the same way and is not retried. All paths hang off the one temporary
 * folder in `Root`, whose destructor deletes the tree.
 */
#include "bench_files.h"

#include "generated_bank.h"

#include <QDir>
#include <QTemporaryDir>

#include <array>

namespace {

constexpr qint64 Megabyte = 1 << 20;
constexpr int ScanBanks = 300;
constexpr int ScanInstruments = 8000;
constexpr qint64 ScanSampleBytes = 32 * 1024;

const QTemporaryDir& Root()
{
    static const QTemporaryDir root(QDir::tempPath() + QStringLiteral("/veltrane-bench-XXXXXX"));
    return root;
}

std::expected<BankOnDisk, Error> MakeBank(const QString& subfolder, const QString& file,
                                          const QList<GeneratedSample>& samples)
{
    if (!Root().isValid())
        return std::unexpected(Error{QDir::tempPath(), QStringLiteral("no temporary folder can be made here")});
    // An existing folder is no obstacle to `mkpath`, which `MakeScanFolder` relies on: its 300
    // calls all name the subfolder "scan".
    const QString folder = Root().filePath(subfolder);
    QDir().mkpath(folder);
    if (auto written = WriteGeneratedBank(QDir(folder).filePath(file), samples); !written)
        return std::unexpected(written.error());
    qint64 bytes = 0;
    for (const GeneratedSample& sample : samples)
        bytes += sample.dataLength;
    return BankOnDisk{folder, file, bytes};
}

// Names as arranger banks carry them, "Grand Piano 12" and the like, so a
// search meets the mix of hits and misses of a real catalogue.
QByteArray InstrumentName(int number)
{
    static constexpr std::array<const char*, 16> Words = {
        "Grand Piano", "Strings",  "Brass",     "Choir Aah", "Nylon Gtr", "Fretless", "Jazz Organ", "Flute",
        "Kick",        "Warm Pad", "Tenor Sax", "Trumpet",   "Violin",    "Cello",    "Harp",       "Bells",
    };
    // The word cycles fastest and the suffix grows after each full round: number 0 is "Grand Piano
    // 1", 15 is "Bells 1" and 17 is "Strings 2".
    return QByteArray(Words[size_t(number % int(Words.size()))]) + ' '
        + QByteArray::number(number / int(Words.size()) + 1);
}

std::expected<BankOnDisk, Error> MakeScanFolder()
{
    int number = 0;
    std::expected<BankOnDisk, Error> last;
    for (int bank = 0; bank < ScanBanks; ++bank) {
        // 8000 over 300 banks: the first 200 hold 27 instruments, the rest 26.
        const int count = ScanInstruments / ScanBanks + (bank < ScanInstruments % ScanBanks ? 1 : 0);
        QList<GeneratedSample> samples;
        for (int k = 0; k < count; ++k)
            samples.append(GeneratedSample{InstrumentName(number++), k, 44100, ScanSampleBytes});
        // Padded to three digits, from RAM001.pcm to RAM300.pcm, so that name order is also bank
        // order.
        const QString file = QStringLiteral("RAM%1.pcm").arg(bank + 1, 3, 10, QLatin1Char('0'));
        last = MakeBank(QStringLiteral("scan"), file, samples);
        if (!last)
            return last;
    }
    return BankOnDisk{last->folder, QString(), 0};
}

}  // namespace

const std::expected<BankOnDisk, Error>& LargeBank()
{
    static const auto bank =
        MakeBank(QStringLiteral("large"), QStringLiteral("large.pcm"), EvenSamples("Large ", 256, Megabyte));
    return bank;
}

const std::expected<BankOnDisk, Error>& SmallSamplesBank()
{
    static const auto bank =
        MakeBank(QStringLiteral("small"), QStringLiteral("small.pcm"), EvenSamples("Small ", 1365, 2048));
    return bank;
}

const std::expected<BankOnDisk, Error>& PreviewBank()
{
    static const auto bank =
        MakeBank(QStringLiteral("preview"), QStringLiteral("preview.pcm"), EvenSamples("Preview ", 64, Megabyte));
    return bank;
}

const std::expected<BankOnDisk, Error>& ScanFolder()
{
    static const auto folder = MakeScanFolder();
    return folder;
}

// The "out-" prefix keeps output apart from input. The benchmarks pass "large" and "small" here
// too, and without it emptying the output would delete the bank being read.
QString OutputFolderFor(const QString& name)
{
    return Root().filePath(QStringLiteral("out-") + name);
}
