#include "bank_builder.h"
#include "build_settings.h"
#include "faulty_file_system.h"
#include "stall_watch.h"
#include "ui/main_form.h"
#include "ui/waveform_view.h"
#include "wave/wave_header.h"
#include "wave_expectations.h"
#include "window_fixture.h"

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
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cerrno>
#include <functional>
#include <memory>

class TestMainForm : public QObject, public WindowFixture {
    Q_OBJECT

private:
    std::unique_ptr<MainForm> Open()
    {
        return std::make_unique<MainForm>(fakes->shell(), programFolder->path(), nullptr, *roomyFiles);
    }

    // A bank of three instruments that ends inside its second directory entry.
    static void DamagedBank(const QString& folder, const QString& name)
    {
        BankBuilder builder;
        builder.Add("Broken 1").Add("Broken 2").Add("Broken 3");
        builder.Write(folder, name, builder.DirectoryStart() + 24 + 10);
    }

    // Leaves what an earlier run could have left in the preview folder: files,
    // links, and a subfolder that must survive.
    // A menu's items as "name:caption:keys", "-" for a separator.
    static QStringList Items(const QMenu& menu)
    {
        QStringList items;
        for (const QAction* action : menu.actions()) {
            if (action->isSeparator()) {
                items.append(QStringLiteral("-"));
                continue;
            }
            const QString keys = action->shortcut().toString();
            items.append(action->objectName() + u':' + action->text() + (keys.isEmpty() ? "" : ":" + keys));
        }
        return items;
    }

    // The search box keeps the instrument list's left edge and width, the
    // export buttons the frame's, and no two controls overlap.
    static void VerifyFollowsTheColumns(const MainForm& form)
    {
        const MainControls& c = form.Controls();
        QCOMPARE(c.textSearch->x(), c.listInstruments->x());
        QCOMPARE(c.textSearch->width(), c.listInstruments->width());
        for (const QWidget* button :
             {c.buttonConvertAllWave, c.buttonConvertSelectedlWave, c.buttonConvertSelectedlKsf}) {
            QCOMPARE(button->x(), c.frameInfo->x());
            QCOMPARE(button->width(), c.frameInfo->width());
            QVERIFY(button->y() > c.frameInfo->geometry().bottom());
        }
        QList<QWidget*> controls = form.Client()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        controls.removeOne(form.findChild<QSplitter*>("SplitterColumns"));
        for (qsizetype a = 0; a < controls.size(); ++a) {
            for (qsizetype b = a + 1; b < controls.size(); ++b)
                QVERIFY2(!controls[a]->geometry().intersects(controls[b]->geometry()),
                         qPrintable(controls[a]->objectName() + " overlaps " + controls[b]->objectName()));
        }
    }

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
        QTest::addColumn<QRect>("place");   // an empty size checks the place only
        QTest::addColumn<bool>("widened");  // at least as wide as laid out
        QTest::addColumn<bool>("moved");    // at or right of its laid-out left edge
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("checked");  // -1: not a check box

        auto row = [](const char* name, const char* kind, const QString& caption, QRect place, bool bold,
                      bool enabled = true, int checked = -1, bool widened = false, bool moved = false) {
            QTest::newRow(name) << QString::fromLatin1(name) << QByteArray(kind) << caption << place << widened << moved
                                << bold << enabled << checked;
        };
        // The lists have room for 16 of their widest letters, so the lists
        // and whatever stands right of them may lie further right; the
        // frame has room for the longest bank name shown whole in any font,
        // and the export buttons keep its width.
        auto wide = [&row](const char* name, const char* kind, const QString& caption, QRect place, bool enabled = true,
                           bool bold = true) { row(name, kind, caption, place, bold, enabled, -1, true, true); };
        auto moved = [&row](const char* name, const char* kind, const QString& caption, QRect place) {
            row(name, kind, caption, place, true, true, -1, false, true);
        };
        // Labels are one line tall, so none reaches into the line or list below.
        row("LabelMsg", "QLabel", "0 PCM files", {8, 8, 89, 16}, true);
        moved("LabelNoInstruments", "QLabel", "0 Instruments", {117, 8, 97, 16});
        wide("ListPCM", "QListWidget", "", {8, 24, 103, 306}, true, false);
        wide("ListInstruments", "QListWidget", "", {114, 24, 128, 306}, true, false);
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
        wide("TextSearch", "QLineEdit", "", {114, 336, 128, 20}, false);
        wide("ButtonConvertAllWave", "QPushButton", "Convert All to WAV", {248, 336, 145, 25});
        wide("ButtonConvertSelectedlWave", "QPushButton", "Conv. Selected to WAV", {248, 365, 145, 25});
        wide("ButtonConvertSelectedlKSF", "QPushButton", "Conv. Selected to KSF", {248, 394, 145, 25}, false);
        row("CheckRam", "QCheckBox", "Include RAM Extension", {7, 376, 185, 24}, true, true, 1);
        row("CheckSeq", "QCheckBox", "Include Sequence Extension", {7, 400, 185, 25}, true, true, 1);
        // As wide as its style makes a button with a caption.
        moved("ButtonPlay", "QPushButton", "Play", {168, 448, 0, 0});
    }
    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, kind);
        QFETCH(QString, caption);
        QFETCH(QRect, place);
        QFETCH(bool, widened);
        QFETCH(bool, moved);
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
        if (moved) {
            QVERIFY(control->x() >= place.x());
            QCOMPARE(control->y(), place.y());
        } else {
            QCOMPARE(control->pos(), place.topLeft());
        }
        if (widened) {
            QCOMPARE(control->height(), place.height());
            QVERIFY(control->width() >= place.width());
        } else if (!place.size().isEmpty()) {
            QCOMPARE(control->size(), place.size());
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
        QCOMPARE(form->windowTitle(),
                 QStringLiteral("Veltrane %1.%2.%3")
                     .arg(BuildSettings::Major)
                     .arg(BuildSettings::Minor)
                     .arg(BuildSettings::Revision));

        // The window opens at its smallest: start-up narrows the client area
        // to the frame's right edge plus 1.8 times the bank list's left edge
        // (6111 twips as laid out, with the frame at its laid-out width); its
        // height stays.
        QWidget* client = form->Client();
        const QRect frame = form->Controls().frameInfo->geometry();
        const QSize smallest(frame.x() + frame.width() + 14, 431);
        QCOMPARE(client->size(), smallest);
        QCOMPARE(client->minimumSize(), smallest);
        QCOMPARE(form->width(), client->width());
        QVERIFY(form->menuBar()->isVisible());
        QCOMPARE(client->mapTo(form.get(), QPoint(0, 0)).y(), form->menuBar()->geometry().bottom() + 1);
        QCOMPARE(form->height(), form->menuBar()->height() + 431);

        // That is its smallest size; it can grow and be maximised.
        QCOMPARE(form->minimumSize(), form->size());
        QVERIFY(form->maximumSize().width() > form->width() && form->maximumSize().height() > form->height());
        QVERIFY(form->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(form->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(form->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    }

    // Whatever the window gains goes to the columns: the width through the
    // splitter, the height to the lists and the frame; the controls below
    // and beside them follow, and the splitter keeps its place for the run.
    void resizeGivesTheListsTheRoom()
    {
        Bank(programFolder->path(), "a1.pcm", {"Organ", "Piano 1"});
        // Small enough that the window opens whole on the test's screen.
        const ApplicationFont font(QStringLiteral("DejaVu Sans"), LaidOutPoints);
        QVERIFY2(font.Missing().isEmpty(), qPrintable(font.Missing()));
        auto form = Open();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QCOMPARE(form->Client()->size(), form->Client()->minimumSize());
        const MainControls& c = form->Controls();
        const QList<QWidget*> watched{c.listPcm,
                                      c.listInstruments,
                                      c.frameInfo,
                                      c.textSearch,
                                      static_cast<QWidget*>(c.checkSelectAll),
                                      c.buttonConvertAllWave,
                                      c.buttonConvertSelectedlKsf,
                                      c.checkSeq,
                                      c.pictureWaveform,
                                      c.checkAutoPlay};
        QList<QRect> smallest;
        for (const QWidget* control : watched)
            smallest.append(control->geometry());
        const QSize opened = form->size();

        form->resize(opened + QSize(300, 200));
        QTRY_COMPARE(form->Client()->size(), opened + QSize(300, 200) - QSize(0, form->menuBar()->height()));
        const int widened = c.listPcm->width() - smallest[0].width() + c.listInstruments->width() - smallest[1].width()
            + c.frameInfo->width() - smallest[2].width();
        QCOMPARE(widened, 300);
        QVERIFY(c.listPcm->width() > smallest[0].width());
        QVERIFY(c.listInstruments->width() > smallest[1].width());
        for (const QWidget* column : {c.listPcm, c.listInstruments})
            QCOMPARE(column->height(), smallest[0].height() + 200);
        QCOMPARE(c.frameInfo->height(), smallest[2].height() + 200);
        VerifyFollowsTheColumns(*form);
        QCOMPARE(c.checkSelectAll->geometry(), smallest[4].translated(0, 200));
        QCOMPARE(c.checkSeq->geometry(), smallest[7].translated(0, 200));
        // Inside the frame the waveform takes the room, "Auto Play" stays at the bottom.
        QCOMPARE(c.pictureWaveform->width(), smallest[8].width() + c.frameInfo->width() - smallest[2].width());
        QCOMPARE(c.pictureWaveform->height(), smallest[8].height() + 200);
        QCOMPARE(c.checkAutoPlay->geometry(), smallest[9].translated(0, 200));

        // The handle between the lists gives the instrument list more of the width.
        auto* splitter = form->findChild<QSplitter*>("SplitterColumns");
        QVERIFY(splitter);
        QSplitterHandle* handle = splitter->handle(1);
        const QPoint grip = handle->rect().center();
        const int bankListWidth = c.listPcm->width();
        const int instrumentListWidth = c.listInstruments->width();
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        QTest::mouseMove(handle, grip - QPoint(40, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grip - QPoint(40, 0));
        // The handle's grip lies within a pixel of the pointer.
        QTRY_VERIFY(c.listPcm->width() < bankListWidth - 35);
        const int moved = bankListWidth - c.listPcm->width();
        QVERIFY2(std::abs(moved - 40) <= 1, qPrintable(QString::number(moved)));
        QCOMPARE(c.listInstruments->width(), instrumentListWidth + moved);
        VerifyFollowsTheColumns(*form);
        // The reset after every export keeps it.
        form->RunStartUp();
        QCOMPARE(c.listInstruments->width(), instrumentListWidth + moved);

        // Back at the smallest size, everything stands where it opened.
        form->resize(opened);
        QTRY_COMPARE(form->Client()->size(), opened - QSize(0, form->menuBar()->height()));
        for (qsizetype k = 0; k < watched.size(); ++k)
            QCOMPARE(watched[k]->geometry(), smallest[k]);
    }

    void controlsFitTheWindow()
    {
        auto form = Open();
        const MainControls& c = form->Controls();
        QWidget* client = form->Client();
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
        for (QLabel* label : client->findChildren<QLabel*>()) {
            if (!label->wordWrap())
                QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(),
                         qPrintable(label->objectName()));
        }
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

    // Every menu and item has its access letter; the usual keys show beside
    // their items.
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
        QCOMPARE(file->title(), QStringLiteral("&File"));
        QCOMPARE(help->title(), QStringLiteral("&Help"));
        auto* format = form->findChild<QMenu*>("MFormat");
        QVERIFY(format);
        QCOMPARE(file->actions()[2], format->menuAction());
        QCOMPARE(format->title(), QStringLiteral("F&ormat"));

        QCOMPARE(Items(*file),
                 QStringList({"MPCMPath:&PCM Path:Ctrl+O", "MOpenWavFolder:&Open WAV Folder", "MFormat:F&ormat", "-",
                              "MFExit:E&xit:Ctrl+Q"}));
        QCOMPARE(Items(*help), QStringList({"MHKeyboardShortcuts:&Keyboard Shortcuts:F1", "MHAbout:&About"}));
        // Five exclusive choices, WAV at every start.
        QStringList formats;
        for (const QAction* choice : format->actions()) {
            QVERIFY(choice->isCheckable());
            QVERIFY(choice->actionGroup() && choice->actionGroup()->isExclusive());
            formats.append(choice->objectName() + ':' + choice->text() + (choice->isChecked() ? "*" : ""));
        }
        QCOMPARE(formats,
                 QStringList({"MFormatWav:&WAV*", "MFormatFlac:&FLAC", "MFormatAiff:&AIFF",
                              "MFormatSfz:&SFZ instrument", "MFormatSf2:SF&2 SoundFont"}));
    }

    // The keys work as the menus show them.
    void menuKeys()
    {
        auto form = Open();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        auto* file = form->findChild<QMenu*>("MFile");
        QTest::keyClick(form.get(), Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(file->isVisible());
        QTest::keyClick(file, Qt::Key_Escape);
        QTRY_VERIFY(!file->isVisible());
        QTest::keyClick(form.get(), Qt::Key_F10);
        QTRY_VERIFY(file->isVisible());
        QTest::keyClick(file, Qt::Key_Escape);
        QTRY_VERIFY(!file->isVisible());

        fakes->folderBrowse.answer.clear();
        QTest::keyClick(form.get(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(fakes->folderBrowse.calls.size(), 1);

        QTest::keyClick(form.get(), Qt::Key_F1);
        QCOMPARE(fakes->messageBoxes.boxes.size(), 1);
        const QString keys = fakes->messageBoxes.boxes[0].text;
        for (const char* key : {"Ctrl+O", "Ctrl+Q", "F1", "F10", "Alt", "Tab", "Up", "Down", "Page Up", "Home", "End",
                                "Space", "Esc", "Menu key", "Shift+F10"})
            QVERIFY2(keys.contains(QLatin1String(key)), key);

        QTest::keyClick(form.get(), Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(form->isHidden());
        QVERIFY(fakes->audio.stops >= 1);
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

    // An empty folder tells, in the instrument list, where banks come from;
    // a folder with banks shows none of it.
    void emptyFolderHint()
    {
        auto form = OpenMainForm();
        const QLabel* hint = form->NoBanksHint();
        QVERIFY(hint->isVisible());
        QCOMPARE(hint->text(),
                 "No .pcm banks in " + QDir::toNativeSeparators(programFolder->path())
                     + ": File > PCM Path\u2026 or drop a folder here");
        QVERIFY(form->Controls().listInstruments->viewport()->rect().contains(hint->geometry()));
        Bank(otherFolder->path(), "a1.pcm", {"Organ"});
        QVERIFY(form->OpenPcmFolder(otherFolder->path()));
        QVERIFY(!hint->isVisible());
        QVERIFY(QFile::remove(otherFolder->path() + "/a1.pcm"));
        QVERIFY(form->OpenPcmFolder(otherFolder->path()));
        QVERIFY(hint->isVisible());
        QVERIFY(hint->text().contains(QDir::toNativeSeparators(otherFolder->path()) + ":"));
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
        // The window lists its own cache folders before the scan begins; only
        // the scan's listing, off the window's thread, is the slow one.
        int listing = 1;
        std::function<void()> holdTheScan;
        holdTheScan = [&] {
            if (QThread::currentThread() != QCoreApplication::instance()->thread())
                stall.Hold();
            else
                files.Before(FileOperation::List, ++listing, holdTheScan);
        };
        files.Before(FileOperation::List, listing, holdTheScan);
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
        auto form = OpenMainForm();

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
        auto form = OpenMainForm();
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
        // The box opens over the window once it shows, not on an empty screen before it.
        auto form = std::make_unique<MainForm>(fakes->shell(), programFolder->path(), nullptr, *roomyFiles);
        QCoreApplication::processEvents();
        QVERIFY(fakes->messageBoxes.boxes.isEmpty());
        form->show();
        QTRY_COMPARE(fakes->messageBoxes.boxes.size(), 1);
        QVERIFY(form->isVisible());
        const MainControls& c = form->Controls();
        QCOMPARE(form->State().catalogue.Count(), CatalogueCapacity);
        QCOMPARE(c.listPcm->count(), 6);
        QCOMPARE(
            Boxes(fakes->messageBoxes),
            QStringList{QStringLiteral(
                "warning: 190 instruments were left out: the catalogue holds at most 8000 instruments; the first of "
                "them is in big6.pcm.")});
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
        QCOMPARE(
            fakes->messageBoxes.boxes[1].text,
            QStringLiteral("1555 instruments were left out: the catalogue holds at most 8000 instruments; the first "
                           "of them is in big6.pcm."));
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

    // A second copy running for the same user previews into a folder of its
    // own, empties only that one and takes it away when it ends.
    void secondCopyLeavesTheCacheAlone()
    {
        Bank(programFolder->path(), "a1.pcm", {"Organ", "Piano 1"});
        auto first = OpenMainForm();
        ClickRow(first->Controls().listPcm, 0);
        ClickRow(first->Controls().listInstruments, 1);
        const QStringList cached = Entries(PreviewFolder());
        QCOMPARE(cached, (QStringList{"0_0.wav", "0_1.wav"}));
        {
            auto second = OpenMainForm();
            const QString own = QStringLiteral("pa1x-%1").arg(QCoreApplication::applicationPid());
            QCOMPARE(second->Session().Folder(), tempFolder->path() + "/" + own + "/");
            ClickRow(second->Controls().listPcm, 0);
            ClickRow(second->Controls().listInstruments, 0);
            QCOMPARE(Entries(second->Session().Folder()), cached);
            second->RunStartUp();
            second->Exit();
            QCOMPARE(Entries(PreviewFolder()), cached);
        }
        QCOMPARE(Entries(tempFolder->path()), (QStringList{"pa1x", "pa1x.lock"}));
        QCOMPARE(Entries(PreviewFolder()), cached);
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
        auto form = OpenMainForm();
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
        // Where the lists stand as laid out, widened for 16 letters.
        QCOMPARE(c.textSearch->y(), 336);
        QCOMPARE(c.textSearch->height(), 20);
        QCOMPARE(c.listPcm->pos(), QPoint(8, 24));
        QCOMPARE(c.listPcm->height(), 306);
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
        QCOMPARE(form->Client()->width(), c.frameInfo->geometry().right() + 1 + 14);
        QCOMPARE(c.textSearch->x(), c.listInstruments->x());
        QCOMPARE(c.textSearch->width(), c.listInstruments->width());
    }
};

QTEST_MAIN(TestMainForm)
#include "test_main_form.moc"
