/*
 * Tests the low-level reading of a bank: its header, then the directory entries, then each
 * sample's record header and data, in that order, since reads go forward from one position in the
 * open file. Banks come from a builder that can give them odd or damaged fields, are written to a
 * temporary folder and opened from there. The entry count is derived from the directory length,
 * names are cleaned from 16 raw bytes, and a failure has to say which part of the bank it struck.
 */
#include "bank/bank_reader.h"
#include "bank/entry_name.h"
#include "bank_builder.h"

#include <QTemporaryDir>
#include <QTest>

class TestBankReader : public QObject {
    Q_OBJECT

private:
    // One folder serves the whole run, so files written by one test are still there in the next;
    // missing.pcm must not be written by any of them.
    QTemporaryDir folder;

    // Ends the run with qFatal when the bank cannot be opened, because QVERIFY returns without a
    // value and so cannot be used in a function that returns a file.
    BankFile Open(const QString& path)
    {
        auto file = BankFile::Open(path);
        if (!file)
            qFatal("cannot open %s", qPrintable(path));
        return std::move(*file);
    }

private slots:
    // The count is the length divided by the 24 bytes of an entry, rounded to the nearest, with
    // halves going to the even number: 36 / 24 = 1.5 gives 2, 60 / 24 = 2.5 also gives 2, and 84 /
    // 24 = 3.5 gives 4.
    void entryCount_data()
    {
        QTest::addColumn<int>("directoryLength");
        QTest::addColumn<int>("entries");
        QTest::newRow("empty") << 0 << 0;
        QTest::newRow("half below rounds down") << 11 << 0;
        QTest::newRow("half of one goes to even 0") << 12 << 0;
        QTest::newRow("above half") << 13 << 1;
        QTest::newRow("one") << 24 << 1;
        QTest::newRow("36 gives 2") << 36 << 2;
        QTest::newRow("60 gives 2") << 60 << 2;
        QTest::newRow("84 gives 4") << 84 << 4;
        QTest::newRow("normal") << 240 << 10;
        // The largest length a signed 16-bit field can hold: 32767 / 24 is about 1365.3, which
        // rounds down to 1365.
        QTest::newRow("largest") << 32767 << 1365;
    }
    void entryCount()
    {
        QFETCH(int, directoryLength);
        QFETCH(int, entries);
        QCOMPARE(EntryCountForDirectoryLength(directoryLength), entries);
        // The records of a bank with a rounded length still line up.
        BankBuilder builder;
        for (int k = 0; k < entries; ++k)
            builder.Add("S" + QByteArray::number(k), k, 22050, BigEndianSamples({short(k)}));
        builder.DirectoryLength(directoryLength);
        BankFile file = Open(builder.Write(folder.path(), "count.pcm"));
        const auto header = ReadBankHeader(file);
        QVERIFY(header);
        QCOMPARE(header->directoryLength, directoryLength);
        QCOMPARE(header->entryCount, entries);
        // The directory has to be skipped by the count and not by the length: with a length of 36,
        // two entries fill 48 bytes.
        QVERIFY(SkipDirectory(file, entries));
        for (int k = 0; k < entries; ++k) {
            const auto record = ReadSampleRecordHeader(file, k, entries);
            QVERIFY(record);
            QCOMPARE(record->dataLength, 2);
            QCOMPARE(record->rate, 22050);
            QVERIFY(SkipSampleData(file, *record));
        }
    }

    void cleanName_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::newRow("sixteen spaces") << QByteArray(16, ' ') << QString();
        QTest::newRow("replaced characters") << QByteArray("A/B:C\"D") << QStringLiteral("A_B_C_D");
        QTest::newRow("control byte closes up") << QByteArray("Pia\x01no\x1f 1", 9) << QStringLiteral("Piano 1");
        // The explicit length of 8 keeps the bytes after the NUL, which the plain constructor
        // would take as the end of the string.
        QTest::newRow("nul in the middle") << QByteArray("Str\0ings", 8) << QStringLiteral("Strings");
        QTest::newRow("outer spaces trimmed, inner kept")
            << QByteArray("  Grand  Piano  ") << QStringLiteral("Grand  Piano");
        QTest::newRow("tabs are control bytes") << QByteArray("\tBass\t") << QStringLiteral("Bass");
        QTest::newRow("file-system characters survive") << QByteArray("a\\b*c?<>|") << QStringLiteral("a\\b*c?<>|");
        QTest::newRow("high bytes by Windows-1252")
            << QByteArray("\x80\x99\xE9\xFF") << QStringLiteral("\u20AC\u2122\u00E9\u00FF");
        QTest::newRow("unassigned bytes as Latin-1")
            << QByteArray("\x81\x8D\x8F\x90\x9D") << QStringLiteral("\u0081\u008D\u008F\u0090\u009D");
        QTest::newRow("delete is kept") << QByteArray("x\x7Fy") << QStringLiteral("x\u007Fy");
    }
    void cleanName()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        // Brings the field to exactly 16 bytes, filled with spaces on the right, so the shorter
        // rows also test that padding is trimmed.
        QByteArray field = bytes.leftJustified(16, ' ', true);
        QCOMPARE(CleanEntryName(field), name);
    }

    void readsEntriesAndRecords()
    {
        BankBuilder builder;
        builder.Add("Piano 1", 7, 44100, BigEndianSamples({0x1234, -2}))
            .Add("Strings", 255, 22050, BigEndianSamples({1}))
            .SizeField(0xFFFFFFFFu);
        BankFile file = Open(builder.Write(folder.path(), "two.pcm"));
        const auto header = ReadBankHeader(file);
        QVERIFY(header);
        // The size field leaves out 8 bytes, so its largest value gives 4294967295 + 8 =
        // 4294967303, which no longer fits 32 bits.
        QCOMPARE(header->fileSize, std::uint64_t(0xFFFFFFFFu) + 8);
        QCOMPARE(header->entryCount, 2);
        const auto first = ReadDirectoryEntry(file);
        const auto second = ReadDirectoryEntry(file);
        QVERIFY(first && second);
        QCOMPARE(first->name, QStringLiteral("Piano 1"));
        QCOMPARE(first->sequence, 7);
        QCOMPARE(second->sequence, 255);
        auto record = ReadSampleRecordHeader(file);
        QVERIFY(record);
        // The record length counts 34 bytes beyond the sample data: 38 - 34 = 4 bytes, two 16-bit
        // samples.
        QCOMPARE(record->recordLength, 38u);
        QCOMPARE(record->dataLength, 4);
        QCOMPARE(record->rate, 44100);
        char data[4];
        // Reading exactly the data length leaves the file at the next record header, as
        // SkipSampleData would.
        QVERIFY(file.Read(data, 4));
        QCOMPARE(QByteArray(data, 4), BigEndianSamples({0x1234, -2}));
        record = ReadSampleRecordHeader(file);
        QVERIFY(record);
        QCOMPARE(record->rate, 22050);
    }

    void shortRecordConsumesNoData()
    {
        BankBuilder builder;
        // A record length of 10 gives a data length of 10 - 34 = -24. Skipping it has to succeed
        // and move nothing, or the next header would be read from the wrong place.
        builder.Add("Short", 0, 8000, {}).RecordLength(0, 10).Add("Next", 1, 11025, BigEndianSamples({5}));
        BankFile file = Open(builder.Write(folder.path(), "short.pcm"));
        QVERIFY(ReadBankHeader(file));
        QVERIFY(SkipDirectory(file, 2));
        const auto first = ReadSampleRecordHeader(file);
        QVERIFY(first);
        QCOMPARE(first->dataLength, -24);
        QVERIFY(SkipSampleData(file, *first));
        const auto second = ReadSampleRecordHeader(file);
        QVERIFY(second);
        QCOMPARE(second->rate, 11025);
        QCOMPARE(second->dataLength, 2);
    }

    void damage_data()
    {
        QTest::addColumn<int>("cut");              // bytes kept; -1 keeps all
        QTest::addColumn<int>("rawDirectory");     // -1 keeps the normal field
        QTest::addColumn<qint64>("recordLength");  // -1 keeps the normal length
        QTest::addColumn<QString>("region");
        // Used only for its offsets; it needs the same entries as the bank in damage(), or the
        // cuts would fall elsewhere.
        BankBuilder shape;
        shape.Add("One", 0, 44100, BigEndianSamples({1, 2})).Add("Two", 1, 44100, BigEndianSamples({3}));
        QTest::newRow("empty file") << 0 << -1 << qint64(-1) << "header";
        QTest::newRow("inside the header") << 35 << -1 << qint64(-1) << "header";
        // Entry 2 takes bytes 24 to 47 of the directory, so keeping 47 bytes leaves it one byte
        // short.
        QTest::newRow("inside the directory")
            << int(shape.DirectoryStart() + 47) << -1 << qint64(-1) << "directory entry 2 of 2";
        QTest::newRow("inside a record header")
            << int(shape.RecordStart(1) + 41) << -1 << qint64(-1) << "header of sample 2 of 2";
        QTest::newRow("inside sample data")
            << int(shape.DataStart(1) + 1) << -1 << qint64(-1) << "data of sample 2 of 2";
        QTest::newRow("directory length high bit") << -1 << 0x8000 << qint64(-1) << "directory length";
        QTest::newRow("record length 2^31-2")
            << -1 << -1 << qint64(2147483646) << "more than the 2147483645 bytes a sample record can have";
        QTest::newRow("record length 2^32-1")
            << -1 << -1 << qint64(4294967295) << "more than the 2147483645 bytes a sample record can have";
    }
    void damage()
    {
        QFETCH(int, cut);
        QFETCH(int, rawDirectory);
        QFETCH(qint64, recordLength);
        QFETCH(QString, region);
        BankBuilder builder;
        builder.Add("One", 0, 44100, BigEndianSamples({1, 2})).Add("Two", 1, 44100, BigEndianSamples({3}));
        if (rawDirectory >= 0)
            builder.RawDirectoryLengthField(std::uint16_t(rawDirectory));
        if (recordLength >= 0)
            builder.RecordLength(1, std::uint32_t(recordLength));
        BankFile file = Open(builder.Write(folder.path(), "damaged.pcm", cut));
        QString failure;
        auto header = ReadBankHeader(file);
        if (!header) {
            failure = header.error().text();
        } else {
            // The walk stops at the first failure: the message has to tell the earliest damage,
            // and later reads would start from a wrong position.
            for (int k = 0; k < header->entryCount && failure.isEmpty(); ++k)
                if (auto entry = ReadDirectoryEntry(file, k, header->entryCount); !entry)
                    failure = entry.error().text();
            for (int k = 0; k < header->entryCount && failure.isEmpty(); ++k) {
                auto record = ReadSampleRecordHeader(file, k, header->entryCount);
                if (!record)
                    failure = record.error().text();
                else if (auto data = SkipSampleData(file, *record, k, header->entryCount); !data)
                    failure = data.error().text();
            }
        }
        QVERIFY2(failure.startsWith(QStringLiteral("damaged.pcm: the bank is damaged")), qPrintable(failure));
        QVERIFY2(failure.contains(region), qPrintable(failure));
        // A cut of 0 counts too, so an empty file has to be said to end at byte 0.
        if (cut >= 0)
            QVERIFY2(failure.contains(QStringLiteral("ends at byte %1").arg(cut)), qPrintable(failure));
    }

    void refusesWhatIsNotAFile()
    {
        QVERIFY(QDir(folder.path()).mkdir("folder.pcm"));
        const auto opened = BankFile::Open(folder.filePath("folder.pcm"));
        QVERIFY(!opened);
        QVERIFY(opened.error().text().contains(QStringLiteral("not a regular file")));
        QVERIFY(!BankFile::Open(folder.filePath("missing.pcm")));
    }
};

QTEST_GUILESS_MAIN(TestBankReader)
#include "test_bank_reader.moc"
