#include "main_controls.h"

#include "catalogue/instrument_view.h"
#include "catalogue/label_prefixes.h"
#include "preview/preview_labels.h"
#include "ui/elided_name_label.h"
#include "ui/growing_layout.h"
#include "ui/largest_values.h"
#include "ui/line_tool_tips.h"
#include "ui/twips.h"
#include "ui/waveform_view.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

namespace {

// Captions take the desktop's font as it is, family and size, so a musician
// who reads the desktop in DejaVu Sans at 10 points reads these captions in
// it too. The lists and the search box were drawn larger than the captions,
// 9.75 points against 8.25, and keep that ratio.
constexpr double ListScale = 9.75 / 8.25;

QFont CaptionFont(bool bold)
{
    QFont font = QApplication::font();
    font.setBold(bold);
    return font;
}

QFont ListFont(bool bold)
{
    QFont font = CaptionFont(bold);
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * ListScale);
    else
        font.setPixelSize(qRound(font.pixelSize() * ListScale));
    return font;
}

// Labels are one line tall and their lines 240 twips apart; the layout made
// them 255 tall, a pixel into the line or list below.
constexpr int LabelHeightTwips = 240;
// Labels inside the frame have only a place; they reach to the frame's
// right margin.
constexpr int FrameWidthTwips = 2175;
constexpr int FrameMarginTwips = 120;
constexpr int CheckHeightTwips = 255;
// The waveform fills the free space between "Sequence : " and "Auto Play",
// a line's gap from each, with the frame's margin on both sides.
constexpr int WaveformTopTwips = 3480;
constexpr int WaveformHeightTwips = 840;
// A label or check box whose content is wider than its place first takes
// the free space on its row, up to this gap before the next control.
constexpr int RowGapTwips = 120;
// Instrument names and bank names run to 16 characters; a list shows that
// many of its font's widest letters whole beside its scroll bar.
constexpr int NameLetters = 16;

// The width a list needs to show `letters` of its widest letters on a line,
// with its frame, the line's margins and a vertical scroll bar.
int ListWidthFor(const QListWidget& list, int letters)
{
    const QFontMetrics metrics = list.fontMetrics();
    const int text = metrics.horizontalAdvance(QString(letters, WidestLetter(metrics)));
    const QStyle* style = list.style();
    const int frame = 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &list);
    // The line's text margin on both sides, and as much again for the
    // rounding of the text's width and the view's own spacing.
    const int margins = 4 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1);
    const int scrollBar = style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &list);
    return text + frame + margins + scrollBar;
}

template <typename Control>
Control* Place(Control* control, const char* name, const QRect& place, const QFont& font)
{
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(place);
    control->setFont(font);
    return control;
}

QLabel* PlaceLabel(QLabel* label, const char* name, const QRect& place, bool bold)
{
    Place(label, name, place, CaptionFont(bold));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Labels show bank names, which are never markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel* AddLabel(QWidget* parent, const char* name, const QString& caption, int left, int top, int width)
{
    return PlaceLabel(new QLabel(caption, parent), name, TwipRect(left, top, width, LabelHeightTwips), true);
}

QRect FramePlace(int left, int top, int height = LabelHeightTwips)
{
    return TwipRect(left, top, FrameWidthTwips - left - FrameMarginTwips, height);
}

QLabel* AddFrameLabel(QWidget* frame, const char* name, const QString& caption, int left, int top, bool bold)
{
    return PlaceLabel(new QLabel(caption, frame), name, FramePlace(left, top), bold);
}

QCheckBox* AddCheck(QWidget* parent, const char* name, const QString& caption, const QRect& place, bool checked)
{
    auto* check = Place(new QCheckBox(caption, parent), name, place, CaptionFont(true));
    check->setChecked(checked);
    return check;
}

QPushButton* AddButton(QWidget* parent, const char* name, const QString& caption, const QRect& place)
{
    return Place(new QPushButton(caption, parent), name, place, CaptionFont(true));
}

QListWidget* AddList(QWidget* parent, const char* name, const QString& accessibleName, const QRect& place)
{
    auto* list = Place(new QListWidget(parent), name, place, ListFont(false));
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setAccessibleName(accessibleName);
    // Lines keep their whole text and scroll sideways; one that is not
    // wholly in view tells its text when the pointer rests on it.
    list->setItemDelegate(new LineToolTips(list));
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
    c.labelPcmSize = AddFrameLabel(frame, "LabelPCMSize", SizePrefix(), 240, 720, false);
    c.labelWaveInfo = AddFrameLabel(frame, "LabelWaveInfo", QStringLiteral("Wave Info"), 120, 1200, true);
    c.labelWaveSize = AddFrameLabel(frame, "LabelWaveSize", SizePrefix(), 240, 1560, false);
    c.labelWaveRate = AddFrameLabel(frame, "LabelWaveRate", RatePrefix(), 240, 1800, false);
    c.labelWaveDutartion = AddFrameLabel(frame, "LabelWaveDutartion", DurationPrefix(), 240, 2040, false);
    c.labelWavePitch = AddFrameLabel(frame, "LabelWavePitch", BarePitchLabel, 240, 2280, false);
    c.labelInstrumentInfo =
        AddFrameLabel(frame, "LabelInstrumentInfo", QStringLiteral("Instrument Info"), 120, 2520, true);
    c.labelPcmFile = PlaceLabel(new ElidedNameLabel(QStringLiteral("PCM file : "), BankNameShownWhole, frame),
                                "LabelPCMFile", FramePlace(240, 2880), false);
    c.labelSequence = AddFrameLabel(frame, "LabelSequence", QStringLiteral("Sequence : "), 240, 3120, false);
    c.pictureWaveform = new WaveformView(frame);
    c.pictureWaveform->setObjectName(QStringLiteral("PictureWaveform"));
    c.pictureWaveform->setGeometry(
        TwipRect(FrameMarginTwips, WaveformTopTwips, FrameWidthTwips - 2 * FrameMarginTwips, WaveformHeightTwips));
    c.checkAutoPlay =
        AddCheck(frame, "CheckAutoPlay", QStringLiteral("Auto Play"), FramePlace(120, 4440, CheckHeightTwips), true);
}

void BuildLists(QWidget* client, MainControls& c)
{
    c.labelMsg = AddLabel(client, "LabelMsg", QStringLiteral("Label1"), 120, 120, 1335);
    c.labelNoInstruments = AddLabel(client, "LabelNoInstruments", InstrumentCountText(0), 1755, 120, 1455);
    c.listPcm = AddList(client, "ListPCM", QStringLiteral("PCM files"), TwipRect(120, 360, 1545, 4590));
    c.listInstruments =
        AddList(client, "ListInstruments", QStringLiteral("Instruments"), TwipRect(1715, 360, 1920, 4590));
    // The keys, the menu and the drag have no button of their own, so the
    // list names them.
    c.listInstruments->setToolTip(
        QStringLiteral("Space: play again, Esc: stop; right click or Menu key: more; drag lines out as sound files"));
}

void BuildSearch(QWidget* client, MainControls& c)
{
    c.checkSelectAll =
        AddCheck(client, "CheckSelectAll", QStringLiteral("Select All"), TwipRect(120, 5040, 1215, 375), false);
    c.textSearch = Place(new QLineEdit(client), "TextSearch", TwipRect(1800, 5040, 1815, 300), ListFont(true));
    c.textSearch->setAccessibleName(QStringLiteral("Search"));
    c.textSearch->setEnabled(false);
}

void BuildExport(QWidget* client, MainControls& c)
{
    c.buttonConvertAllWave = AddButton(client, "ButtonConvertAllWave", QStringLiteral("Convert All to WAV"),
                                       TwipRect(3720, 5040, 2175, 375));
    c.buttonConvertSelectedlWave = AddButton(client, "ButtonConvertSelectedlWave",
                                             QStringLiteral("Conv. Selected to WAV"), TwipRect(3720, 5475, 2175, 375));
    c.buttonConvertSelectedlKsf = AddButton(client, "ButtonConvertSelectedlKSF",
                                            QStringLiteral("Conv. Selected to KSF"), TwipRect(3720, 5915, 2175, 375));
    // There is no KSF export; the button only shows that it is not offered.
    c.buttonConvertSelectedlKsf->setEnabled(false);
    // As tall as the line to the next box; the layout made it 375 twips, a
    // pixel into "Include Sequence Extension".
    c.checkRam =
        AddCheck(client, "CheckRam", QStringLiteral("Include RAM Extension"), TwipRect(105, 5640, 2775, 360), true);
    c.checkSeq = AddCheck(client, "CheckSeq", QStringLiteral("Include Sequence Extension"),
                          TwipRect(105, 6000, 2775, 375), true);
}

// The widest text each value label can be given; any other label only ever
// shows its caption.
QHash<const QLabel*, QString> WidestTexts(const MainControls& c)
{
    const LargestValues largest = LargestValueTexts();
    return {
        {c.labelMsg, largest.bankCount},
        {c.labelNoInstruments, largest.instrumentCount},
        {c.labelPcmSize, largest.bankSize},
        {c.labelWaveSize, largest.waveSize},
        {c.labelWaveRate, largest.waveRate},
        {c.labelWaveDutartion, largest.waveDuration},
        {c.labelWavePitch, WidestPitchLabel(c.labelWavePitch->fontMetrics())},
        {c.labelPcmFile, WidestBankName(c.labelPcmFile->fontMetrics())},
        {c.labelSequence, largest.sequence},
    };
}

// What a control's content needs, as the size of the whole control.
QSize Need(const QWidget* control, const QHash<const QLabel*, QString>& widest)
{
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        const QFontMetrics metrics = label->fontMetrics();
        const int text =
            std::max(metrics.horizontalAdvance(label->text()), metrics.horizontalAdvance(widest.value(label)));
        const QSize border = label->size() - label->contentsRect().size();
        return QSize(text, metrics.height()) + border;
    }
    if (qobject_cast<const QCheckBox*>(control) || qobject_cast<const QPushButton*>(control))
        return control->sizeHint();
    // The search box's width follows the instrument list; only its height
    // follows the font, as far as the typed text needs.
    if (qobject_cast<const QLineEdit*>(control))
        return QSize(control->width(), control->minimumSizeHint().height());
    if (const auto* list = qobject_cast<const QListWidget*>(control))
        return QSize(ListWidthFor(*list, NameLetters), control->height());
    return control->size();
}

// The export buttons stand in one column and are of one height, whatever
// the rows beside them need.
void EvenButtonHeights(const MainControls& c)
{
    const QList<QPushButton*> buttons{c.buttonConvertAllWave, c.buttonConvertSelectedlWave,
                                      c.buttonConvertSelectedlKsf};
    int height = buttons.first()->height();
    for (const QPushButton* button : buttons)
        height = std::min(height, button->height());
    for (QPushButton* button : buttons)
        button->resize(button->width(), height);
}

// A label or a check box only holds its text: it may grow into the free
// space beside it, and does not stretch with the controls around it.
bool HoldsOnlyText(const QWidget* control)
{
    return qobject_cast<const QLabel*>(control) || qobject_cast<const QCheckBox*>(control);
}

// Grows `controls`, all children of one parent of size `area`, together with
// `others` (rooms that are no control); returns the grown area. `needs`
// gives a control's need where Need() does not.
QSize GrowChildren(const QList<QWidget*>& controls, const QSize& area, const QList<Growth>& others,
                   const QHash<const QLabel*, QString>& widest, const QHash<const QWidget*, QSize>& needs = {})
{
    QList<QRect> places;
    for (const QWidget* control : controls)
        places.append(control->geometry());
    QList<Growth> growths;
    const int gap = TwipsToPixels(RowGapTwips);
    for (const QWidget* control : controls) {
        const QRect place = control->geometry();
        const bool text = HoldsOnlyText(control);
        const QRect room = text ? RoomOnRow(place, places, gap) : place;
        growths.append(Growth{place, room, needs.value(control, Need(control, widest)), !text});
    }
    growths += others;
    const QRect bounds(QPoint(0, 0), area);
    growths.append(Growth{bounds, bounds, area});
    const QList<QRect> grown = GrowPlaces(growths);
    for (qsizetype k = 0; k < controls.size(); ++k)
        controls[k]->setGeometry(grown[k]);
    return grown.last().size();
}

QList<QWidget*> ChildControls(const QWidget* parent)
{
    return parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
}

// The frame's contents first, under its caption, then the frame among the
// other controls of the client area.
QSize GrowFrame(QGroupBox* frame, const QHash<const QLabel*, QString>& widest)
{
    const QList<QWidget*> contents = ChildControls(frame);
    int firstTop = frame->height();
    for (const QWidget* control : contents)
        firstTop = std::min(firstTop, control->y());
    const QRect caption(0, 0, frame->width(), firstTop);
    const QSize captionNeed(frame->minimumSizeHint().width(), frame->contentsRect().top());
    return GrowChildren(contents, frame->size(), {Growth{caption, caption, captionNeed}}, widest);
}

// Sizes every control for the largest content it can show in the font it
// got, and the client area with them; "Play" stays below the visible part.
void GrowToFit(QWidget* client, const MainControls& c)
{
    const QHash<const QLabel*, QString> widest = WidestTexts(c);
    const QSize frame = GrowFrame(c.frameInfo, widest);
    QList<QWidget*> controls = ChildControls(client);
    controls.removeOne(c.buttonPlay);
    const QRect play = c.buttonPlay->geometry();
    const int playBelow = play.y() - client->height();
    // "Play" stands under the instrument list as laid out, and moves with it.
    const int playRightOfList = play.x() - c.listInstruments->x();
    const QSize area = GrowChildren(controls, client->size(), {}, widest, {{c.frameInfo, frame}});
    client->setFixedSize(area);
    EvenButtonHeights(c);
    c.buttonPlay->setGeometry(QRect(QPoint(c.listInstruments->x() + playRightOfList, area.height() + playBelow),
                                    play.size().expandedTo(c.buttonPlay->sizeHint())));
}

QAction* AddFormat(QMenu* menu, QActionGroup* group, const char* name, const QString& caption)
{
    QAction* action = AddItem(menu, name, caption);
    action->setCheckable(true);
    group->addAction(action);
    return action;
}

// Nothing is stored, so every start writes WAV files until another format
// is chosen.
void BuildFormatMenu(MainMenus& menus)
{
    menus.format = menus.file->addMenu(QStringLiteral("F&ormat"));
    menus.format->setObjectName(QStringLiteral("MFormat"));
    menus.format->menuAction()->setObjectName(QStringLiteral("MFormat"));
    auto* group = new QActionGroup(menus.format);
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    menus.formatWav = AddFormat(menus.format, group, "MFormatWav", QStringLiteral("&WAV"));
    menus.formatFlac = AddFormat(menus.format, group, "MFormatFlac", QStringLiteral("&FLAC"));
    menus.formatAiff = AddFormat(menus.format, group, "MFormatAiff", QStringLiteral("&AIFF"));
    menus.formatSfz = AddFormat(menus.format, group, "MFormatSfz", QStringLiteral("&SFZ instrument"));
    menus.formatSf2 = AddFormat(menus.format, group, "MFormatSf2", QStringLiteral("SF&2 SoundFont"));
    menus.formatWav->setChecked(true);
}

}  // namespace

MainControls BuildMainControls(QWidget* client)
{
    MainControls c;
    BuildLists(client, c);
    c.frameInfo = Place(new QGroupBox(QStringLiteral(" Info "), client), "FrameInfo", TwipRect(3720, 120, 2175, 4815),
                        CaptionFont(true));
    BuildFrameContents(c);
    BuildSearch(client, c);
    BuildExport(client, c);
    // Below the visible client area, as laid out: a list click does the same.
    c.buttonPlay = AddButton(client, "ButtonPlay", QStringLiteral("Play"), TwipRect(2520, 6720, 645, 375));
    // The keyboard would otherwise move the focus onto a button nobody sees.
    c.buttonPlay->setFocusPolicy(Qt::NoFocus);
    GrowToFit(client, c);
    return c;
}

MainMenus BuildMainMenus(QMenuBar* menuBar)
{
    MainMenus menus;
    menus.file = AddMenu(menuBar, "MFile", QStringLiteral("&File"));
    menus.pcmPath = AddItem(menus.file, "MPCMPath", QStringLiteral("&PCM Path"));
    menus.pcmPath->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    menus.openWavFolder = AddItem(menus.file, "MOpenWavFolder", QStringLiteral("&Open WAV Folder"));
    BuildFormatMenu(menus);
    menus.file->addSeparator();
    menus.exit = AddItem(menus.file, "MFExit", QStringLiteral("E&xit"));
    menus.exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    menus.help = AddMenu(menuBar, "MHelp", QStringLiteral("&Help"));
    menus.keyboardShortcuts = AddItem(menus.help, "MHKeyboardShortcuts", QStringLiteral("&Keyboard Shortcuts"));
    menus.keyboardShortcuts->setShortcut(QKeySequence(Qt::Key_F1));
    menus.about = AddItem(menus.help, "MHAbout", QStringLiteral("&About"));
    return menus;
}
