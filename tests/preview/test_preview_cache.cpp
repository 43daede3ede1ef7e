/*
 * Checks how a bank file is turned into preview WAV files, one per instrument, and what is
 * recorded on the way. BankBuilder writes small banks, ExtractPcmPreview converts them into the
 * cache folder, and the tests then look at the files, the PreviewInfo and, when one is passed, the
 * Catalogue. Damage, a requested stop and a missing bank show that the files and statistics from
 * before a failure stay usable. The naming of cache files and the text of sample counts are tested
 * on their own.
 */
#include "bank_builder.h"
#include "faulty_file_system.h"
#include "preview/preview_cache.h"
#include "preview/preview_labels.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

class TestPreviewCache : public QObject {
    Q_OBJECT

private:
    // Both folders last for all tests of the class. Only the cache is cleared between tests, so
    // each test writes its bank under a file name of its own.
    QTemporaryDir banks;
    QTemporaryDir cache;

    static QByteArray Data(int bytes) { return QByteArray(bytes, '\x11'); }

private slots:
    // Qt Test calls this after every test function and row, so a test never finds WAV files of the
    // one before. Hidden files are not listed by this filter and would stay.
    void cleanup()
    {
        for (const QString& name : QDir(cache.path()).entryList(QDir::Files))
            QFile::remove(cache.filePath(name));
    }

    void cacheFileName()
    {
        QCOMPARE(QFileInfo(PreviewCacheFile(cache.path(), 3, 17)).fileName(), QStringLiteral("3_17.wav"));
    }

    // Only names of the exact form bank_entry.wav give a bank; every other name must give none, so
    // that files of other kinds are not taken for cache files.
    void bankOfACacheFile_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("bank");  // -1: no cache file
        QTest::newRow("a cache file") << QByteArray("3_17.wav") << 3;
        QTest::newRow("bank 0") << QByteArray("0_0.wav") << 0;
        QTest::newRow("a dragged file") << QByteArray("RAM1.PCM_07_Strings.wav") << -1;
        QTest::newRow("no entry") << QByteArray("3_.wav") << -1;
        QTest::newRow("another extension") << QByteArray("3_17.wav.part") << -1;
        // 99999999999 does not fit a 32-bit int, so the name must be rejected rather than wrapped
        // to some other bank.
        QTest::newRow("a number too large") << QByteArray("99999999999_1.wav") << -1;
        QTest::newRow("a temporary file") << QByteArray(".veltrane-abcdefghijkl.part") << -1;
    }
    void bankOfACacheFile()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, bank);
        // No bank is turned into -1 so that one column can hold both outcomes.
        QCOMPARE(CacheFileBank(name).value_or(-1), bank);
    }

    // The length is in bytes and a sample takes two, so 2001 bytes are 1000.5 samples; the half is
    // shown, not dropped.
    void sampleCountText_data()
    {
        QTest::addColumn<int>("dataLength");
        QTest::addColumn<QString>("text");
        QTest::newRow("even") << 2000 << "1000";
        QTest::newRow("odd") << 2001 << "1000.5";
        QTest::newRow("one byte") << 1 << "0.5";
        QTest::newRow("empty") << 0 << "0";
        QTest::newRow("negative counts nothing") << -20 << "0";
    }
    void sampleCountText()
    {
        QFETCH(int, dataLength);
        QFETCH(QString, text);
        QCOMPARE(SampleCountText(dataLength), text);
    }

    void writesEveryEntryAndStatistics()
    {
        BankBuilder builder;
        builder.Add("Even", 0, 44100, Data(2000)).Add("Odd", 1, 22050, Data(2001)).Add("Third", 2, 8000, Data(4));
        builder.Write(banks.path(), "stats.pcm");
        PreviewInfo info;
        // The 4 is the bank's index: it becomes the first number of each cache file name and the
        // pcmIndex of the statistics.
        QVERIFY(ExtractPcmPreview(banks.path(), "stats.pcm", 4, cache.path(), info, nullptr));
        QCOMPARE(info.pcmIndex, 4);
        QCOMPARE(info.entriesKnown, 3);
        QCOMPARE(info.entries[0].sampleCount, QStringLiteral("1000"));
        QCOMPARE(info.entries[1].sampleCount, QStringLiteral("1000.5"));
        QCOMPARE(info.entries[1].rate, QStringLiteral("22050"));
        QCOMPARE(QFileInfo(PreviewCacheFile(cache.path(), 4, 0)).size(), 44 + 2000);
        // The WAV header takes 44 bytes. Of the 2001 data bytes only 2000 are written, as half a
        // sample cannot be stored, although the statistics still say 1000.5.
        QCOMPARE(QFileInfo(PreviewCacheFile(cache.path(), 4, 1)).size(), 44 + 2000);
        QCOMPARE(QFileInfo(PreviewCacheFile(cache.path(), 4, 2)).size(), 44 + 4);
    }

    // Extracts the same bank twice, without and with a catalogue, to show that only the second run
    // fills in records.
    void recordsCatalogueOnlyWhenAsked()
    {
        BankBuilder builder;
        builder.Add("Even", 0, 44100, Data(2000)).Add("Odd", 1, 22050, Data(2001)).Add("Up", 2, 8000, Data(2003));
        builder.Write(banks.path(), "cat.pcm");
        Catalogue catalogue;
        // A record of another bank comes first, so bank 1 has records 2 to 4, counted from 1. A
        // mix-up of entry number and record index would show.
        catalogue.Add(0, 0, "Other");
        for (int k = 0; k < 3; ++k)
            catalogue.Add(1, k, "entry");
        PreviewInfo info;
        QVERIFY(ExtractPcmPreview(banks.path(), "cat.pcm", 1, cache.path(), info, nullptr));
        // Rate 0 marks a record not filled yet; after a run without a catalogue all four must
        // still have it.
        for (int index = 1; index <= 4; ++index)
            QCOMPARE(catalogue.Record(index).rate, 0);

        QVERIFY(ExtractPcmPreview(banks.path(), "cat.pcm", 1, cache.path(), info, &catalogue));
        // Record 1 belongs to bank 0 and must stay unfilled when bank 1 is extracted.
        QCOMPARE(catalogue.Record(1).rate, 0);
        QCOMPARE(catalogue.Record(2).sampleCount, 1000);
        QCOMPARE(catalogue.Record(2).rate, 44100);
        QCOMPARE(catalogue.Record(3).sampleCount, 1000);  // 1000.5, half to even
        QCOMPARE(catalogue.Record(4).sampleCount, 1002);  // 1001.5, half to even
        QCOMPARE(catalogue.Record(4).rate, 8000);
    }

    // The bank's only record comes after 4500 others, so the search for it must not end at a fixed
    // number of records.
    void findsBankBeyondIndex4000()
    {
        BankBuilder builder;
        builder.Add("Late", 0, 32000, Data(10));
        builder.Write(banks.path(), "late.pcm");
        Catalogue catalogue;
        // Entry numbers start again after 1364, so entry 0 occurs several times in bank 0; the
        // record must be found by its bank too.
        for (int k = 0; k < 4500; ++k)
            catalogue.Add(0, k % 1365, "early");
        catalogue.Add(9, 0, "Late");
        PreviewInfo info;
        QVERIFY(ExtractPcmPreview(banks.path(), "late.pcm", 9, cache.path(), info, &catalogue));
        QCOMPARE(catalogue.Record(4501).rate, 32000);
        // 10 bytes of data are 5 samples.
        QCOMPARE(catalogue.Record(4501).sampleCount, 5);
    }

    void damagedBankKeepsEarlierFiles()
    {
        BankBuilder builder;
        builder.Add("One", 0, 44100, Data(100)).Add("Two", 1, 44100, Data(100)).Add("Three", 2, 44100, Data(100));
        // The last argument cuts the file 50 bytes into the second instrument's 100 bytes, so the
        // first is whole and the third is missing altogether.
        builder.Write(banks.path(), "cut.pcm", builder.DataStart(1) + 50);
        PreviewInfo info;
        const auto result = ExtractPcmPreview(banks.path(), "cut.pcm", 0, cache.path(), info, nullptr);
        QVERIFY(!result);
        // The instrument is named as the user knows it, never by its cache file.
        QCOMPARE(result.error().text(),
                 QStringLiteral("cut.pcm: \"Two\" (instrument 2) cannot be prepared: the bank is damaged: the file "
                                "ends at byte %1, inside its sample data")
                     .arg(builder.DataStart(1) + 50));
        QVERIFY(QFileInfo::exists(PreviewCacheFile(cache.path(), 0, 0)));
        QVERIFY(!QFileInfo::exists(PreviewCacheFile(cache.path(), 0, 1)));
        QVERIFY(!QFileInfo::exists(PreviewCacheFile(cache.path(), 0, 2)));
        // Hidden files are counted as well, so a temporary file left by the failed instrument
        // would show.
        QCOMPARE(QDir(cache.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
        // Only the entries the extraction reached are this bank's statistics.
        QCOMPARE(info.pcmIndex, 0);
        // The first entry was completed, so it alone is described: not entry 1 of this bank, nor
        // entry 0 of another.
        QCOMPARE(info.entriesKnown, 1);
        QVERIFY(info.Describes(0, 0));
        QVERIFY(!info.Describes(0, 1));
        QVERIFY(!info.Describes(1, 0));
    }

    // A stop asked for while a sample is written takes effect before the
    // next one: the files written stay whole, and the statistics tell only
    // of them.
    void stopsBeforeTheNextSample()
    {
        BankBuilder builder;
        builder.Add("One", 0, 44100, Data(100)).Add("Two", 1, 44100, Data(100)).Add("Three", 2, 44100, Data(100));
        builder.Write(banks.path(), "stop.pcm");
        FaultyFileSystem files;
        std::atomic<bool> stop = false;
        // The hook runs just before the first write and sets the flag while the first sample is in
        // progress. That file must still be finished, and the flag noticed before "Two" begins.
        files.Before(FileOperation::Write, 1, [&stop] { stop = true; });
        PreviewInfo info;
        const auto result = ExtractPcmPreview(banks.path(), "stop.pcm", 0, cache.path(), info, nullptr, files, &stop);
        QVERIFY(!result);
        // The error names the instrument that was not started, not the one just written.
        QVERIFY2(result.error().text().contains(QStringLiteral("\"Two\" (instrument 2)")),
                 qPrintable(result.error().text()));
        QCOMPARE(QDir(cache.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"0_0.wav"});
        QCOMPARE(QFileInfo(PreviewCacheFile(cache.path(), 0, 0)).size(), 44 + 100);
        QCOMPARE(info.entriesKnown, 1);
    }

    void missingBankFails()
    {
        PreviewInfo info;
        QVERIFY(!ExtractPcmPreview(banks.path(), "absent.pcm", 0, cache.path(), info, nullptr));
        // -1 means the statistics describe no bank.
        QCOMPARE(info.pcmIndex, -1);
    }
};

QTEST_GUILESS_MAIN(TestPreviewCache)
#include "test_preview_cache.moc"
