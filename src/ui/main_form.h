#pragma once

#include "preview/preview_session.h"
#include "shell/shell.h"
#include "ui/main_controls.h"
#include "ui/main_state.h"

#include <QMainWindow>

#include <memory>

class ColumnSplitter;
class ExportCommands;
class InstrumentDrag;
class InstrumentListInput;
class InstrumentMenu;
class InstrumentPreview;
class ListViews;
class QLabel;
class QScrollArea;
class WavFolderCommand;

// The program's working window. It owns the controls, the state and the
// preview session, and makes the feature objects, handing each only the
// controls, services and parts of the state it uses; they tell the window
// what happened through their signals.
class MainForm : public QMainWindow {
    Q_OBJECT

public:
    // Loading the window runs the start-up sequence, so the window comes up
    // with `programFolder`'s banks listed. The scan, the exports and the
    // preview cache touch files through `files` alone; the exports and the
    // drag-out encode FLAC and AIFF files through `encoding`, and without
    // one each such file fails with the reason.
    MainForm(const Shell& shell, const QString& programFolder, QWidget* parent = nullptr,
             FileSystem& files = SystemFiles(), const SoundEncoding* encoding = nullptr);
    ~MainForm() override;

    // True when `path` names an existing directory; any failure gives false.
    static bool DirExists(const QString& path);

    // Resets the window to the program folder's banks; runs at load and again
    // after every export.
    void RunStartUp();
    // Lists the PCM folder's banks, indexes their instruments, hands the new
    // list to the preview session (which empties the cache, named for the
    // old list) and reports damaged banks in one warning box, and cache
    // files that could not be deleted in another.
    void ScanPcmFolder();
    // Deletes the cached preview files, if the preview folder exists, and
    // the files made for drags in its drag folder; other subfolders stay.
    void EmptyPreviewFolder();
    // "PCM Path": asks for a new PCM folder and lists its banks; a cancelled
    // picker keeps the current folder.
    void ChoosePcmFolder();
    // "Exit": stops the sound and closes the window, which ends the program.
    void Exit();
    // Ends the program as "Exit" does, even while an export or the About
    // window holds the window: for a signal or a lost display. The sound
    // stops and the preview cache is emptied at once.
    void EndOnRequest();
    // The program is ending without returning to the window: the sound
    // stops, the preview cache is emptied and a private one removed.
    void EndAtExit();
    // Lists `folder`'s banks as if it had been picked through "PCM Path" and,
    // when `bank` is given, selects that bank and lists its instruments.
    // False when `bank` is not among the banks listed.
    bool OpenPcmFolder(const QString& folder, const QString& bank = QString());
    // Lists the folder `path`, or the folder of the bank `path` with that
    // bank selected, as `veltrane PATH` does; a file dropped on the window
    // comes here. Tells why a path could not be opened; empty when it was.
    QString OpenPath(const QString& path);

    // What tests and the window's own code look at.
    const MainState& State() const { return state; }
    const PreviewSession& Session() const { return session; }
    const MainControls& Controls() const { return controls; }
    const MainMenus& Menus() const { return menus; }
    // The area the controls stand in, inside the window's scrolling area.
    QWidget* Client() const { return client; }
    QScrollArea* ClientScroll() const { return scroll; }
    QLabel* NoBanksHint() const { return noBanksHint; }
    ListViews& Views() { return *listViews; }
    ExportCommands& Exports() { return *exportCommands; }
    InstrumentPreview& Preview() { return *preview; }
    InstrumentDrag& Drag() { return *drag; }
    InstrumentMenu& InstrumentsMenu() { return *instrumentMenu; }

signals:
    // "About" was chosen.
    void AboutRequested();
    // A scan rebuilt the bank list and the catalogue; no bank is selected.
    void PcmFolderScanned();

protected:
    // Closing by any means runs the shut-down.
    void closeEvent(QCloseEvent* event) override;
    // The warnings of the start-up's scan open once the window shows.
    void showEvent(QShowEvent* event) override;
    // A folder or bank dropped on the window is opened as `veltrane PATH` opens it.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void ArrangeSmallest();
    QSize OpeningSize() const;
    void FitFrameOnScreen();
    void MatchListHeights();
    void SetStartUpWidth();
    void AlignSearchWithInstruments();
    void ShowTitle();
    void ClearInstrumentList();
    void MakeFeatures();
    void FollowListInput();
    void ShowProgressCaption(const QString& caption);
    void FollowFormatMenu();
    void ReportUndeleted(const QList<Error>& undeleted);
    void Warn(const QList<MessageParagraph>& paragraphs);
    void MakeNoBanksHint();
    void ShowNoBanksHint();
    void ShowKeyboardShortcuts();
    // Makes `folder` the PCM folder and lists its banks, as "PCM Path" does.
    void UsePcmFolder(const QString& folder);
    void ShutDown();

    Shell shell;
    FileSystem& files;
    const SoundEncoding* encoding;
    MainState state;
    PreviewSession session;
    QWidget* client = nullptr;
    QScrollArea* scroll = nullptr;
    ColumnSplitter* columns = nullptr;
    QLabel* noBanksHint = nullptr;
    QList<QList<MessageParagraph>> pendingWarnings;  // asked for before the window showed
    MainControls controls;
    MainMenus menus;
    QList<MessageParagraph> shownScanReport;  // the damage the last scan reported
    int scans = 0;                            // scans begun, so a scan overtaken by a newer one is dropped
    bool startingUp = false;                  // the constructor's start-up is running
    // Last, so they let go of the controls before the controls go.
    std::unique_ptr<ListViews> listViews;
    std::unique_ptr<ExportCommands> exportCommands;
    std::unique_ptr<InstrumentPreview> preview;
    std::unique_ptr<InstrumentDrag> drag;
    std::unique_ptr<WavFolderCommand> wavFolder;
    std::unique_ptr<InstrumentMenu> instrumentMenu;
    // Last of all, so no input reaches a feature that is gone.
    std::unique_ptr<InstrumentListInput> listInput;
};
