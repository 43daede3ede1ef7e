#include "bank/pcm_directory.h"
#include "bank/sample_records.h"
#include "bank_builder.h"
#include "encode/encode_pool.h"
#include "encode/encoded_writes.h"
#include "files/whole_file.h"
#include "files/write_run.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

namespace {

constexpr int Threads = 2;

// An encoding far slower than the reading, as a high FLAC compression level
// is on a slow machine, so a pool without bounds would let the run read far
// ahead of it. It writes nothing and counts the bytes each call is done with.
class SlowEncoding final : public SoundEncoding {
public:
    mutable std::atomic<qint64> encodedBytes{0};

    bool Holds(SampleFormat, int) const override { return true; }

    std::expected<std::unique_ptr<SoundEncoder>, Error> Open(WholeFile&, const QString&, SampleFormat,
                                                             int) const override
    {
        return std::make_unique<Encoder>(encodedBytes);
    }

private:
    static constexpr std::chrono::milliseconds Pause{3};

    class Encoder final : public SoundEncoder {
    public:
        explicit Encoder(std::atomic<qint64>& encodedBytes) : encodedBytes(encodedBytes) {}

        std::expected<void, Error> Write(const std::int16_t*, qint64 count) override
        {
            std::this_thread::sleep_for(Pause);
            encodedBytes += 2 * count;
            return {};
        }

        std::expected<void, Error> Finish() override
        {
            std::this_thread::sleep_for(Pause);
            return {};
        }

    private:
        std::atomic<qint64>& encodedBytes;
    };
};

// What a run on a pool of one thread leaves when samples that run past the
// end of their bank fail one after another, as in a damaged bank, and a
// whole sample follows them: an empty text when that sample is written,
// else why not. Two such failures make room for the whole budget of one
// thread.
QString WriteAfterDamagedSamples()
{
    QTemporaryDir folder;
    if (!folder.isValid())
        return QStringLiteral("no temporary folder");
    const QByteArray samples = BigEndianSamples({1, 2, 3});
    BankBuilder().Add("WHOLE", 0, 44100, samples).Write(folder.path(), "RAM1.PCM");
    const SlowEncoding encoding;
    EncodePool pool(encoding, 1);
    WriteRun run(Durability::None);
    EncodedWrites writes(pool, run, SampleFormat::Flac);
    auto damaged = OpenBankAtRecords(folder.path(), "RAM1.PCM");
    if (!damaged)
        return damaged.error().text();
    const SampleRecordHeader pastTheEnd{.recordLength = std::uint32_t(EncodePool::ChunkBytes + 34),
                                        .dataLength = std::int32_t(EncodePool::ChunkBytes),
                                        .rate = 44100};
    for (int k = 0; k < EncodePool::ChunksPerThread; ++k) {
        const QString path = QDir(folder.path()).filePath(QStringLiteral("damaged%1.flac").arg(k));
        if (writes.Write(k, path, damaged->file, pastTheEnd))
            return QStringLiteral("a sample past the end of its bank was written");
    }
    auto whole = OpenBankAtRecords(folder.path(), "RAM1.PCM");
    if (!whole)
        return whole.error().text();
    const SampleRecordHeader record{
        .recordLength = std::uint32_t(samples.size() + 34), .dataLength = std::int32_t(samples.size()), .rate = 44100};
    const QString path = QDir(folder.path()).filePath(QStringLiteral("whole.flac"));
    if (auto written = writes.Write(2, path, whole->file, record); !written)
        return written.error().text();
    if (auto finished = writes.Finish(); !finished)
        return finished.error().text();
    if (writes.Written() != QStringList{path})
        return QStringLiteral("written: ") + writes.Written().join(u", ");
    return {};
}

}  // namespace

// The pool holds its memory and its open files to the figures it was made
// for, however far the reading could run ahead of a slow encoding.
class TestEncodePool : public QObject {
    Q_OBJECT

private slots:
    // The run hands whole chunks of several files as fast as it can; the
    // bytes handed and not yet encoded never pass the budget. A chunk goes
    // back to the budget only after its encoder is done with it, so the
    // bytes the encoder has finished can only lag behind.
    void memoryStaysInItsBudget()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const SlowEncoding encoding;
        EncodePool pool(encoding, Threads);
        WriteRun run(Durability::None);
        constexpr qint64 budget = EncodePool::ChunksPerThread * Threads * EncodePool::ChunkBytes;
        constexpr int files = 4;
        constexpr int chunksPerFile = 8;
        qint64 handed = 0;
        qint64 mostHeld = 0;
        for (int k = 0; k < files; ++k) {
            const QString path = QDir(folder.path()).filePath(QStringLiteral("%1.flac").arg(k));
            auto file = run.Create(path);
            QVERIFY2(file, qPrintable(file ? QString() : file.error().text()));
            pool.Begin(std::move(*file), path, SampleFormat::Flac, 44100);
            for (int c = 0; c < chunksPerFile; ++c) {
                EncodePool::Chunk chunk = pool.Room(EncodePool::ChunkBytes);
                handed += chunk.Size();
                mostHeld = std::max(mostHeld, handed - encoding.encodedBytes);
                pool.Hand(std::move(chunk));
            }
            pool.End();
        }
        for (int k = 0; k < files; ++k)
            QVERIFY(pool.TakeOldest());
        QVERIFY2(mostHeld <= budget,
                 qPrintable(QStringLiteral("%1 bytes held, the budget is %2").arg(mostHeld).arg(budget)));
        QCOMPARE(encoding.encodedBytes.load(), handed);
    }

    // A bank of many small samples, exported as a run exports it: however
    // many files the reading could begin, no more than the limit are open
    // in the pool at once, and every file is still named.
    void openFilesStayWithinTheLimit()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        constexpr int samples = 40;
        BankBuilder builder;
        for (int k = 0; k < samples; ++k)
            builder.Add(QByteArray::number(k), k, 44100, BigEndianSamples({1, 2}));
        builder.Write(folder.path(), "RAM1.PCM");
        auto bank = OpenBankAtRecords(folder.path(), "RAM1.PCM");
        QVERIFY2(bank, qPrintable(bank ? QString() : bank.error().text()));

        const SlowEncoding encoding;
        EncodePool pool(encoding, Threads);
        WriteRun run(Durability::None);
        constexpr int limit = EncodePool::OpenFilesPerThread * Threads;
        int mostOpen = 0;
        {
            EncodedWrites writes(pool, run, SampleFormat::Flac);
            const auto write = [&](EntryIndex index, const SampleRecordHeader& record,
                                   BankFile& file) -> std::expected<void, Error> {
                const QString path = QDir(folder.path()).filePath(QStringLiteral("%1.flac").arg(index));
                auto written = writes.Write(index, path, file, record);
                // A file is only ever begun at the end of a write, so its end sees the most open.
                mostOpen = std::max(mostOpen, pool.Pending());
                return written;
            };
            const auto pass = ForEachSampleRecord(bank->file, bank->header.entryCount, write);
            QVERIFY2(pass, qPrintable(pass ? QString() : pass.error().text()));
            QVERIFY(writes.Finish());
            QCOMPARE(int(writes.Written().size()), samples);
        }
        QVERIFY2(mostOpen <= limit,
                 qPrintable(QStringLiteral("%1 files open, the limit is %2").arg(mostOpen).arg(limit)));
    }
    // The run goes on after samples its bank cuts short. It runs on a thread
    // of its own, so a pool that waits for ever fails the test instead of
    // hanging it; that thread is left behind then.
    void damagedSamplesGiveTheirMemoryBack()
    {
        struct Outcome {
            QString failure;
            std::atomic<bool> finished{false};
        };
        const auto outcome = std::make_shared<Outcome>();
        std::thread([outcome] {
            outcome->failure = WriteAfterDamagedSamples();
            outcome->finished = true;
        }).detach();
        QTRY_VERIFY2_WITH_TIMEOUT(outcome->finished, "the run still waits for room in the budget", 10000);
        QVERIFY2(outcome->failure.isEmpty(), qPrintable(outcome->failure));
    }
};

QTEST_MAIN(TestEncodePool)
#include "test_encode_pool.moc"
