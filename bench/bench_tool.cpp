// The generator of the comparison's input, and the preview conversion as a
// command of its own, so bench/compare can time the core against dd, sox
// and tar on the very same bytes (the export it times is veltrane-extract).
//
//   veltrane-bench-tool raw PATH BYTES                  the signal, headerless
//   veltrane-bench-tool bank PATH BYTES SAMPLE_BYTES    the same bytes as a bank
//   veltrane-bench-tool preview PCM_FOLDER BANK CACHE   ExtractPcmPreview

#include "generated_bank.h"
#include "preview/preview_cache.h"
#include "preview/preview_info.h"

#include <QStringList>

#include <cstdio>
#include <optional>

namespace {

constexpr int LargestDirectory = 1365;

int Usage()
{
    std::fputs("usage: veltrane-bench-tool raw PATH BYTES\n"
               "       veltrane-bench-tool bank PATH BYTES SAMPLE_BYTES\n"
               "       veltrane-bench-tool preview PCM_FOLDER BANK CACHE_FOLDER\n",
               stderr);
    return 2;
}

int Fail(const QString& text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    return 1;
}

std::optional<qint64> Count(const QString& text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}

int WriteRaw(const QStringList& arguments)
{
    const auto bytes = Count(arguments[1]);
    if (!bytes)
        return Usage();
    if (auto written = WriteRawSignal(arguments[0], *bytes); !written)
        return Fail(written.error().text());
    return 0;
}

// Whole samples of the chosen size, the last one taking what is left.
int WriteBank(const QStringList& arguments)
{
    const auto bytes = Count(arguments[1]);
    const auto sampleBytes = Count(arguments[2]);
    if (!bytes || !sampleBytes || *sampleBytes == 0)
        return Usage();
    const qint64 count = (*bytes + *sampleBytes - 1) / *sampleBytes;
    if (count > LargestDirectory)
        return Fail(QStringLiteral("a bank holds at most %1 samples").arg(LargestDirectory));
    auto samples = EvenSamples("Signal ", int(count), *sampleBytes);
    if (!samples.isEmpty())
        samples.last().dataLength = *bytes - (count - 1) * *sampleBytes;
    if (auto written = WriteGeneratedBank(arguments[0], samples); !written)
        return Fail(written.error().text());
    return 0;
}

// The bank converted into the cache folder as a click on one of its
// instruments converts it; the folder must exist.
int Preview(const QStringList& arguments)
{
    PreviewInfo info;
    if (auto converted = ExtractPcmPreview(arguments[0], arguments[1], 0, arguments[2], info, nullptr); !converted)
        return Fail(converted.error().text());
    std::printf("%d samples converted\n", info.entriesKnown);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (arguments.isEmpty())
        return Usage();
    const QString command = arguments.takeFirst();
    if (command == QLatin1String("raw") && arguments.size() == 2)
        return WriteRaw(arguments);
    if (command == QLatin1String("bank") && arguments.size() == 3)
        return WriteBank(arguments);
    if (command == QLatin1String("preview") && arguments.size() == 3)
        return Preview(arguments);
    return Usage();
}
