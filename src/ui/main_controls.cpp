#include "main_controls.h"

#include "ui/twips.h"
#include "ui/waveform_view.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

namespace {

// The system's UI font at the point size the layout was drawn for.
QFont UiFont(double points, bool bold)
{
    QFont font = QApplication::font();
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

constexpr double CaptionPoints = 8.25;
constexpr double ListPoints = 9.75;

// Labels inside the frame have only a place; they reach to the frame's
// right margin and are as tall as the labels outside it.
constexpr int FrameWidthTwips = 2175;
constexpr int FrameMarginTwips = 120;
constexpr int FrameLineHeightTwips = 255;
// The waveform fills the free space between "Sequence : " and "Auto Play",
// a line's gap from each, with the frame's margin on both sides.
constexpr int WaveformTopTwips = 3480;
constexpr int WaveformHeightTwips = 840;

template <typename Control>
Control* Place(Control* control, const char* name, const QRect& place, const QFont& font)
{
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(place);
    control->setFont(font);
    return control;
}

QLabel* AddLabel(QWidget* parent, const char* name, const QString& caption, const QRect& place, bool bold = true)
{
    auto* label = Place(new QLabel(caption, parent), name, place, UiFont(CaptionPoints, bold));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QRect FramePlace(int left, int top)
{
    return TwipRect(left, top, FrameWidthTwips - left - FrameMarginTwips, FrameLineHeightTwips);
}

QLabel* AddFrameLabel(QWidget* frame, const char* name, const QString& caption, int left, int top, bool bold)
{
    return AddLabel(frame, name, caption, FramePlace(left, top), bold);
}

// A check box is never narrower than its caption: the system's font may be
// wider than the one the layout was drawn for, and each box has room to its
// right.
QCheckBox* AddCheck(QWidget* parent, const char* name, const QString& caption, const QRect& place, bool checked)
{
    auto* check = Place(new QCheckBox(caption, parent), name, place, UiFont(CaptionPoints, true));
    check->setChecked(checked);
    check->resize(qMax(place.width(), check->sizeHint().width()), place.height());
    return check;
}

QPushButton* AddButton(QWidget* parent, const char* name, const QString& caption, const QRect& place)
{
    return Place(new QPushButton(caption, parent), name, place, UiFont(CaptionPoints, true));
}

QListWidget* AddList(QWidget* parent, const char* name, const QString& accessibleName, const QRect& place)
{
    auto* list = Place(new QListWidget(parent), name, place, UiFont(ListPoints, false));
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setAccessibleName(accessibleName);
    return list;
}

QAction* AddItem(QMenu* menu, const char* name, const QString& caption)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

QMenu* AddMenu(QMenuBar* menuBar, const char* name, const QString& caption)
{
    QMenu* menu = menuBar->addMenu(caption);
    menu->setObjectName(QString::fromLatin1(name));
    menu->menuAction()->setObjectName(QString::fromLatin1(name));
    return menu;
}

void BuildFrameContents(MainControls& c)
{
    QWidget* frame = c.frameInfo;
    c.labelPcmInfo = AddFrameLabel(frame, "LabelPCMInfo", QStringLiteral("PCM Info"), 120, 360, true);
    c.labelPcmSize = AddFrameLabel(frame, "LabelPCMSize", QStringLiteral("Size : "), 240, 720, false);
    c.labelWaveInfo = AddFrameLabel(frame, "LabelWaveInfo", QStringLiteral("Wave Info"), 120, 1200, true);
    c.labelWaveSize = AddFrameLabel(frame, "LabelWaveSize", QStringLiteral("Size : "), 240, 1560, false);
    c.labelWaveRate = AddFrameLabel(frame, "LabelWaveRate", QStringLiteral("Rate : "), 240, 1800, false);
    c.labelWaveDutartion =
        AddFrameLabel(frame, "LabelWaveDutartion", QStringLiteral("Dutartion : "), 240, 2040, false);
    c.labelInstrumentInfo =
        AddFrameLabel(frame, "LabelInstrumentInfo", QStringLiteral("Instrument Info"), 120, 2520, true);
    c.labelPcmFile = AddFrameLabel(frame, "LabelPCMFile", QStringLiteral("PCM file : "), 240, 2880, false);
    c.labelSequence = AddFrameLabel(frame, "LabelSequence", QStringLiteral("Sequence : "), 240, 3120, false);
    c.pictureWaveform = new WaveformView(frame);
    c.pictureWaveform->setObjectName(QStringLiteral("PictureWaveform"));
    c.pictureWaveform->setGeometry(TwipRect(FrameMarginTwips, WaveformTopTwips,
        FrameWidthTwips - 2 * FrameMarginTwips, WaveformHeightTwips));
    c.checkAutoPlay = AddCheck(frame, "CheckAutoPlay", QStringLiteral("Auto Play"), FramePlace(120, 4440), true);
}

void BuildLists(QWidget* client, MainControls& c)
{
    c.labelMsg = AddLabel(client, "LabelMsg", QStringLiteral("Label1"), TwipRect(120, 120, 1335, 255));
    c.labelNoInstruments =
        AddLabel(client, "LabelNoInstruments", QStringLiteral("0 Instruments"), TwipRect(1755, 120, 1455, 255));
    c.listPcm = AddList(client, "ListPCM", QStringLiteral("PCM files"), TwipRect(120, 360, 1545, 4590));
    c.listInstruments =
        AddList(client, "ListInstruments", QStringLiteral("Instruments"), TwipRect(1715, 360, 1920, 4590));
    // The keys and the drag have no button of their own, so the list names them.
    c.listInstruments->setToolTip(QStringLiteral("Space: play again, Esc: stop; drag lines out as WAV files"));
}

void BuildSearch(QWidget* client, MainControls& c)
{
    c.checkSelectAll =
        AddCheck(client, "CheckSelectAll", QStringLiteral("Select All"), TwipRect(120, 5040, 1215, 375), false);
    c.textSearch = Place(new QLineEdit(client), "TextSearch", TwipRect(1800, 5040, 1815, 300), UiFont(ListPoints, true));
    c.textSearch->setAccessibleName(QStringLiteral("Search"));
    c.textSearch->setEnabled(false);
}

void BuildExport(QWidget* client, MainControls& c)
{
    c.buttonConvertAllWave = AddButton(
        client, "ButtonConvertAllWave", QStringLiteral("Convert All to WAV"), TwipRect(3720, 5040, 2175, 375));
    c.buttonConvertSelectedlWave = AddButton(client, "ButtonConvertSelectedlWave",
        QStringLiteral("Conv. Selected to WAV"), TwipRect(3720, 5475, 2175, 375));
    c.buttonConvertSelectedlKsf = AddButton(client, "ButtonConvertSelectedlKSF",
        QStringLiteral("Conv. Selected to KSF"), TwipRect(3720, 5915, 2175, 375));
    // There is no KSF export; the button only shows that it is not offered.
    c.buttonConvertSelectedlKsf->setEnabled(false);
    c.checkRam = AddCheck(
        client, "CheckRam", QStringLiteral("Include RAM Extension"), TwipRect(105, 5640, 2775, 375), true);
    c.checkSeq = AddCheck(
        client, "CheckSeq", QStringLiteral("Include Sequence Extension"), TwipRect(105, 6000, 2775, 375), true);
}

} // namespace

MainControls BuildMainControls(QWidget* client)
{
    MainControls c;
    BuildLists(client, c);
    c.frameInfo = Place(new QGroupBox(QStringLiteral(" Info "), client), "FrameInfo",
        TwipRect(3720, 120, 2175, 4815), UiFont(CaptionPoints, true));
    BuildFrameContents(c);
    BuildSearch(client, c);
    BuildExport(client, c);
    // Below the visible client area, as laid out: a list click does the same.
    c.buttonPlay = AddButton(client, "ButtonPlay", QStringLiteral("Play"), TwipRect(2520, 6720, 645, 375));
    // The keyboard would otherwise move the focus onto a button nobody sees.
    c.buttonPlay->setFocusPolicy(Qt::NoFocus);
    return c;
}

MainMenus BuildMainMenus(QMenuBar* menuBar)
{
    MainMenus menus;
    menus.file = AddMenu(menuBar, "MFile", QStringLiteral("File"));
    menus.pcmPath = AddItem(menus.file, "MPCMPath", QStringLiteral("PCM Path"));
    menus.openWavFolder = AddItem(menus.file, "MOpenWavFolder", QStringLiteral("Open WAV Folder"));
    menus.file->addSeparator();
    menus.exit = AddItem(menus.file, "MFExit", QStringLiteral("Exit"));
    menus.help = AddMenu(menuBar, "MHelp", QStringLiteral("Help"));
    menus.about = AddItem(menus.help, "MHAbout", QStringLiteral("About"));
    return menus;
}
