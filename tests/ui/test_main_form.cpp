#include "bank_builder.h"
#include "build_settings.h"
#include "faulty_file_system.h"
#include "stall_watch.h"
#include "ui/main_form.h"
#include "window_fixture.h"
#include "wave/wave_header.h"
#include "wave_expectations.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <memory>

class TestMainForm : public QObject, public WindowFixture {
    Q_OBJECT

private:
    std::unique_ptr<MainForm> Open() { return std::make_unique<MainForm>(fakes->shell(), programFolder->path()); }

    // A bank of three instruments that ends inside its second directory entry.
    static void DamagedBank(const QString& folder, const QString& name)
    {
        BankBuilder builder;
        builder.Add("Broken 1").Add("Broken 2").Add("Broken 3");
        builder.Write(folder, name, builder.DirectoryStart() + 24 + 10);
    }

    // Leaves what an earlier run could have left in the preview folder: files,
    // links, and a subfolder that must survive.
    void FillPreviewFolder(const QString& outside)
    {
        QVERIFY(QDir().mkpath(PreviewFolder() + "sub"));
        WriteFile(PreviewFolder() + "0_0.wav");
        WriteFile(PreviewFolder() + "1_12.wav");
        WriteFile(PreviewFolder() + ".hidden");
        WriteFile(PreviewFolder() + "sub/kept.wav");
        WriteFile(outside + "/target.wav", "target");
        QVERIFY(QDir(outside).mkpath("target folder"));
        WriteFile(outside + "/target folder/inside.wav", "inside");
        QVERIFY(QFile::link(outside + "/target.wav", PreviewFolder() + "2_0.wav"));
        QVERIFY(QFile::link(outside + "/target folder", PreviewFolder() + "folder-link"));
    }

    static void VerifyPreviewFolderEmptied(const QString& preview, const QString& outside)
    {
        QCOMPARE(Entries(preview), QStringList{"sub"});
        QCOMPARE(Entries(preview + "sub"), QStringList{"kept.wav"});
        QFile target(outside + "/target.wav");
        QVERIFY(target.open(QIODevice::ReadOnly));
        QCOMPARE(target.readAll(), QByteArray("target"));
        QCOMPARE(Entries(outside + "/target folder"), QStringList{"inside.wav"});
    }

    static QString Caption(const QWidget* widget)
    {
        if (auto* label = qobject_cast<const QLabel*>(widget))
            return label->text();
        if (auto* button = qobject_cast<const QAbstractButton*>(widget))
            return button->text();
        if (auto* frame = qobject_cast<const QGroupBox*>(widget))
            return frame->title();
        return {};
    }

    static QString AccessibleName(QWidget* widget)
    {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        return accessible ? accessible->text(QAccessible::Name) : QString();
    }

private slots:
    void init() { StartFixture(); }

    void cleanup() { EndFixture(); }

    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QRect>("place");  // an empty size checks the place only
        QTest::addColumn<bool>("widened");  // at least as wide as laid out
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("checked");  // -1: not a check box

        auto row = [](const char* name, const char* kind, const QString& caption, QRect place, bool bold,
                       bool enabled = true, int checked = -1, bool widened = false) {
            QTest::newRow(name) << QString::fromLatin1(name) << QByteArray(kind) << caption << place << widened
                                << bold << enabled << checked;
        };
        // The frame has room for the longest bank name shown whole in any
        // font, and the export buttons keep its width.
        auto wide = [&row](const char* name, const char* kind, const QString& caption, QRect place,
                        bool enabled = true) { row(name, kind, caption, place, true, enabled, -1, true); };
        // Labels are one line tall, so none reaches into the line or list below.
        row("LabelMsg", "QLabel", "0 PCM files", {8, 8, 89, 16}, true);
        row("LabelNoInstruments", "QLabel", "0 Instruments", {117, 8, 97, 16}, true);
        row("ListPCM", "QListWidget", "", {8, 24, 103, 306}, false);
        row("ListInstruments", "QListWidget", "", {114, 24, 128, 306}, false);
        wide("FrameInfo", "QGroupBox", " Info ", {248, 8, 145, 321});
        row("LabelPCMInfo", "QLabel", "PCM Info", {8, 24, 0, 0}, true);
        row("LabelPCMSize", "QLabel", "Size : ", {16, 48, 0, 0}, false);
        row("LabelWaveInfo", "QLabel", "Wave Info", {8, 80, 0, 0}, true);
        row("LabelWaveSize", "QLabel", "Size : ", {16, 104, 0, 0}, false);
        row("LabelWaveRate", "QLabel", "Rate : ", {16, 120, 0, 0}, false);
        row("LabelWaveDutartion", "QLabel", "Dutartion : ", {16, 136, 0, 0}, false);
        row("LabelInstrumentInfo", "QLabel", "Instrument Info", {8, 168, 0, 0}, true);
        row("LabelPCMFile", "ElidedNameLabel", "PCM file : ", {16, 192, 0, 0}, false);
        row("LabelSequence", "QLabel", "Sequence : ", {16, 208, 0, 0}, false);
        row("CheckAutoPlay", "QCheckBox", "Auto Play", {8, 296, 0, 0}, true, true, 1);
        row("CheckSelectAll", "QCheckBox", "Select All", {8, 336, 81, 25}, true, true, 0);
        // Start-up gives the search box the instrument list's left and width.
        row("TextSearch", "QLineEdit", "", {114, 336, 128, 20}, true, false);
        wide("ButtonConvertAllWave", "QPushButton", "Convert All to WAV", {248, 336, 145, 25});
        wide("ButtonConvertSelectedlWave", "QPushButton", "Conv. Selected to WAV", {248, 365, 145, 25});
        wide("ButtonConvertSelectedlKSF", "QPushButton", "Conv. Selected to KSF", {248, 394, 145, 25}, false);
        row("CheckRam", "QCheckBox", "Include RAM Extension", {7, 376, 185, 24}, true, true, 1);
        row("CheckSeq", "QCheckBox", "Include Sequence Extension", {7, 400, 185, 25}, true, true, 1);
        // As wide as its style makes a button with a caption.
        row("ButtonPlay", "QPushButton", "Play", {168, 448, 0, 0}, true);
    }
    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, kind);
        QFETCH(QString, caption);
        QFETCH(QRect, place);
        QFETCH(bool, widened);
        QFETCH(bool, bold);
        QFETCH(bool, enabled);
        QFETCH(int, checked);

        // In a font that needs no more room than the layout gave, every
        // control stands at its place as laid out.
        const ApplicationFont font(QStringLiteral("DejaVu Sans"), LaidOutPoints);
        QVERIFY2(font.Missing().isEmpty(), qPrintable(font.Missing()));
        auto form = Open();
        QWidget* control = form->findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(QByteArray(control->metaObject()->className()), kind);
        QCOMPARE(Caption(control), caption);
        if (!caption.isEmpty())
            QCOMPARE(AccessibleName(control), caption);
        else
            QVERIFY(!AccessibleName(control).isEmpty());
        if (place.size().isEmpty()) {
            QCOMPARE(control->pos(), place.topLeft());
        } else if (widened) {
            QCOMPARE(control->pos(), place.topLeft());
            QCOMPARE(control->height(), place.height());
            QVERIFY(control->width() >= place.width());
        } else {
            QCOMPARE(control->geometry(), place);
        }
        QCOMPARE(control->font().bold(), bold);
        QCOMPARE(control->font().family(), QApplication::font().family());
        QCOMPARE(control->isEnabled(), enabled);
        if (checked >= 0) {
            auto* check = qobject_cast<QCheckBox*>(control);
            QVERIFY(check);
            QCOMPARE(check->isChecked(), checked == 1);
        }
        if (auto* list = qobject_cast<QListWidget*>(control)) {
            QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
            QCOMPARE(list->count(), 0);
        }
    }

    void captionAndClientArea()
    {
        const ApplicationFont font(QStringLiteral("DejaVu Sans"), LaidOutPoints);
        QVERIFY2(font.Missing().isEmpty(), qPrintable(font.Missing()));
        auto form = Open();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QCOMPARE(QString::fromUtf8(BuildSettings::Title), QStringLiteral("Veltrane"));
        QCOMPARE(form->windowTitle(), QStringLiteral("Veltrane %1.%2.%3")
                                          .arg(BuildSettings::Major)
                                          .arg(BuildSettings::Minor)
                                          .arg(BuildSettings::Revision));

        // Start-up narrows the client area to the frame's right edge plus 1.8
        // times the bank list's left edge (6111 twips as laid out, with the
        // frame at its laid-out width); its height stays.
        QWidget* client = form->centralWidget();
        const QRect frame = form->Controls().frameInfo->geometry();
        QCOMPARE(client->size(), QSize(frame.x() + frame.width() + 14, 431));
        QCOMPARE(form->width(), client->width());
        QVERIFY(form->menuBar()->isVisible());
        QCOMPARE(client->y(), form->menuBar()->geometry().bottom() + 1);
        QCOMPARE(form->height(), form->menuBar()->height() + 431);

        // A fixed size and no maximise button.
        QCOMPARE(form->minimumSize(), form->maximumSize());
        QVERIFY(!form->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(form->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(form->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    }

    void controlsFitTheWindow()
    {
        auto form = Open();
        const MainControls& c = form->Controls();
        QWidget* client = form->centralWidget();
        for (QWidget* control : client->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (control == c.buttonPlay)
                continue;
            QVERIFY2(client->rect().contains(control->geometry()), qPrintable(control->objectName()));
        }
        for (QWidget* control : c.frameInfo->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            QVERIFY2(c.frameInfo->rect().contains(control->geometry()), qPrintable(control->objectName()));
        // "Play" lies below the visible part of the window, as laid out.
        QVERIFY(!client->rect().intersects(c.buttonPlay->geometry()));
        // Captions are not cut off.
        for (QLabel* label : client->findChildren<QLabel*>())
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(),
                qPrintable(label->objectName()));
        for (QCheckBox* check : client->findChildren<QCheckBox*>())
            QVERIFY2(check->sizeHint().width() <= check->width(), qPrintable(check->objectName()));
        for (QPushButton* button : client->findChildren<QPushButton*>())
            QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) < button->width() - 4,
                qPrintable(button->objectName()));
        // Grown check boxes still end before the next control on their row.
        QVERIFY(c.checkSelectAll->geometry().right() < c.textSearch->x());
        QVERIFY(c.checkRam->geometry().right() < c.buttonConvertSelectedlWave->x());
        QVERIFY(c.checkSeq->geometry().right() < c.buttonConvertSelectedlKsf->x());
    }

    void menus()
    {
        auto form = Open();
        const QList<QAction*> bar = form->menuBar()->actions();
        QCOMPARE(bar.size(), 2);
        auto* file = form->findChild<QMenu*>("MFile");
        auto* help = form->findChild<QMenu*>("MHelp");
        QVERIFY(file && help);
        QCOMPARE(bar[0], file->menuAction());
        QCOMPARE(bar[1], help->menuAction());
        QCOMPARE(file->title(), QStringLiteral("File"));
        QCOMPARE(help->title(), QStringLiteral("Help"));

        const QList<QAction*> items = file->actions();
        QCOMPARE(items.size(), 5);
        QCOMPARE(items[0]->objectName(), QStringLiteral("MPCMPath"));
        QCOMPARE(items[0]->text(), QStringLiteral("PCM Path"));
        QCOMPARE(items[1]->objectName(), QStringLiteral("MOpenWavFolder"));
        QCOMPARE(items[1]->text(), QStringLiteral("Open WAV Folder"));
        auto* format = form->findChild<QMenu*>("MFormat");
        QVERIFY(format);
        QCOMPARE(items[2], format->menuAction());
        QCOMPARE(format->title(), QStringLiteral("Format"));
        QVERIFY(items[3]->isSeparator());
        QCOMPARE(items[4]->objectName(), QStringLiteral("MFExit"));
        QCOMPARE(items[4]->text(), QStringLiteral("Exit"));
        // Five exclusive choices, WAV at every start.
        QStringList formats;
        for (const QAction* choice : format->actions()) {
            QVERIFY(choice->isCheckable());
            QVERIFY(choice->actionGroup() && choice->actionGroup()->isExclusive());
            formats.append(choice->objectName() + ':' + choice->text() + (choice->isChecked() ? "*" : ""));
        }
        QCOMPARE(formats, QStringList({"MFormatWav:WAV*", "MFormatFlac:FLAC", "MFormatAiff:AIFF",
                                       "MFormatSfz:SFZ instrument", "MFormatSf2:SF2 SoundFont"}));
        QCOMPARE(help->actions().size(), 1);
        QCOMPARE(help->actions()[0]->objectName(), QStringLiteral("MHAbout"));
        QCOMPARE(help->actions()[0]->text(), QStringLiteral("About"));
    }

    void aboutIsAnnounced()
    {
        auto form = Open();
        QSignalSpy about(form.get(), &MainForm::AboutRequested);
        form->findChild<QAction*>("MHAbout")->trigger();
        QCOMPARE(about.count(), 1);
    }

    void emptyFolder()
    {
        auto form = Open();
        const MainControls& c = form->Controls();
        QCOMPARE(c.labelMsg->text(), QStringLiteral("0 PCM files"));
        QCOMPARE(c.listPcm->count(), 0);
        QCOMPARE(c.listInstruments->count(), 0);
        QCOMPARE(form->State().catalogue.Count(), 0);
        QCOMPARE(form->State().pcmFolder, programFolder->path());
        QCOMPARE(form->Session().Folder(), PreviewFolder());
        QVERIFY(fakes->messageBoxes.boxes.isEmpty());
        // Start-up empties the preview folder but never makes it.
        QVERIFY(!MainForm::DirExists(PreviewFolder()));
    }

    void banksAreListed()
    {
        Bank(programFolder->path(), "B2.pcm", {"Strings", "Organ"});
        Bank(programFolder->path(), "a1.pcm", {"Piano 1"});
        WriteFile(programFolder->filePath("notes.txt"));
        auto form = Open();
        const MainControls& c = form->Controls();
        QCOMPARE(Lines(c.listPcm), (QStringList{"a1.pcm", "B2.pcm"}));
        QCOMPARE(form->State().pcmFiles, Lines(c.listPcm));
        QCOMPARE(c.labelMsg->text(), QStringLiteral("2 PCM files"));
        QCOMPARE(CatalogueNames(*form), (QStringList{"Piano 1", "Strings", "Organ"}));
        QCOMPARE(form->State().catalogue.Record(3).pcmIndex, 1);
        QCOMPARE(form->State().catalogue.Record(3).entryIndex, 1);
        QCOMPARE(c.listInstruments->count(), 0);
        QVERIFY(fakes->messageBoxes.boxes.isEmpty());
    }

    // A folder whose listing stalls, as on a slow network mount, is scanned
    // off the window's thread: the window answers a click meanwhile under
    // a busy cursor, and the scan's banks are listed when it ends.
    void scanStallsOffTheWindowThread()
    {
        Bank(programFolder->path(), "a1.pcm", {"Piano 1"});
        FaultyFileSystem files;
        auto form = Shown(std::make_unique<MainForm>(fakes->shell(), programFolder->path(), nullptr, files));
        const MainControls& c = form->Controls();
        QCOMPARE(Lines(c.listPcm), QStringList{"a1.pcm"});
        Bank(programFolder->path(), "B2.pcm", {"Strings"});
        Stall stall;
        files.Clear();
        files.Before(FileOperation::List, 1, [&stall] { stall.Hold(); });
        bool autoPlayDuringScan = true;
        const StallWatch watch(stall, [&] {
            Click(c.checkAutoPlay);
            autoPlayDuringScan = c.checkAutoPlay->isChecked();
        });
        form->RunStartUp();
        QVERIFY(watch.Ran());
        QCOMPARE(watch.Cursor(), std::optional(Qt::BusyCursor));
        QVERIFY(!autoPlayDuringScan);
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(Lines(c.listPcm), (QStringList{"a1.pcm", "B2.pcm"}));
        QCOMPARE(CatalogueNames(*form), (QStringList{"Piano 1", "Strings"}));
    }

    // A selected bank whose reading stalls is listed off the window's
    // thread: the window answers a click meanwhile under a busy cursor,
    // and the bank's instruments are listed when it ends.
    void listingStallsOffTheWindowThread()
    {
        Bank(programFolder->path(), "a1.pcm", {"Piano 1", "Strings"});
        FaultyFileSystem files;
        auto form = Shown(std::make_unique<MainForm>(fakes->shell(), programFolder->path(), nullptr, files));
        const MainControls& c = form->Controls();
        Stall stall;
        files.Clear();
        files.Before(FileOperation::OpenForReading, 1, [&stall] { stall.Hold(); });
        bool autoPlayDuringListing = true;
        const StallWatch watch(stall, [&] {
            Click(c.checkAutoPlay);
            autoPlayDuringListing = c.checkAutoPlay->isChecked();
        });
        ClickRow(c.listPcm, 0);
        QVERIFY(watch.Ran());
        QCOMPARE(watch.Cursor(), std::optional(Qt::BusyCursor));
        QVERIFY(!autoPlayDuringListing);
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(Lines(c.listInstruments), (QStringList{"Piano 1", "Strings"}));
    }

    // A start-up whose folder reads slowly shows the window, answering,
    // once the wait is longer than a moment, not only when the banks are
    // read; it cannot be closed before they are.
    void slowStartUpShowsTheWindowMeanwhile()
    {
        Bank(programFolder->path(), "a1.pcm", {"Piano 1"});
        FaultyFileSystem files;
        Stall stall;
        files.Before(FileOperation::List, 1, [&stall] { stall.Hold(); });
        QString shownTitle;
        bool closedMeanwhile = true;
        const StallWatch watch(stall, [&] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (window->objectName() == QStringLiteral("MainForm") && window->isVisible()) {
                    shownTitle = window->windowTitle();
                    closedMeanwhile = window->close();
                }
            }
        });
        const auto form = std::make_unique<MainForm>(fakes->shell(), programFolder->path(), nullptr, files);
        QVERIFY(watch.Ran());
        QCOMPARE(shownTitle, Title());
        // Closing it then waits for the start-up to end.
        QVERIFY(!closedMeanwhile);
        QVERIFY(form->isVisible());
        QCOMPARE(Lines(form->Controls().listPcm), QStringList{"a1.pcm"});
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void damagedBanksAreReportedOnce_data()
    {
        QTest::addColumn<QStringList>("damaged");
        QTest::newRow("one damaged bank") << QStringList{"bad.pcm"};
        QTest::newRow("two damaged banks") << QStringList{"bad.pcm", "cut.pcm"};
    }
    void damagedBanksAreReportedOnce()
    {
        QFETCH(QStringList, damaged);
        Bank(programFolder->path(), "good.pcm", {"Piano 1", "Piano 2"});
        for (const QString& name : damaged)
            DamagedBank(programFolder->path(), name);
        auto form = Open();

        QCOMPARE(fakes->messageBoxes.boxes.size(), 1);
        const FakeMessageBoxes::Box& box = fakes->messageBoxes.boxes[0];
        QCOMPARE(box.icon, MessageIcon::Warning);
        QCOMPARE(box.owner.data(), form.get());
        for (const QString& name : damaged)
            QVERIFY2(box.text.contains(name + QStringLiteral(": the bank is damaged")), qPrintable(box.text));
        QVERIFY2(!box.text.contains(QStringLiteral("good.pcm")), qPrintable(box.text));

        // Damaged banks keep their lines and the entry read before the damage.
        QStringList lines = damaged;
        lines.append(QStringLiteral("good.pcm"));
        QCOMPARE(Lines(form->Controls().listPcm), lines);
        QCOMPARE(form->Controls().labelMsg->text(), QString::number(lines.size()) + " PCM files");
        QStringList names;
        for (qsizetype k = 0; k < damaged.size(); ++k)
            names.append(QStringLiteral("Broken 1"));
        names << "Piano 1" << "Piano 2";
        QCOMPARE(CatalogueNames(*form), names);
    }

    void rescanDoesNotRepeatTheSameReport()
    {
        Bank(programFolder->path(), "good.pcm", {"Piano 1"});
        DamagedBank(programFolder->path(), "bad.pcm");
        auto form = Open();
        QCOMPARE(fakes->messageBoxes.boxes.size(), 1);

        // The rescan that ends every export finds the same damage: no new box.
        form->RunStartUp();
        QCOMPARE(fakes->messageBoxes.boxes.size(), 1);

        // New damage is reported, and the user's own choice of the folder
        // reports everything again.
        DamagedBank(programFolder->path(), "cut.pcm");
        form->RunStartUp();
        QCOMPARE(fakes->messageBoxes.boxes.size(), 2);
        QVERIFY(fakes->messageBoxes.boxes[1].text.contains(QStringLiteral("cut.pcm")));
        fakes->folderBrowse.answer = programFolder->path();
        form->ChoosePcmFolder();
        QCOMPARE(fakes->messageBoxes.boxes.size(), 3);
    }

    void instrumentsBeyondCapacityAreReported()
    {
        // Six banks of 1365 instruments hold 190 more than the catalogue.
        const auto writeBank = [this](int bank) {
            BankBuilder builder;
            for (int k = 0; k < 1365; ++k)
                builder.Add("B" + QByteArray::number(bank) + "I" + QByteArray::number(k));
            builder.Write(programFolder->path(), QStringLiteral("big%1.pcm").arg(bank));
        };
        for (int bank = 1; bank <= 6; ++bank)
            writeBank(bank);
        auto form = OpenMainForm();
        const MainControls& c = form->Controls();
        QCOMPARE(form->State().catalogue.Count(), CatalogueCapacity);
        QCOMPARE(c.listPcm->count(), 6);
        QCOMPARE(Boxes(fakes->messageBoxes), QStringList{QStringLiteral(
            "warning: 190 instruments were left out: the catalogue holds at most 8000 instruments.")});
        QCOMPARE(fakes->messageBoxes.boxes[0].owner.data(), form.get());

        // "Select All" lists the catalogue, up to the sixth bank's 1175th
        // instrument; the bank on its own still lists all of its own.
        Click(c.checkSelectAll);
        QCOMPARE(c.labelNoInstruments->text(), QStringLiteral("8000 Instruments"));
        QCOMPARE(c.listInstruments->count(), CatalogueCapacity);
        QCOMPARE(c.listInstruments->item(CatalogueCapacity - 1)->text(), QStringLiteral("B6I1174"));
        Click(c.checkSelectAll);
        ClickRow(c.listPcm, 5);
        QCOMPARE(c.listInstruments->count(), 1365);
        QCOMPARE(c.listInstruments->item(1364)->text(), QStringLiteral("B6I1364"));

        // The rescan that ends every export leaves out the same: no new box;
        // a seventh bank leaves out more, which is told.
        form->RunStartUp();
        QCOMPARE(fakes->messageBoxes.boxes.size(), 1);
        writeBank(7);
        form->RunStartUp();
        QCOMPARE(fakes->messageBoxes.boxes.size(), 2);
        QCOMPARE(fakes->messageBoxes.boxes[1].text,
            QStringLiteral("1555 instruments were left out: the catalogue holds at most 8000 instruments."));
    }

    void previewFolderEmptiedAtStartUp()
    {
        FillPreviewFolder(otherFolder->path());
        auto form = Open();
        VerifyPreviewFolderEmptied(PreviewFolder(), otherFolder->path());
    }

    // A link at the preview folder's name, in memory or in the cache folder
    // on disk, goes at start-up as a name: the files where it points stay,
    // and the preview converts into a private folder made in its place.
    void linkAtThePreviewFolderIsNeverFollowed_data()
    {
        QTest::addColumn<bool>("onDisk");
        QTest::newRow("in memory") << false;
        QTest::newRow("on disk") << true;
    }
    void linkAtThePreviewFolderIsNeverFollowed()
    {
        QFETCH(bool, onDisk);
        Bank(programFolder->path(), "a.pcm", {"Piano 1"});
        const QString victim = otherFolder->filePath("victim");
        QVERIFY(QDir().mkpath(victim));
        const QStringList kept{"0_0.wav", "1_0.wav", "notes.txt"};
        for (const QString& name : kept)
            WriteFile(victim + u'/' + name, "kept");
        QTemporaryDir userCache;
        fakes->functions.cacheFolder = userCache.path() + u'/';
        const QString preview = (onDisk ? fakes->functions.cacheFolder : fakes->functions.tempFolder) + "pa1x";
        QVERIFY(QFile::link(victim, preview));
        FaultyFileSystem files;
        if (onDisk)
            files.Fail(FileOperation::FreeSpace, EIO, 1, true);
        else
            files.AnswerSpace(DiskSpace{qint64(1) << 40, qint64(1) << 41});

        auto form = Shown(std::make_unique<MainForm>(fakes->shell(), programFolder->path(), nullptr, files));
        QVERIFY(!QFileInfo(preview).isSymLink());
        QVERIFY(fakes->messageBoxes.boxes.isEmpty());
        ClickRow(form->Controls().listPcm, 0);
        ClickRow(form->Controls().listInstruments, 0);
        QCOMPARE(fakes->audio.played, QStringList{preview + "/0_0.wav"});
        QVERIFY(QFileInfo(preview).isDir() && !QFileInfo(preview).isSymLink());
        QVERIFY(form->close());

        QCOMPARE(Entries(victim), kept);
        for (const QString& name : kept)
            QCOMPARE(Contents(victim + u'/' + name), QByteArray("kept"));
    }

    // A cache file that cannot be deleted is told, once the window is up to
    // tell it; the next emptying takes it once the fault is gone.
    void undeletedCacheFilesAreReported()
    {
        QVERIFY(QDir().mkpath(PreviewFolder()));
        WriteFile(PreviewFolder() + "0_0.wav");
        FaultyFileSystem files;
        files.Fail(FileOperation::Remove, EACCES, 1, true);
        auto form = Shown(std::make_unique<MainForm>(fakes->shell(), programFolder->path(), nullptr, files));
        QCOMPARE(Boxes(fakes->messageBoxes),
                 QStringList{"warning: These files of the preview cache could not be deleted:\n"
                             + QDir::toNativeSeparators(PreviewFolder() + "0_0.wav")
                             + ": cannot be deleted: permission denied"});
        QCOMPARE(Entries(PreviewFolder()), QStringList{"0_0.wav"});
        files.Clear();
        form->RunStartUp();
        QCOMPARE(fakes->messageBoxes.boxes.size(), 1);
        QVERIFY(Entries(PreviewFolder()).isEmpty());
    }

    void previewFolderEmptiedAtShutDown()
    {
        auto form = Open();
        form->show();
        FillPreviewFolder(otherFolder->path());
        QVERIFY(form->close());
        QVERIFY(!form->isVisible());
        QCOMPARE(fakes->audio.stops, 1);
        VerifyPreviewFolderEmptied(PreviewFolder(), otherFolder->path());
    }

    void closeRefusedWhileDisabled()
    {
        auto form = Open();
        form->show();
        QVERIFY(QDir().mkpath(PreviewFolder()));
        WriteFile(PreviewFolder() + "3_17.wav");
        form->setEnabled(false);
        QVERIFY(!form->close());
        QVERIFY(form->isVisible());
        QCOMPARE(fakes->audio.stops, 0);
        QVERIFY(QFile::exists(PreviewFolder() + "3_17.wav"));
        form->setEnabled(true);
        QVERIFY(form->close());
        QVERIFY(!QFile::exists(PreviewFolder() + "3_17.wav"));
    }

    void exitStopsSoundAndShutsDown()
    {
        auto form = Open();
        form->show();
        WriteFile(PreviewFolder().chopped(1) + ".keep");  // beside the folder, not in it
        QVERIFY(QDir().mkpath(PreviewFolder()));
        WriteFile(PreviewFolder() + "3_17.wav");
        form->findChild<QAction*>("MFExit")->trigger();
        QVERIFY(!form->isVisible());
        QVERIFY(fakes->audio.stops >= 1);
        QVERIFY(Entries(PreviewFolder()).isEmpty());
        QVERIFY(QFile::exists(PreviewFolder().chopped(1) + ".keep"));
    }

    void noTemporaryFolderMeansNoPreviewFolder()
    {
        // Without a temporary folder nothing relative to the working folder
        // may be taken for the preview folder.
        fakes->functions.tempFolder.clear();
        QTemporaryDir working;
        QVERIFY(QDir(working.path()).mkpath("pa1x"));
        WriteFile(working.filePath("pa1x/0_0.wav"));
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(working.path()));
        {
            auto form = Open();
            QCOMPARE(form->Session().Folder(), QString());
            form->close();
        }
        QVERIFY(QDir::setCurrent(before));
        QVERIFY(QFile::exists(working.filePath("pa1x/0_0.wav")));
    }

    void pcmPathChosen()
    {
        Bank(programFolder->path(), "home.pcm", {"Piano 1"});
        Bank(otherFolder->path(), "x.pcm", {"Bass"});
        Bank(otherFolder->path(), "y.pcm", {"Drum 1", "Drum 2"});
        auto form = Open();
        const MainControls& c = form->Controls();
        c.listInstruments->addItem(QStringLiteral("Piano 1"));
        QVERIFY(QDir().mkpath(PreviewFolder()));
        WriteFile(PreviewFolder() + "0_0.wav");
        QSignalSpy scanned(form.get(), &MainForm::PcmFolderScanned);

        fakes->folderBrowse.answer = otherFolder->path();
        form->findChild<QAction*>("MPCMPath")->trigger();

        QCOMPARE(fakes->folderBrowse.calls.size(), 1);
        const FakeFolderBrowse::Call& call = fakes->folderBrowse.calls[0];
        QCOMPARE(call.owner.data(), form.get());
        QCOMPARE(call.initialPath, programFolder->path());
        QCOMPARE(call.title, QStringLiteral("Please select a folder:"));
        QCOMPARE(form->State().pcmFolder, otherFolder->path());
        QCOMPARE(Lines(c.listPcm), (QStringList{"x.pcm", "y.pcm"}));
        QCOMPARE(c.labelMsg->text(), QStringLiteral("2 PCM files"));
        QCOMPARE(CatalogueNames(*form), (QStringList{"Bass", "Drum 1", "Drum 2"}));
        QCOMPARE(c.listInstruments->count(), 0);
        QCOMPARE(c.labelNoInstruments->text(), QStringLiteral("0 Instruments"));
        QCOMPARE(scanned.count(), 1);
        QVERIFY(Entries(PreviewFolder()).isEmpty());

        // The next picker opens on the folder now listed.
        fakes->folderBrowse.answer.clear();
        form->ChoosePcmFolder();
        QCOMPARE(fakes->folderBrowse.calls.last().initialPath, otherFolder->path());

        // The start-up sequence, run again after an export, goes back home.
        form->RunStartUp();
        QCOMPARE(form->State().pcmFolder, programFolder->path());
        QCOMPARE(Lines(c.listPcm), QStringList{"home.pcm"});
        QCOMPARE(CatalogueNames(*form), QStringList{"Piano 1"});
    }

    void pcmPathCancelled()
    {
        Bank(programFolder->path(), "home.pcm", {"Piano 1"});
        auto form = Open();
        const MainControls& c = form->Controls();
        QVERIFY(QDir().mkpath(PreviewFolder()));
        WriteFile(PreviewFolder() + "0_0.wav");
        QSignalSpy scanned(form.get(), &MainForm::PcmFolderScanned);

        fakes->folderBrowse.answer.clear();
        form->findChild<QAction*>("MPCMPath")->trigger();

        QCOMPARE(fakes->folderBrowse.calls.size(), 1);
        QCOMPARE(form->State().pcmFolder, programFolder->path());
        QCOMPARE(Lines(c.listPcm), QStringList{"home.pcm"});
        QCOMPARE(c.labelMsg->text(), QStringLiteral("1 PCM files"));
        QCOMPARE(form->State().catalogue.Count(), 1);
        QCOMPARE(scanned.count(), 0);
        // The cached previews still match the list, so they stay.
        QCOMPARE(Entries(PreviewFolder()), QStringList{"0_0.wav"});
    }

    void pcmPathReportsDamagedBank()
    {
        auto form = Open();
        Bank(otherFolder->path(), "fine.pcm", {"Bass"});
        DamagedBank(otherFolder->path(), "torn.pcm");
        fakes->folderBrowse.answer = otherFolder->path();
        form->ChoosePcmFolder();
        QCOMPARE(fakes->messageBoxes.boxes.size(), 1);
        QCOMPARE(fakes->messageBoxes.boxes[0].icon, MessageIcon::Warning);
        QVERIFY(fakes->messageBoxes.boxes[0].text.contains(QStringLiteral("torn.pcm")));
        QCOMPARE(Lines(form->Controls().listPcm), (QStringList{"fine.pcm", "torn.pcm"}));
    }

    void designCaptionsBeforeStartUp()
    {
        const ApplicationFont font(QStringLiteral("DejaVu Sans"), LaidOutPoints);
        QVERIFY2(font.Missing().isEmpty(), qPrintable(font.Missing()));
        QWidget client;
        const MainControls c = BuildMainControls(&client);
        QCOMPARE(c.labelMsg->text(), QStringLiteral("Label1"));
        QCOMPARE(c.textSearch->geometry(), QRect(120, 336, 121, 20));
        QCOMPARE(c.listPcm->geometry(), QRect(8, 24, 103, 306));
        QCOMPARE(c.buttonPlay->focusPolicy(), Qt::NoFocus);
    }

    void startUpRestoresTheWaveHeader()
    {
        InitWaveHeader();
        const auto initial = WaveHeader;
        auto form = Open();
        PatchWaveHeader(1000, 22050);
        QVERIFY(WaveHeader != initial);
        form->RunStartUp();
        QCOMPARE(WaveHeader, initial);
    }

    void startUpKeepsTheUsersChoices()
    {
        Bank(programFolder->path(), "a1.pcm", {"Organ", "Piano 1"});
        const ApplicationFont font(QStringLiteral("DejaVu Sans"), LaidOutPoints);
        QVERIFY2(font.Missing().isEmpty(), qPrintable(font.Missing()));
        auto form = Open();
        const MainControls& c = form->Controls();
        QTest::mouseClick(c.checkAutoPlay, Qt::LeftButton);
        QTest::mouseClick(c.checkRam, Qt::LeftButton);
        QTest::mouseClick(c.checkSeq, Qt::LeftButton);
        c.checkSelectAll->setChecked(true);
        c.textSearch->setText(QStringLiteral("Pia"));
        form->setWindowTitle(QStringLiteral("RAM2.PCM - 3/40"));

        form->RunStartUp();

        QVERIFY(!c.checkAutoPlay->isChecked());
        QVERIFY(!c.checkRam->isChecked());
        QVERIFY(!c.checkSeq->isChecked());
        QVERIFY(c.checkSelectAll->isChecked());
        QCOMPARE(c.textSearch->text(), QStringLiteral("Pia"));
        // The search is applied again to the rebuilt catalogue, so the filter
        // state agrees with the list.
        QVERIFY(form->State().view.FilterActive());
        QCOMPARE(form->State().view.FilterMap(), QList<int>{2});
        QCOMPARE(c.listInstruments->count(), 1);
        QCOMPARE(c.listInstruments->item(0)->text(), QStringLiteral("Piano 1"));
        QVERIFY(form->windowTitle().startsWith(QStringLiteral("Veltrane ")));
        QCOMPARE(form->centralWidget()->width(), c.frameInfo->geometry().right() + 1 + 14);
        QCOMPARE(c.textSearch->geometry(), QRect(114, 336, 128, 20));
    }
};

QTEST_MAIN(TestMainForm)
#include "test_main_form.moc"
