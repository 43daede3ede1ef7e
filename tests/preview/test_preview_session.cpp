#include "bank_builder.h"
#include "catalogue/folder_scan.h"
#include "folder_helpers.h"
#include "preview/preview_session.h"
#include "wave/wave_header.h"
#include "wave_expectations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestPreviewSession : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> banks;
    std::unique_ptr<QTemporaryDir> temp;
    std::unique_ptr<QTemporaryDir> outside;
    FolderScan scan;

    QString Temp() const { return temp->path() + u'/'; }
    QString Cache() const { return Temp() + QStringLiteral("pa1x/"); }

    // A.pcm holds three samples, B.pcm one, C.pcm is cut inside its second sample.
    void WriteBanks()
    {
        BankBuilder a;
        a.Add("Strings", 12, 22050, BigEndianSamples({1, -1, 2}))
            .Add("Piano", 3, 44100, BigEndianSamples({7}))
            .Add("Strings", 12, 8000, BigEndianSamples({5, 6}));
        a.Write(banks->path(), "A.pcm");
        BankBuilder().Add("Bass", 0, 11025, BigEndianSamples({9, 9})).Write(banks->path(), "B.pcm");
        BankBuilder c;
        c.Add("Whole", 0, 44100, BigEndianSamples({1, 2})).Add("Cut", 1, 44100, BigEndianSamples({3, 4, 5}));
        c.Write(banks->path(), "C.pcm", c.DataStart(1) + 2);
        scan = ScanPcmFolder(banks->path());
        QCOMPARE(scan.pcmFiles, (QStringList{"A.pcm", "B.pcm", "C.pcm"}));
    }

    std::unique_ptr<PreviewSession> Open() const
    {
        auto session = std::make_unique<PreviewSession>(Temp());
        session->UseBanks(banks->path(), scan.pcmFiles);
        return session;
    }

    // The per-bank view of bank `bank`.
    InstrumentView PerBank(int bank)
    {
        InstrumentView view;
        QString size;
        view.ShowSelectedBanks(BankSelection{banks->path(), scan.pcmFiles, {bank}}, size);
        return view;
    }

    InstrumentView WholeCatalogue()
    {
        InstrumentView view;
        view.ApplySearch(QString(), scan.catalogue);
        return view;
    }

    // Files, a hidden file, links to a file and a folder outside, and a
    // subfolder, in `folder`.
    void Fill(const QString& folder)
    {
        QVERIFY(QDir().mkpath(folder + "sub"));
        WriteFile(folder + "0_0.wav");
        WriteFile(folder + ".hidden");
        WriteFile(folder + "sub/kept.wav");
        QVERIFY(QFile::link(outside->filePath("target.wav"), folder + "link.wav"));
        QVERIFY(QFile::link(outside->path(), folder + "folder-link"));
    }

    void VerifyEmptied(const QString& folder)
    {
        QCOMPARE(Entries(folder), QStringList{"sub"});
        QCOMPARE(Entries(folder + "sub"), QStringList{"kept.wav"});
    }

private slots:
    void init()
    {
        banks = std::make_unique<QTemporaryDir>();
        temp = std::make_unique<QTemporaryDir>();
        outside = std::make_unique<QTemporaryDir>();
        WriteFile(outside->filePath("target.wav"), "target");
        InitWaveHeader();
        WriteBanks();
    }

    void folders()
    {
        const PreviewSession session(Temp());
        QCOMPARE(session.Folder(), Cache());
        QCOMPARE(session.DragFolder(), Cache() + "drag/");
        // Start-up empties the folder but never makes it.
        QVERIFY(!QFileInfo::exists(Cache()));
    }

    // Without a temporary folder nothing relative to the working folder may
    // be taken for the cache.
    void noTemporaryFolderMeansNoCache()
    {
        QTemporaryDir working;
        QVERIFY(QDir(working.path()).mkpath("pa1x/drag"));
        WriteFile(working.filePath("pa1x/0_0.wav"));
        WriteFile(working.filePath("pa1x/drag/A.wav"));
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(working.path()));
        PreviewSession session{QString()};
        session.UseBanks(banks->path(), scan.pcmFiles);
        session.Empty();
        const InstrumentView view = PerBank(0);
        const bool targeted = session.Target(0, view, scan.catalogue, 0).has_value();
        const bool converted = session.Convert(0, nullptr).has_value();
        const DragFiles drag = session.MakeDragFiles({0}, view, scan.catalogue, 0, false, NameChoices{});
        QVERIFY(QDir::setCurrent(before));
        QVERIFY(session.Folder().isEmpty());
        QVERIFY(session.DragFolder().isEmpty());
        QVERIFY(!targeted);
        QVERIFY(!converted);
        QVERIFY(drag.paths.isEmpty());
        QCOMPARE(drag.failures.size(), 1);
        QCOMPARE(drag.failures[0].what, QStringLiteral("there is no temporary folder to make the files in"));
        QCOMPARE(Entries(working.filePath("pa1x")), (QStringList{"0_0.wav", "drag"}));
        QCOMPARE(Entries(working.filePath("pa1x/drag")), QStringList{"A.wav"});
    }

    // The cache and the drag folder are emptied at start, for a new bank
    // list and at exit: files and links go, never what the links point to,
    // and other subfolders stay.
    void emptied_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::newRow("at start") << "start";
        QTest::newRow("new bank list") << "banks";
        QTest::newRow("at exit") << "exit";
    }
    void emptied()
    {
        QFETCH(QString, moment);
        std::unique_ptr<PreviewSession> session;
        if (moment != "start")
            session = Open();
        Fill(Cache());
        Fill(Cache() + "drag/");
        if (moment == "start")
            session = std::make_unique<PreviewSession>(Temp());
        else if (moment == "banks")
            session->UseBanks(banks->path(), scan.pcmFiles);
        else
            session->Empty();
        QCOMPARE(Entries(Cache()), (QStringList{"drag", "sub"}));
        QCOMPARE(Entries(Cache() + "sub"), QStringList{"kept.wav"});
        VerifyEmptied(Cache() + "drag/");
        QCOMPARE(Contents(outside->filePath("target.wav")), QByteArray("target"));
        QCOMPARE(Entries(outside->path()), QStringList{"target.wav"});
    }

    // Per bank, a file already cached is converted again when the
    // statistics describe another bank, and a new bank list forgets them.
    void perBankStatisticsFollowTheirBank()
    {
        auto session = Open();
        const InstrumentView bankA = PerBank(0);
        const InstrumentView bankB = PerBank(1);
        const auto first = session->Target(2, bankA, scan.catalogue, 0);
        QVERIFY(first);
        QCOMPARE(session->CacheFile(*first), Cache() + "0_2.wav");
        QCOMPARE(first->kind, InstrumentView::Kind::PerBank);
        QVERIFY(session->NeedsConversion(*first, scan.catalogue));
        QVERIFY(!session->Statistics(*first, scan.catalogue));

        QVERIFY(session->Convert(0, nullptr));
        QVERIFY(session->Ready(*first));
        QVERIFY(!session->NeedsConversion(*first, scan.catalogue));
        const auto labels = session->Statistics(*first, scan.catalogue);
        QVERIFY(labels);
        QCOMPARE(labels->size, QStringLiteral("Size : 2 samples"));
        QCOMPARE(labels->rate, QStringLiteral("Rate : 8000 Hz"));
        QCOMPARE(Contents(session->CacheFile(*first)), ExpectedWave(BigEndianSamples({5, 6}), 8000));
        // Converting for the per-bank view records nothing in the catalogue.
        QCOMPARE(scan.catalogue.Record(3).rate, 0);

        const auto bass = session->Target(0, bankB, scan.catalogue, 1);
        QVERIFY(bass && session->NeedsConversion(*bass, scan.catalogue));
        QVERIFY(session->Convert(1, nullptr));
        QCOMPARE(session->Info().pcmIndex, 1);
        // The cache holds the files of one bank alone.
        QVERIFY(!session->Ready(*first));
        QCOMPARE(Entries(Cache()), QStringList{"1_0.wav"});
        QVERIFY(session->NeedsConversion(*first, scan.catalogue));
        QVERIFY(!session->Statistics(*first, scan.catalogue));

        session->UseBanks(banks->path(), scan.pcmFiles);
        QCOMPARE(session->Info().pcmIndex, -1);
        QVERIFY(!session->Ready(*bass));
    }

    // In the catalogue views the statistics come from the records, which
    // only a conversion asked to record them fills.
    void catalogueStatisticsAreRecordedWhenAsked()
    {
        auto session = Open();
        const InstrumentView view = WholeCatalogue();
        const auto bass = session->Target(3, view, scan.catalogue, -1);
        QVERIFY(bass);
        QCOMPARE(bass->pcmIndex, 1);
        QCOMPARE(bass->catalogueIndex, 4);
        QVERIFY(session->Convert(1, nullptr));
        QVERIFY(session->Ready(*bass));
        QVERIFY(session->NeedsConversion(*bass, scan.catalogue));
        QVERIFY(session->Convert(1, &scan.catalogue));
        QVERIFY(!session->NeedsConversion(*bass, scan.catalogue));
        const auto labels = session->Statistics(*bass, scan.catalogue);
        QVERIFY(labels);
        QCOMPARE(labels->size, QStringLiteral("Size : 2 samples"));
        QCOMPARE(labels->duration, QStringLiteral("Dutartion : 0.000 sec"));
    }

    // A bank cut short keeps the files before the damage; the later entry
    // has no file and no statistics.
    void damagedBankStopsAtTheDamage()
    {
        auto session = Open();
        const InstrumentView view = PerBank(2);
        const auto converted = session->Convert(2, nullptr);
        QVERIFY(!converted);
        QCOMPARE(converted.error().where, QStringLiteral("C.pcm"));
        const auto whole = session->Target(0, view, scan.catalogue, 2);
        const auto cut = session->Target(1, view, scan.catalogue, 2);
        QVERIFY(whole && cut);
        QVERIFY(session->Statistics(*whole, scan.catalogue));
        QVERIFY(!session->Ready(*cut));
        QVERIFY(!session->Statistics(*cut, scan.catalogue));
    }

    void linesOfNoListedBankHaveNoTarget()
    {
        auto session = Open();
        const InstrumentView view = PerBank(0);
        QVERIFY(!session->Target(0, view, scan.catalogue, -1));
        QVERIFY(!session->Target(3, view, scan.catalogue, 0));
        QVERIFY(!session->Target(0, view, scan.catalogue, 3));
    }

    // Dragged files carry the export's names and bytes; a name met twice in
    // one drag is numbered; the per-bank statistics stay with their bank.
    void dragFilesAreTheExportsFiles()
    {
        auto session = Open();
        QVERIFY(session->Convert(1, nullptr));
        const InstrumentView view = PerBank(0);
        const DragFiles drag =
            session->MakeDragFiles({0, 1, 2}, view, scan.catalogue, 0, false, NameChoices{true, true});
        QVERIFY(drag.failures.isEmpty());
        QCOMPARE(drag.paths, (QStringList{Cache() + "drag/A.pcm_12_Strings.wav", Cache() + "drag/A.pcm_03_Piano.wav",
                                          Cache() + "drag/A.pcm_12_Strings (2).wav"}));
        QCOMPARE(Contents(drag.paths[0]), ExpectedWave(BigEndianSamples({1, -1, 2}), 22050));
        QCOMPARE(Contents(drag.paths[2]), ExpectedWave(BigEndianSamples({5, 6}), 8000));
        QCOMPARE(session->Info().pcmIndex, 1);
        QCOMPARE(scan.catalogue.Record(1).rate, 0);

        const DragFiles plain = session->MakeDragFiles({1}, view, scan.catalogue, 0, true, NameChoices{false, false});
        QCOMPARE(plain.paths, QStringList{Cache() + "drag/Piano.wav"});
    }

    void dragFailuresNameTheirCause()
    {
        auto session = Open();
        const DragFiles drag = session->MakeDragFiles({0, 1, 5}, PerBank(2), scan.catalogue, 2, false, NameChoices{});
        QCOMPARE(drag.paths, QStringList{Cache() + "drag/C.pcm_00_Whole.wav"});
        QCOMPARE(drag.failures.size(), 2);
        QCOMPARE(drag.failures[0].where, QStringLiteral("C.pcm"));
        QCOMPARE(drag.failures[1].what, QStringLiteral("line 6 is no instrument of a listed bank"));
        QVERIFY(!QFileInfo::exists(Cache() + "drag/C.pcm_01_Cut.wav"));
    }
};

QTEST_GUILESS_MAIN(TestPreviewSession)
#include "test_preview_session.moc"
