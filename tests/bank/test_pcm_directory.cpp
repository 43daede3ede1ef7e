/*
 * Checks that listing a bank takes its size and entries from the header and directory alone, and
 * that damage keeps whatever was read before it. The same bytes go through ReadPcmDirectory, which
 * returns a partial list beside the damage, and OpenBankAtRecords, which gives either the whole
 * directory with the file placed at its first record or just the error. A further test settles
 * when a failure is reworded to say that the bank was removed since the listing.
 */
#include "bank/listed_bank.h"
#include "bank/pcm_directory.h"
#include "bank_builder.h"
#include "faulty_file_system.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

class TestPcmDirectory : public QObject {
    Q_OBJECT

private:
    // One name that stays as it is, one with characters to replace and one with spaces to trim.
    static BankBuilder ThreeSamples()
    {
        BankBuilder builder;
        builder.Add("Piano 1", 1, 44100, BigEndianSamples({1, 2, 3}));
        builder.Add("A/B:C", 255, 22050, BigEndianSamples({4}));
        builder.Add("  Organ  ", 7, 32000, BigEndianSamples({5, 6}));
        return builder;
    }

private slots:
    void read_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Empty when the header could not be read, which a number could not tell from a size of 0.
        QTest::addColumn<QString>("fileSize");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<int>>("sequences");
        QTest::addColumn<QString>("damage");  // part of the reason; empty: none

        const QByteArray whole = ThreeSamples().Bytes();
        const QStringList cleaned{"Piano 1", "A_B_C", "Organ"};
        QTest::newRow("whole bank") << whole << QString::number(whole.size()) << cleaned << QList<int>{1, 255, 7}
                                    << QString();
        // The field counts 8 bytes fewer than the size, so 4294967295 + 8 = 4294967303 is listed,
        // far beyond the bytes really written.
        QTest::newRow("size from the header, not the file")
            << ThreeSamples().SizeField(0xFFFFFFFFu).Bytes() << QStringLiteral("4294967303") << cleaned
            << QList<int>{1, 255, 7} << QString();
        // Listing never reads the sample records, so their damage is unseen.
        QTest::newRow("records cut off") << whole.left(ThreeSamples().RecordStart(0) + 10)
                                         << QString::number(whole.size()) << cleaned << QList<int>{1, 255, 7}
                                         << QString();
        QTest::newRow("directory length 0") << BankBuilder().DirectoryLength(0).SizeField(100).Bytes()
                                            << QStringLiteral("108") << QStringList{} << QList<int>{} << QString();
        // 36 + 48 + 5 = 89 bytes keep the header, two entries and 5 bytes of the third. The two
        // whole entries stay listed, and the size is still the one in the header, not that of the
        // cut file.
        QTest::newRow("ends inside entry 3")
            << whole.left(36 + 2 * 24 + 5) << QString::number(whole.size()) << QStringList{"Piano 1", "A_B_C"}
            << QList<int>{1, 255} << QStringLiteral("directory entry 3 of 3");
        QTest::newRow("ends after the header") << whole.left(36) << QString::number(whole.size()) << QStringList{}
                                               << QList<int>{} << QStringLiteral("directory entry 1 of 3");
        QTest::newRow("ends inside the header")
            << whole.left(35) << QString() << QStringList{} << QList<int>{} << QStringLiteral("header");
        QTest::newRow("zero-length file")
            << QByteArray() << QString() << QStringList{} << QList<int>{} << QStringLiteral("header");
        // 0x8000 is 32768, one past the limit. The header is then refused as a whole, so even the
        // size stays empty.
        QTest::newRow("directory length beyond 32767")
            << ThreeSamples().RawDirectoryLengthField(0x8000).Bytes() << QString() << QStringList{} << QList<int>{}
            << QStringLiteral("directory length");
    }
    void read()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, fileSize);
        QFETCH(QStringList, names);
        QFETCH(QList<int>, sequences);
        QFETCH(QString, damage);
        QTemporaryDir folder;
        QFile file(QDir(folder.path()).filePath("Bank.PCM"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
        // Closing flushes the bytes; the reader opens the file by its name and could otherwise
        // find less.
        file.close();

        const PcmDirectory directory = ReadPcmDirectory(folder.path(), "Bank.PCM");
        QCOMPARE(directory.fileSize, fileSize);
        QStringList readNames;
        QList<int> readSequences;
        for (const DirectoryEntry& entry : directory.entries) {
            readNames.append(entry.name);
            readSequences.append(entry.sequence);
        }
        QCOMPARE(readNames, names);
        QCOMPARE(readSequences, sequences);
        QCOMPARE(directory.damage.has_value(), !damage.isEmpty());
        if (directory.damage) {
            QCOMPARE(directory.damage->where, QStringLiteral("Bank.PCM"));
            QVERIFY2(directory.damage->what.contains(damage), qPrintable(directory.damage->text()));
        }

        // The passes over the records start from the same walk: the whole
        // directory and the bank at its first record, or the same damage.
        const auto opened = OpenBankAtRecords(folder.path(), "Bank.PCM");
        // Opening at the records is all or nothing: a cut third entry leaves two entries in the
        // listing above but only an error here.
        QCOMPARE(opened.has_value(), damage.isEmpty());
        if (opened) {
            QStringList openedNames;
            for (const DirectoryEntry& entry : opened->entries)
                openedNames.append(entry.name);
            QCOMPARE(openedNames, names);
            // For three entries this is 36 + 3 * 24 = 108, the first byte of the first record
            // header.
            QCOMPARE(opened->file.Position(), qint64(BankHeaderSize + names.size() * DirectoryEntrySize));
        } else {
            QCOMPARE(opened.error().text(), directory.damage->text());
        }
    }

    void missingBank()
    {
        QTemporaryDir folder;
        const PcmDirectory directory = ReadPcmDirectory(folder.path(), "gone.pcm");
        QVERIFY(directory.fileSize.isEmpty());
        QVERIFY(directory.entries.isEmpty());
        // A bank that cannot be opened is told the same way as a damaged one, through the damage
        // field, with nothing read.
        QVERIFY(directory.damage);
        QCOMPARE(directory.damage->where, QStringLiteral("gone.pcm"));
    }

    // A bank a listing found is told as gone since when it is no longer
    // there; any other failure, or one of a bank still there, is kept.
    void listedBankFailure_data()
    {
        QTest::addColumn<QString>("bank");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("told");
        QTest::addColumn<int>("lookFails");  // the error number of the look at the name, or 0
        const QString gone = QStringLiteral("cannot be opened: it was removed or renamed since the folder was listed");
        QTest::newRow("gone") << "gone.pcm" << "gone.pcm" << gone << 0;
        QTest::newRow("still there") << "here.pcm" << "here.pcm" << "the reason" << 0;
        // The link itself is still in the folder although its target is not, so the name counts as
        // present.
        QTest::newRow("a link to nothing") << "dangling.pcm" << "dangling.pcm" << "the reason" << 0;
        // The failure names another file than the bank, so it is kept even though gone.pcm is
        // missing.
        QTest::newRow("another file's failure") << "gone.pcm" << "/out/gone.pcm_00_A.wav" << "the reason" << 0;
        // A look that fails with EIO does not prove the name absent, so the first reason stays.
        QTest::newRow("the name cannot be looked at") << "gone.pcm" << "gone.pcm" << "the reason" << EIO;
    }
    void listedBankFailure()
    {
        QFETCH(QString, bank);
        QFETCH(QString, where);
        QFETCH(QString, told);
        QFETCH(int, lookFails);
        FaultyFileSystem files;
        // Makes the look at the name fail with this error number; the other rows see the real
        // folder.
        if (lookFails != 0)
            files.Fail(FileOperation::Status, lookFails);
        QTemporaryDir folder;
        QFile here(folder.filePath("here.pcm"));
        QVERIFY(here.open(QIODevice::WriteOnly));
        QVERIFY(QFile::link(folder.filePath("nothing"), folder.filePath("dangling.pcm")));
        const Error failure = ListedBankFailure(folder.path(), bank, Error{where, QStringLiteral("the reason")}, files);
        // Only the reason may be reworded; the place stays as it was given.
        QCOMPARE(failure.where, where);
        QCOMPARE(failure.what, told);
    }
};

QTEST_GUILESS_MAIN(TestPcmDirectory)
#include "test_pcm_directory.moc"
