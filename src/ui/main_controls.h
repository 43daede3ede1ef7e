#pragma once

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QPushButton;
class QWidget;
class WaveformView;

// The main window's controls, each named (objectName) as in the window's
// layout. The PCM folder's file list has no control of its own: the window
// keeps the folder and its bank names as state, and ListPCM shows them.
struct MainControls {
    QLabel* labelMsg = nullptr;
    QLabel* labelNoInstruments = nullptr;
    QListWidget* listPcm = nullptr;
    QListWidget* listInstruments = nullptr;
    QGroupBox* frameInfo = nullptr;
    QLabel* labelPcmInfo = nullptr;
    QLabel* labelPcmSize = nullptr;
    QLabel* labelWaveInfo = nullptr;
    QLabel* labelWaveSize = nullptr;
    QLabel* labelWaveRate = nullptr;
    QLabel* labelWaveDutartion = nullptr;
    QLabel* labelWavePitch = nullptr;  // "Pitch : ", below LabelWaveDutartion
    QLabel* labelInstrumentInfo = nullptr;
    QLabel* labelPcmFile = nullptr;
    QLabel* labelSequence = nullptr;
    WaveformView* pictureWaveform = nullptr;  // the previewed sample, below LabelSequence
    QCheckBox* checkAutoPlay = nullptr;
    QCheckBox* checkSelectAll = nullptr;
    QLineEdit* textSearch = nullptr;
    QPushButton* buttonConvertAllWave = nullptr;
    QPushButton* buttonConvertSelectedlWave = nullptr;
    QPushButton* buttonConvertSelectedlKsf = nullptr;
    QCheckBox* checkRam = nullptr;
    QCheckBox* checkSeq = nullptr;
    QPushButton* buttonPlay = nullptr;  // below the visible area
};

struct MainMenus {
    QMenu* file = nullptr;
    QAction* pcmPath = nullptr;
    QAction* openWavFolder = nullptr;
    // "Format": what the exports and the drag-out write, one of the three
    // checked, WAV at every start.
    QMenu* format = nullptr;
    QAction* formatWav = nullptr;
    QAction* formatFlac = nullptr;
    QAction* formatAiff = nullptr;
    QAction* formatSfz = nullptr;
    QAction* formatSf2 = nullptr;
    QAction* exit = nullptr;
    QMenu* help = nullptr;
    QAction* about = nullptr;
};

// The client area as laid out, in twips; the controls may grow it, and
// start-up narrows it afterwards.
inline constexpr int ClientWidthTwips = 6645;
inline constexpr int ClientHeightTwips = 6465;

// Makes every control in `client` at its place, with its caption, initial
// state and font (the application's, which follows the desktop's). Where the
// font needs more room than laid out, for a caption or the largest value a
// label can show, the controls and `client` grow, keeping the arrangement.
MainControls BuildMainControls(QWidget* client);
// Adds the "File" and "Help" menus to `menuBar`.
MainMenus BuildMainMenus(QMenuBar* menuBar);
