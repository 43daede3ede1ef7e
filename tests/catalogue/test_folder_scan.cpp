/*
 * Writes small banks into a temporary folder, scans it and compares what the scan reports: files,
 * catalogue, damage, missing sample data, instruments left out and the message. A bank's number is
 * its place in the sorted file list, so a bank that yields nothing still counts. Functions ending
 * in _data fill a table of cases, and the function of the same name without that ending runs once
 * for each row, in a fresh folder. The fault tests pass in a file system that fails on demand.
 */
#include "bank_builder.h"
#include "catalogue/folder_scan.h"
#include "faulty_file_system.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

// Qt's meta-type system has to know the type before faults_data() can make a column of it and
// QFETCH can read it back.
Q_DECLARE_METATYPE(FileOperation)

class TestFolderScan : public QObject {
    Q_OBJECT

private:
    // Entries follow the order of the names, so a name's position is its entry number in the
    // expected slots. Each entry carries a single sample.
    static QByteArray Bank(const QByteArrayList& names)
    {
        BankBuilder builder;
        for (int k = 0; k < names.size(); ++k)
            builder.Add(names[k], k, 22050, BigEndianSamples({short(k)}));
        return builder.Bytes();
    }

    // The name is the prefix and the entry number: BankOf(1365, "B0E") ends with B0E1364, so a
    // slot's name alone tells where it came from.
    static QByteArray BankOf(int entries, const QByteArray& prefix)
    {
        BankBuilder builder;
        for (int k = 0; k < entries; ++k)
            builder.Add(prefix + QByteArray::number(k));
        return builder.Bytes();
    }

    // The file is closed, and so flushed, on leaving this function, which puts the bytes in place
    // before the scan starts. A failed check returns from this helper only; its caller runs on
    // with the test already marked as failed.
    static void WriteFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    // Each instrument as "bank:entry:name", in catalogue order.
    static QStringList Slots(const Catalogue& catalogue)
    {
        QStringList lines;
        for (int index = 1; index <= catalogue.Count(); ++index) {
            const InstrumentRecord& record = catalogue.Record(index);
            lines.append(
                QStringLiteral("%1:%2:%3").arg(record.pcmIndex).arg(record.entryIndex).arg(catalogue.Name(index)));
        }
        return lines;
    }

private slots:
    void scan_data()
    {
        // scan() fetches the columns by name and type, so both must match there. fileNames and
        // contents go in pairs, and lastBankSize is a byte count as text.
        QTest::addColumn<QStringList>("fileNames");
        QTest::addColumn<QByteArrayList>("contents");
        QTest::addColumn<QStringList>("pcmFiles");
        QTest::addColumn<QStringList>("catalogue");
        QTest::addColumn<QStringList>("damaged");
        QTest::addColumn<QString>("lastBankSize");
        QTest::addColumn<QString>("message");

        const QByteArray two = Bank({"Piano 1", "Piano 2"});
        const QByteArray one = Bank({"Organ"});
        const QByteArray size2 = QByteArray::number(two.size());
        const QByteArray size1 = QByteArray::number(one.size());
        QTest::newRow("empty folder") << QStringList{} << QByteArrayList{} << QStringList{} << QStringList{}
                                      << QStringList{} << QString() << QStringLiteral("0 PCM files");
        // Plain text order would put ram10 before RAM2. The numbers must count as 1, 2, 10
        // whatever the letter case, and that order sets the bank numbers: Organ is written first
        // but ends up in bank 2.
        QTest::newRow("letter case and natural order give bank order")
            << QStringList{"ram10.pcm", "RAM2.PCM", "Ram1.Pcm"} << QByteArrayList{one, two, Bank({"Bass"})}
            << QStringList{"Ram1.Pcm", "RAM2.PCM", "ram10.pcm"}
            << QStringList{"0:0:Bass", "1:0:Piano 1", "1:1:Piano 2", "2:0:Organ"} << QStringList{} << QString(size1)
            << QStringLiteral("3 PCM files");
        // b.pcm has no header to read, yet it takes bank number 1, so Organ stays in bank 2.
        // Without its line, bank numbers would no longer match positions in pcmFiles.
        QTest::newRow("zero-length bank keeps its line")
            << QStringList{"a.pcm", "b.pcm", "c.pcm"} << QByteArrayList{two, QByteArray(), one}
            << QStringList{"a.pcm", "b.pcm", "c.pcm"} << QStringList{"0:0:Piano 1", "0:1:Piano 2", "2:0:Organ"}
            << QStringList{"b.pcm"} << QString(size1) << QStringLiteral("3 PCM files");
        // The cut leaves the 36-byte header, two directory entries of 24 bytes and 3 bytes of the
        // third, 87 in all. Lead and Pad are whole and keep their slots; only Choir is lost.
        QTest::newRow("damaged bank between good ones keeps what was read")
            << QStringList{"a.pcm", "b.pcm", "c.pcm"}
            << QByteArrayList{one, Bank({"Lead", "Pad", "Choir"}).left(36 + 24 + 24 + 3), two}
            << QStringList{"a.pcm", "b.pcm", "c.pcm"}
            << QStringList{"0:0:Organ", "1:0:Lead", "1:1:Pad", "2:0:Piano 1", "2:1:Piano 2"} << QStringList{"b.pcm"}
            << QString(size2) << QStringLiteral("3 PCM files");
        // Twenty bytes are fewer than the header needs, so z.pcm yields no size to replace the one
        // from a.pcm.
        QTest::newRow("unreadable last bank leaves the size of the one before")
            << QStringList{"a.pcm", "z.pcm"} << QByteArrayList{two, QByteArray(20, '\0')}
            << QStringList{"a.pcm", "z.pcm"} << QStringList{"0:0:Piano 1", "0:1:Piano 2"} << QStringList{"z.pcm"}
            << QString(size2) << QStringLiteral("2 PCM files");
        // The entry is in the file, but the header gives its directory no length. That makes an
        // empty bank, not a damaged one.
        QTest::newRow("directory length 0: a line but no slot")
            << QStringList{"a.pcm", "b.pcm"}
            << QByteArrayList{BankBuilder().Add("Hidden").DirectoryLength(0).Bytes(), one}
            << QStringList{"a.pcm", "b.pcm"} << QStringList{"1:0:Organ"} << QStringList{} << QString(size1)
            << QStringLiteral("2 PCM files");
        QTest::newRow("same names in two banks")
            << QStringList{"a.pcm", "b.pcm"} << QByteArrayList{two, two} << QStringList{"a.pcm", "b.pcm"}
            << QStringList{"0:0:Piano 1", "0:1:Piano 2", "1:0:Piano 1", "1:1:Piano 2"} << QStringList{}
            << QString(size2) << QStringLiteral("2 PCM files");
    }
    void scan()
    {
        QFETCH(QStringList, fileNames);
        QFETCH(QByteArrayList, contents);
        QFETCH(QStringList, pcmFiles);
        QFETCH(QStringList, catalogue);
        QFETCH(QStringList, damaged);
        QFETCH(QString, lastBankSize);
        QFETCH(QString, message);
        QTemporaryDir folder;
        for (int k = 0; k < fileNames.size(); ++k)
            WriteFile(QDir(folder.path()).filePath(fileNames[k]), contents[k]);

        const FolderScan scan = ScanPcmFolder(folder.path());
        QCOMPARE(scan.pcmFiles, pcmFiles);
        QCOMPARE(Slots(scan.catalogue), catalogue);
        QStringList damagedBanks;
        // The place must be the bare file name. The wording of the error is left open here, as
        // long as there is some.
        for (const Error& error : scan.damaged) {
            QVERIFY(!error.what.isEmpty());
            damagedBanks.append(error.where);
        }
        QCOMPARE(damagedBanks, damaged);
        QCOMPARE(scan.lastBankSize, lastBankSize);
        QCOMPARE(scan.message, message);
        QCOMPARE(scan.leftOut, 0);
    }

    // The scan compares the file's length with the length its header gives;
    // a bank cut short keeps all its instruments, as its directory is whole.
    void cutShortBanks_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("catalogue");
        QTest::addColumn<QStringList>("damaged");
        QTest::addColumn<QString>("cutShort");  // the whole text of its error; empty: not cut short

        // The builder is kept beside its bytes because the rows ask it where each part of the file
        // begins.
        BankBuilder bank;
        bank.Add("Lead", 0, 22050, BigEndianSamples({1, 2, 3})).Add("Pad", 1, 22050, BigEndianSamples({4, 5}));
        const QByteArray whole = bank.Bytes();
        const QStringList both{"0:0:Lead", "0:1:Pad"};
        QTest::newRow("whole") << whole << both << QStringList{} << QString();
        // The file ends one byte into Pad's data. Both %1 marks take the first arg(), so the
        // file's real length appears twice, and %2 takes the length from the header.
        QTest::newRow("cut inside the second sample's data")
            << whole.left(bank.DataStart(1) + 1) << both << QStringList{}
            << QStringLiteral("RAM2.PCM: the file is %1 bytes long but its header says %2; the samples past byte %1 "
                              "cannot be read")
                   .arg(bank.DataStart(1) + 1)
                   .arg(whole.size());
        // The shortest file that counts as cut short: the directory is just complete and no sample
        // data follows it.
        QTest::newRow("cut right after the directory")
            << whole.left(bank.RecordStart(0)) << both << QStringList{}
            << QStringLiteral("RAM2.PCM: the file is %1 bytes long but its header says %2; the samples past byte %1 "
                              "cannot be read")
                   .arg(bank.RecordStart(0))
                   .arg(whole.size());
        QTest::newRow("longer than its header says")
            << whole + QByteArray(100, '\0') << both << QStringList{} << QString();
        // The field is set on a copy, so bank stays as it was built for the row below. A header
        // that gives less than the file holds leaves no sample out of reach, so nothing is
        // reported.
        QTest::newRow("header smaller than the file")
            << BankBuilder(bank).SizeField(quint32(whole.size() - 8 - 10)).Bytes() << both << QStringList{}
            << QString();
        // Named once, for what it says more plainly: where the directory ends.
        QTest::newRow("cut inside the directory") << whole.left(bank.DirectoryStart() + 30) << QStringList{"0:0:Lead"}
                                                  << QStringList{"RAM2.PCM"} << QString();
    }
    void cutShortBanks()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, catalogue);
        QFETCH(QStringList, damaged);
        QFETCH(QString, cutShort);
        QTemporaryDir folder;
        WriteFile(QDir(folder.path()).filePath("RAM2.PCM"), bytes);

        const FolderScan scan = ScanPcmFolder(folder.path());
        QCOMPARE(Slots(scan.catalogue), catalogue);
        QStringList damagedBanks;
        for (const Error& error : scan.damaged)
            damagedBanks.append(error.where);
        QCOMPARE(damagedBanks, damaged);
        QStringList cutShortTexts;
        for (const Error& error : scan.cutShort)
            cutShortTexts.append(error.text());
        QCOMPARE(cutShortTexts, cutShort.isEmpty() ? QStringList{} : QStringList{cutShort});
    }

    void missingFolder()
    {
        QTemporaryDir folder;
        const FolderScan scan = ScanPcmFolder(QDir(folder.path()).filePath("gone"));
        QVERIFY(scan.pcmFiles.isEmpty());
        QCOMPARE(scan.catalogue.Count(), 0);
        QCOMPARE(scan.message, QStringLiteral("0 PCM files"));
        // The count and the message are the same as for an empty folder; only this value tells the
        // two apart.
        QVERIFY(scan.listingFailure);
        QVERIFY2(scan.listingFailure->what.startsWith(QStringLiteral("the folder cannot be listed: ")),
                 qPrintable(scan.listingFailure->text()));
    }

    // Nothing but regular files is opened: a pipe would block a read forever.
    void specialFilesNamedLikeBanks()
    {
#ifdef Q_OS_UNIX
        QTemporaryDir folder;
        const QDir dir(folder.path());
        WriteFile(dir.filePath("real.pcm"), Bank({"Piano 1"}));
        QVERIFY(dir.mkdir("x.pcm"));
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("pipe.pcm")).constData(), 0600), 0);
        // This link leads to a regular file, so it counts as a bank of its own. It sorts before
        // real.pcm, which is why the same instrument appears in banks 0 and 1.
        QVERIFY(QFile::link(dir.filePath("real.pcm"), dir.filePath("link.pcm")));
        // The two links point at each other and can never be resolved. The first is made before
        // its target exists, which a symbolic link allows.
        QVERIFY(QFile::link(dir.filePath("loop2.pcm"), dir.filePath("loop1.pcm")));
        QVERIFY(QFile::link(dir.filePath("loop1.pcm"), dir.filePath("loop2.pcm")));
        QVERIFY(QFile::link(dir.filePath("nothing.pcm"), dir.filePath("dangling.pcm")));

        const FolderScan scan = ScanPcmFolder(folder.path());
        QCOMPARE(scan.pcmFiles, (QStringList{"link.pcm", "real.pcm"}));
        QCOMPARE(Slots(scan.catalogue), (QStringList{"0:0:Piano 1", "1:0:Piano 1"}));
        // The names passed over are not reported as damage either.
        QVERIFY(scan.damaged.isEmpty());
        QCOMPARE(scan.message, QStringLiteral("2 PCM files"));
#else
        QSKIP("needs named pipes and symbolic links");
#endif
    }

    // A fault at any step of the listing is told with its reason and loses
    // nothing; a bank that cannot be looked at is listed all the same, so
    // that reading it tells what is wrong. Once the fault is gone the next
    // scan lists every bank.
    void faults_data()
    {
        // A fault in the listing gives a reason and no files; a fault in opening or reading a bank
        // gives damage and leaves both files listed. No row expects both texts.
        QTest::addColumn<FileOperation>("operation");
        QTest::addColumn<int>("errorNumber");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("reason");  // empty: nothing to tell
        QTest::addColumn<QString>("damage");  // the first bank's, told with the system's reason; empty: none
        const QStringList all{"a.pcm", "b.pcm"};
        QTest::newRow("the folder refused") << FileOperation::OpenFolder << EACCES << QStringList{}
                                            << "the folder cannot be listed: permission denied" << QString();
        QTest::newRow("the listing fails")
            << FileOperation::List << EIO << QStringList{}
            << "the folder cannot be listed: the disk reported an input/output error" << QString();
        // A failed look at a file is not reported by itself: the file can still be opened and
        // read, so both banks give their instruments.
        QTest::newRow("a bank cannot be looked at") << FileOperation::Status << EIO << all << QString() << QString();
        // Only a.pcm is hit; b.pcm is still read in the same scan.
        QTest::newRow("a bank cannot be opened") << FileOperation::OpenForReading << EIO << all << QString()
                                                 << "a.pcm: cannot be opened: Input/output error";
        QTest::newRow("a bank cannot be read")
            << FileOperation::Read << EIO << all << QString()
            << "a.pcm: the bank is damaged: reading failed at byte 0: Input/output error, inside the 36-byte header";
    }
    void faults()
    {
        QFETCH(FileOperation, operation);
        QFETCH(int, errorNumber);
        QFETCH(QStringList, listed);
        QFETCH(QString, reason);
        QFETCH(QString, damage);
        QTemporaryDir folder;
        WriteFile(QDir(folder.path()).filePath("a.pcm"), Bank({"Piano 1"}));
        WriteFile(QDir(folder.path()).filePath("b.pcm"), Bank({"Organ"}));
        WriteFile(QDir(folder.path()).filePath("notes.txt"), "notes");
        FaultyFileSystem files;
        files.Fail(operation, errorNumber);

        const FolderScan scan = ScanPcmFolder(folder.path(), files);

        QCOMPARE(scan.pcmFiles, listed);
        // Each bank holds one instrument, and the damaged one gives none. The condition counts as
        // 0 or 1, so two listed banks with damage give 2 - 1 = 1.
        QCOMPARE(scan.catalogue.Count(), int(listed.size()) - !damage.isEmpty());
        QCOMPARE(scan.message, QStringLiteral("%1 PCM files").arg(listed.size()));
        QStringList damaged;
        for (const Error& bank : scan.damaged)
            damaged.append(bank.text());
        QCOMPARE(damaged, damage.isEmpty() ? QStringList() : QStringList{damage});
        QCOMPARE(scan.listingFailure.has_value(), !reason.isEmpty());
        if (scan.listingFailure)
            QCOMPARE(scan.listingFailure->text(),
                     QDir::toNativeSeparators(folder.path()) + QStringLiteral(": ") + reason);
        // The second scan uses the same file system object, with the fault removed and the files
        // untouched.
        files.Clear();
        const FolderScan next = ScanPcmFolder(folder.path(), files);
        QCOMPARE(next.pcmFiles, (QStringList{"a.pcm", "b.pcm"}));
        QVERIFY(!next.listingFailure);
    }

    void capacity_data()
    {
        QTest::addColumn<QList<int>>("entries");  // per bank
        QTest::addColumn<int>("leftOut");
        QTest::addColumn<QString>("lastSlot");
        // 5 * 1365 + 1175 = 8000, so entry 1174 of the last bank takes the last slot.
        QTest::newRow("exactly full") << QList<int>{1365, 1365, 1365, 1365, 1365, 1175} << 0
                                      << QStringLiteral("5:1174:B5E1174");
        // 6 * 1365 = 8190, which is 190 too many. Bank 5 keeps entries 0 to 1174 and loses 1175 to
        // 1364.
        QTest::newRow("six full directories")
            << QList<int>{1365, 1365, 1365, 1365, 1365, 1365} << 190 << QStringLiteral("5:1174:B5E1174");
        // All ten entries of the seventh bank are turned away on top of those 190, but its file is
        // still listed and counted.
        QTest::newRow("a bank after the catalogue is full")
            << QList<int>{1365, 1365, 1365, 1365, 1365, 1365, 10} << 200 << QStringLiteral("5:1174:B5E1174");
    }
    void capacity()
    {
        QFETCH(QList<int>, entries);
        QFETCH(int, leftOut);
        QFETCH(QString, lastSlot);
        QTemporaryDir folder;
        for (int bank = 0; bank < entries.size(); ++bank)
            WriteFile(QDir(folder.path()).filePath(QStringLiteral("RAM%1.PCM").arg(bank)),
                      BankOf(entries[bank], "B" + QByteArray::number(bank) + "E"));

        const FolderScan scan = ScanPcmFolder(folder.path());
        QCOMPARE(scan.pcmFiles.size(), entries.size());
        QCOMPARE(scan.catalogue.Count(), CatalogueCapacity);
        QCOMPARE(scan.leftOut, leftOut);
        // Running out of slots is not damage; it shows in leftOut alone.
        QVERIFY(scan.damaged.isEmpty());
        QCOMPARE(Slots(scan.catalogue).constLast(), lastSlot);
        QCOMPARE(scan.catalogue.Name(1), QStringLiteral("B0E0"));
        // Bank 0 fills slots 1 to 1365, so bank 1 begins here.
        QCOMPARE(scan.catalogue.Name(1366), QStringLiteral("B1E0"));
        QCOMPARE(scan.message, QStringLiteral("%1 PCM files").arg(entries.size()));
    }
};

// The tests need no display, so a core application is enough. The .moc file is included below
// because the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TestFolderScan)
#include "test_folder_scan.moc"
