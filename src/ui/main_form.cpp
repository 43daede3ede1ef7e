#include "main_form.h"

#include "build_settings.h"
#include "catalogue/folder_scan.h"
#include "catalogue/instrument_view.h"
#include "export/wave_names.h"
#include "preview/folder_files.h"
#include "start/start_arguments.h"
#include "ui/about_form.h"
#include "ui/column_splitter.h"
#include "ui/error_paragraph.h"
#include "ui/export_commands.h"
#include "ui/instrument_drag.h"
#include "ui/instrument_list_input.h"
#include "ui/instrument_menu.h"
#include "ui/instrument_preview.h"
#include "ui/keyboard_shortcuts.h"
#include "ui/line_tool_tips.h"
#include "ui/list_views.h"
#include "ui/off_window_thread.h"
#include "ui/scan_report.h"
#include "ui/twips.h"
#include "ui/wav_folder_command.h"
#include "wave/wave_header.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// The start-up width's right margin: 1.8 times the bank list's left edge.
constexpr double RightMarginPerListLeft = 1.8;

// One local folder or bank, as `veltrane PATH` takes one; anything else is
// not offered to the window.
QString DroppedPath(const QMimeData* data)
{
    if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls().constFirst().isLocalFile())
        return {};
    const QString path = data->urls().constFirst().toLocalFile();
    const QFileInfo info(path);
    if (info.isDir() || info.fileName().endsWith(QStringLiteral(".pcm"), Qt::CaseInsensitive))
        return path;
    return {};
}

}  // namespace

MainForm::MainForm(const Shell& shell, const QString& programFolder, QWidget* parent, FileSystem& files,
                   const SoundEncoding* encoding)
    : QMainWindow(parent), shell(shell), files(files), encoding(encoding),
      session(shell.functions.GetTempFolder(), shell.functions.GetCacheFolder(), files, encoding)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/veltrane.svg")));
    setAcceptDrops(true);
    state.programFolder = programFolder;

    client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    client->setFixedSize(TwipsToPixels(ClientWidthTwips), TwipsToPixels(ClientHeightTwips));
    controls = BuildMainControls(client);
    ArrangeSmallest();
    menus = BuildMainMenus(menuBar());
    MakeNoBanksHint();

    connect(menus.pcmPath, &QAction::triggered, this, &MainForm::ChoosePcmFolder);
    connect(menus.exit, &QAction::triggered, this, &MainForm::Exit);
    connect(menus.keyboardShortcuts, &QAction::triggered, this, &MainForm::ShowKeyboardShortcuts);
    connect(menus.about, &QAction::triggered, this, &MainForm::AboutRequested);
    connect(this, &MainForm::AboutRequested, this, [this] { AboutForm::ShowOver(*this, this->shell.linkOpener); });
    // F10 opens the first menu, as on other Linux desktops' programs.
    connect(new QShortcut(QKeySequence(Qt::Key_F10), this), &QShortcut::activated, this,
            [this] { menuBar()->setActiveAction(menus.file->menuAction()); });
    MakeFeatures();

    startingUp = true;
    RunStartUp();
    startingUp = false;
    setMinimumSize(OpeningSize());
    resize(OpeningSize());
}

// The layout's arrangement, grown for the font and narrowed as start-up
// narrowed it, is the smallest the client area takes; beyond it the
// columns share the room. Where the screen is smaller still, the client
// area scrolls.
void MainForm::ArrangeSmallest()
{
    MatchListHeights();
    SetStartUpWidth();
    AlignSearchWithInstruments();
    client->setMinimumSize(client->size());
    client->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    columns = new ColumnSplitter(*client, {controls.listPcm, controls.listInstruments, controls.frameInfo});
    scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("ClientScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(client);
    setCentralWidget(scroll);
}

// The whole window at its smallest, but never larger than the room the
// screen gives windows; the client area scrolls within what is left.
QSize MainForm::OpeningSize() const
{
    const QSize whole = client->minimumSize() + QSize(0, menuBar()->sizeHint().height());
    const QScreen* shown = screen();
    if (!shown)
        return whole;
    return whole.boundedTo(shown->availableGeometry().size());
}

void MainForm::MakeFeatures()
{
    const MainControls& c = controls;
    listViews = std::make_unique<ListViews>(
        *this,
        ListViewControls{c.listPcm, c.listInstruments, c.checkSelectAll, c.textSearch, c.labelNoInstruments,
                         c.labelPcmSize},
        shell.messageBoxes,
        ListViewState{state.pcmFolder, state.pcmFiles, state.catalogue, state.view, state.lastBankSize}, files);

    exportCommands = std::make_unique<ExportCommands>(
        *this, ExportControls{c.buttonConvertAllWave, c.buttonConvertSelectedlWave, c.listPcm, c.checkSeq, c.checkRam},
        shell.messageBoxes, state.pcmFolder, [this] { return state.catalogue.Count(); },
        OutputFolder(state.programFolder), state.format, files, encoding);
    connect(exportCommands.get(), &ExportCommands::ExportStarted, this, [this] { setEnabled(false); });
    connect(exportCommands.get(), &ExportCommands::ExportEnded, this, [this] { setEnabled(true); });
    connect(exportCommands.get(), &ExportCommands::ProgressCaption, this, &MainForm::ShowProgressCaption);
    connect(exportCommands.get(), &ExportCommands::Finished, this, &MainForm::RunStartUp);

    preview = std::make_unique<InstrumentPreview>(
        *this,
        PreviewControls{c.listInstruments, c.listPcm, c.buttonPlay, c.checkSelectAll, c.checkAutoPlay, c.labelPcmFile,
                        c.labelSequence, c.labelWaveSize, c.labelWaveRate, c.labelWaveDutartion, c.labelWavePitch,
                        c.pictureWaveform},
        shell.audio, shell.messageBoxes, session, state.view, state.catalogue);

    if (auto* tips = qobject_cast<LineToolTips*>(c.listInstruments->itemDelegate()))
        tips->SetDetail([this](int row) { return preview->LinePitch(row); });

    drag = std::make_unique<InstrumentDrag>(
        *this, DragControls{c.listInstruments, c.listPcm, c.checkSelectAll, c.checkSeq, c.checkRam}, shell.messageBoxes,
        session, state.view, state.catalogue, state.format);

    wavFolder = std::make_unique<WavFolderCommand>(menus.openWavFolder, OutputFolder(state.programFolder),
                                                   shell.linkOpener, shell.messageBoxes, this, files);

    instrumentMenu = std::make_unique<InstrumentMenu>(
        *this, InstrumentMenuControls{c.listInstruments, c.listPcm, menus.openWavFolder}, shell.clipboard,
        shell.messageBoxes, state.view, state.catalogue);
    connect(instrumentMenu.get(), &InstrumentMenu::PlayRequested, preview.get(), &InstrumentPreview::PlayInstrument);
    connect(instrumentMenu.get(), &InstrumentMenu::ExportRequested, exportCommands.get(),
            &ExportCommands::ExportInstruments);
    connect(instrumentMenu.get(), &InstrumentMenu::SamplerExportRequested, exportCommands.get(),
            &ExportCommands::ExportSamplerInstrument);
    FollowListInput();
    FollowFormatMenu();
}

// One object decides what the user did on the instrument list; the
// features only hear of it.
void MainForm::FollowListInput()
{
    listInput = std::make_unique<InstrumentListInput>(*controls.listInstruments);
    InstrumentListInput* input = listInput.get();
    connect(input, &InstrumentListInput::PreviewRequested, preview.get(), &InstrumentPreview::PreviewInstrument);
    connect(input, &InstrumentListInput::PlayRequested, preview.get(), &InstrumentPreview::PlayInstrument);
    connect(input, &InstrumentListInput::StopRequested, this, [this] { shell.audio.StopSound(); });
    connect(input, &InstrumentListInput::DragRequested, drag.get(), &InstrumentDrag::StartDrag);
    connect(input, &InstrumentListInput::MenuRequestedAt, instrumentMenu.get(), &InstrumentMenu::ShowAt);
    connect(input, &InstrumentListInput::MenuRequestedByKey, instrumentMenu.get(),
            &InstrumentMenu::ShowBelowCurrentLine);
}

void MainForm::FollowFormatMenu()
{
    const QList<std::pair<QAction*, SampleFormat>> items = {{menus.formatWav, SampleFormat::Wav},
                                                            {menus.formatFlac, SampleFormat::Flac},
                                                            {menus.formatAiff, SampleFormat::Aiff},
                                                            {menus.formatSfz, SampleFormat::Sfz},
                                                            {menus.formatSf2, SampleFormat::Sf2}};
    for (const auto& [action, format] : items)
        connect(action, &QAction::triggered, this, [this, format = format] { state.format = format; });
}

MainForm::~MainForm() = default;

bool MainForm::DirExists(const QString& path)
{
    return ::DirExists(path);
}

// Every step stands on its own: none of them reports failure, and a step
// that finds nothing to do leaves the rest to run.
void MainForm::RunStartUp()
{
    state.catalogue.Clear();
    // The list heights, the window's width and the search box's place are
    // the arrangement's own (ArrangeSmallest): the user's resize and the
    // splitter's position stay for the run, through every export.
    state.pcmFolder = state.programFolder;
    ShowTitle();
    // The scan hands the new bank list to the preview session, which empties
    // the preview folder: its files are named for the old list.
    ScanPcmFolder();
    InitWaveHeader();
    // The filter state needs no step of its own: the scan rebuilds the
    // instrument view, which leaves the filter agreeing with the
    // list.
}

void MainForm::MatchListHeights()
{
    QRect place = controls.listPcm->geometry();
    place.setHeight(controls.listInstruments->height());
    controls.listPcm->setGeometry(place);
}

void MainForm::SetStartUpWidth()
{
    const QRect frame = controls.frameInfo->geometry();
    const int width = qRound(frame.x() + frame.width() + RightMarginPerListLeft * controls.listPcm->x());
    client->setFixedWidth(width);
}

void MainForm::AlignSearchWithInstruments()
{
    QRect place = controls.textSearch->geometry();
    place.setLeft(controls.listInstruments->x());
    place.setWidth(controls.listInstruments->width());
    controls.textSearch->setGeometry(place);
}

void MainForm::ShowTitle()
{
    setWindowTitle(QString::fromUtf8(BuildSettings::TitleAndVersion));
}

// The scan reads every bank, which a slow disk or mount can stall, so it
// runs off the window's thread; the window answers meanwhile, and a scan
// begun then (by an export's end or "PCM Path") wins over this one.
void MainForm::ScanPcmFolder()
{
    const int scanning = ++scans;
    // The new list makes any conversion running void.
    session.StopConverting();
    // A start-up that reads slowly shows the window meanwhile instead of
    // nothing at all; the banks fill it when they are read.
    FolderScan scan =
        RunOffWindowThread([folder = state.pcmFolder, &files = files] { return ::ScanPcmFolder(folder, files); },
                           [this] {
                               if (startingUp && !isVisible())
                                   show();
                           });
    if (scanning != scans)
        return;
    // First, while the window still holds the old banks: a preview begun
    // during the scan that is converting one of them ends here.
    const QList<Error> undeleted = session.UseBanks(state.pcmFolder, scan.pcmFiles);
    state.pcmFiles = scan.pcmFiles;
    state.catalogue = std::move(scan.catalogue);
    if (!scan.lastBankSize.isEmpty())
        state.lastBankSize = scan.lastBankSize;
    {
        // Clearing the list is no selection by the user; the views follow
        // the new list through RebuildAfterScan below.
        const QSignalBlocker quiet(controls.listPcm);
        controls.listPcm->clear();
        controls.listPcm->addItems(state.pcmFiles);
    }
    controls.labelMsg->setText(scan.message);
    ClearInstrumentList();
    // Every export ends with a rescan of the same banks; what the user was
    // told already is not told again until something changes.
    const QList<MessageParagraph> report = ScanReport(scan);
    if (!report.isEmpty() && report != shownScanReport)
        Warn(report);
    shownScanReport = report;
    ReportUndeleted(undeleted);
    ShowNoBanksHint();
    listViews->RebuildAfterScan(scan.damaged);
    preview->ForgetBanks();
    emit PcmFolderScanned();
}

// The banks' positions may have changed, so no line of the old list would
// still lead to its instrument.
void MainForm::ClearInstrumentList()
{
    controls.listInstruments->clear();
    controls.labelNoInstruments->setText(InstrumentCountText(0));
}

void MainForm::EmptyPreviewFolder()
{
    ReportUndeleted(session.Empty());
}

// A file the cache cannot lose keeps its room, in memory perhaps, until
// the user sees to it.
void MainForm::ReportUndeleted(const QList<Error>& undeleted)
{
    if (undeleted.isEmpty())
        return;
    Warn({ErrorParagraph(QStringLiteral("These files of the preview cache could not be deleted:"), undeleted)});
}

// A box asked for before the window shows (the start-up's scan) waits for
// it, so it opens over the window instead of on an empty screen.
void MainForm::Warn(const QList<MessageParagraph>& paragraphs)
{
    if (isVisible()) {
        shell.messageBoxes.ShowList(this, paragraphs, MessageIcon::Warning);
        return;
    }
    pendingWarnings.append(paragraphs);
}

void MainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        FitFrameOnScreen();
    if (pendingWarnings.isEmpty())
        return;
    // The window system maps the window after this event: the box follows.
    QMetaObject::invokeMethod(
        this,
        [this] {
            const QList<QList<MessageParagraph>> warnings = std::exchange(pendingWarnings, {});
            for (const QList<MessageParagraph>& paragraphs : warnings)
                shell.messageBoxes.ShowList(this, paragraphs, MessageIcon::Warning);
        },
        Qt::QueuedConnection);
}

// The frame is known once the window shows: the window with its frame
// stands within the room the screen gives windows, the client area
// scrolling where it must.
void MainForm::FitFrameOnScreen()
{
    const QScreen* shown = screen();
    if (!shown)
        return;
    const QRect room = shown->availableGeometry();
    const QSize frame = frameGeometry().size() - size();
    const QSize fits = size().boundedTo(room.size() - frame);
    setMinimumSize(minimumSize().boundedTo(fits));
    resize(fits);
    QRect placed = frameGeometry();
    // Where the frame is wider than the room after all, its left edge wins.
    placed.moveLeft(std::max(room.left(), std::min(placed.left(), room.right() + 1 - placed.width())));
    placed.moveTop(std::max(room.top(), std::min(placed.top(), room.bottom() + 1 - placed.height())));
    if (placed.topLeft() != frameGeometry().topLeft())
        move(placed.topLeft());
}

// In the instrument list's place while the folder holds no bank: where
// banks come from.
void MainForm::MakeNoBanksHint()
{
    QWidget* inside = controls.listInstruments->viewport();
    noBanksHint = new QLabel(inside);
    noBanksHint->setObjectName(QStringLiteral("LabelNoBanks"));
    noBanksHint->setWordWrap(true);
    noBanksHint->setAlignment(Qt::AlignCenter);
    noBanksHint->setTextFormat(Qt::PlainText);
    noBanksHint->setAttribute(Qt::WA_TransparentForMouseEvents);
    noBanksHint->setFont(QApplication::font());
    noBanksHint->setEnabled(false);
    auto* place = new QVBoxLayout(inside);
    place->addWidget(noBanksHint);
    noBanksHint->hide();
}

void MainForm::ShowNoBanksHint()
{
    noBanksHint->setText(QStringLiteral("No .pcm banks in %1: File > PCM Path\u2026 or drop a folder here")
                             .arg(QDir::toNativeSeparators(state.pcmFolder)));
    noBanksHint->setVisible(state.pcmFiles.isEmpty());
}

void MainForm::ShowKeyboardShortcuts()
{
    shell.messageBoxes.Show(this, KeyboardShortcutsText(), MessageIcon::Information);
}

// The window system draws the caption, and the window's own loop keeps
// running through an export, so nothing needs repainting here.
void MainForm::ShowProgressCaption(const QString& caption)
{
    setWindowTitle(caption);
}

void MainForm::ChoosePcmFolder()
{
    const QString folder =
        shell.folderBrowse.BrowseForFolder(this, state.pcmFolder, QStringLiteral("Please select a folder:"));
    if (folder.isEmpty())
        return;
    UsePcmFolder(folder);
}

void MainForm::UsePcmFolder(const QString& folder)
{
    state.pcmFolder = folder;
    // A folder the user picks is reported afresh, even the same one.
    shownScanReport.clear();
    // The scan empties the preview cache: its files are named by positions
    // in the old bank list.
    ScanPcmFolder();
}

QString MainForm::OpenPath(const QString& path)
{
    const StartArguments start = StartOnPath(path);
    if (!start.problem.isEmpty())
        return start.problem;
    if (!OpenPcmFolder(start.pcmFolder, start.bank))
        return QStringLiteral("The bank \"%1\" is not among the banks listed in its folder.").arg(start.bank);
    return {};
}

void MainForm::dragEnterEvent(QDragEnterEvent* event)
{
    if (!DroppedPath(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainForm::dropEvent(QDropEvent* event)
{
    const QString path = DroppedPath(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    const QString problem = OpenPath(path);
    if (!problem.isEmpty())
        shell.messageBoxes.Show(this, problem, MessageIcon::Warning);
}

bool MainForm::OpenPcmFolder(const QString& folder, const QString& bank)
{
    UsePcmFolder(folder);
    if (bank.isEmpty())
        return true;
    const QList<QListWidgetItem*> lines = controls.listPcm->findItems(bank, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (lines.isEmpty())
        return false;
    // Selecting the line lists its instruments, as a click on it does.
    controls.listPcm->setCurrentItem(lines.constFirst());
    controls.listPcm->scrollToItem(lines.constFirst());
    return true;
}

void MainForm::EndOnRequest()
{
    shell.audio.StopSound();
    (void)session.Empty();
    // Every event loop running ends, an export's (whose run is let finish)
    // and a box's too, whatever window refuses to close; the program's own
    // loop, should it not run yet, ends as soon as it starts.
    QCoreApplication::exit(0);
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

void MainForm::EndAtExit()
{
    shell.audio.StopSound();
    session.Release();
}

void MainForm::Exit()
{
    shell.audio.StopSound();
    close();
}

void MainForm::closeEvent(QCloseEvent* event)
{
    // A disabled window (an export or the About window is running) cannot be
    // closed, as on the platform the program comes from; closing it in the
    // middle of an export would end the program under the running loop.
    // The window a slow start-up shows meanwhile waits for it likewise:
    // the program's loop has not begun, so nothing could end it yet.
    if (!isEnabled() || startingUp) {
        event->ignore();
        return;
    }
    ShutDown();
    event->accept();
}

void MainForm::ShutDown()
{
    shell.audio.StopSound();
    // A conversion or a drag's files that a slow mount holds up are given
    // up with the window answering, as a rescan gives them up.
    session.StopConverting();
    // The program is ending: nobody is left to read about a file that stays.
    (void)session.Empty();
    // Ends the program even while other windows are still open.
    QCoreApplication::quit();
}
