#include "about_form.h"

#include "build_settings.h"
#include "shell/link_opener.h"
#include "ui/grown_window.h"
#include "ui/twips.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFile>
#include <QFontDatabase>
#include <QHideEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>
#include <numbers>

namespace {

// The window's top edge lies this many pixels below the main window's.
constexpr int PixelsBelowMainTop = 80;
constexpr int IconSize = 32;

QString Title()
{
    return QString::fromUtf8(BuildSettings::Title);
}

QString TitleText()
{
    // Qt labels break lines at "\n"; a "\r" would be drawn as a character.
    return QStringLiteral("%1 - Ver. %2\n\nby %3")
        .arg(Title(), QString::fromUtf8(BuildSettings::Version), QString::fromUtf8(BuildSettings::Author));
}

QLabel* AddLabel(QWidget* parent, const char* name, const QRect& place)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(place);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// One period of a wave across the picture, as the bank's samples would draw.
QPainterPath WavePath(const QRectF& area)
{
    QPainterPath path;
    constexpr int Steps = 48;
    for (int step = 0; step <= Steps; ++step) {
        const double x = area.left() + area.width() * step / Steps;
        const double phase = 2 * std::numbers::pi * step / Steps;
        // The swing fades towards the right, like a struck note.
        const double swing = area.height() / 2 * (1.0 - 0.6 * step / Steps);
        const double y = area.center().y() - swing * std::sin(2 * phase);
        if (step == 0)
            path.moveTo(x, y);
        else
            path.lineTo(x, y);
    }
    return path;
}

void DrawKeys(QPainter& painter, const QRectF& area)
{
    constexpr int WhiteKeys = 6;
    const double keyWidth = area.width() / WhiteKeys;
    painter.setPen(QPen(QColor(40, 40, 60), 1));
    painter.setBrush(Qt::white);
    for (int key = 0; key < WhiteKeys; ++key)
        painter.drawRect(QRectF(area.left() + key * keyWidth, area.top(), keyWidth, area.height()));
    painter.setBrush(QColor(40, 40, 60));
    for (int key = 1; key < WhiteKeys; ++key) {
        if (key == 3)
            continue;  // no black key between E and F
        painter.drawRect(
            QRectF(area.left() + key * keyWidth - keyWidth / 3, area.top(), keyWidth * 2 / 3, area.height() * 0.6));
    }
}

}  // namespace

AboutForm* AboutForm::ShowOver(QWidget& mainWindow, LinkOpener& linkOpener)
{
    auto* about = new AboutForm(mainWindow, linkOpener);
    // The main window owns the About window without being its parent: it
    // takes it along when it goes first.
    connect(&mainWindow, &QObject::destroyed, about, [about] { delete about; });
    mainWindow.setEnabled(false);
    about->PlaceOverMainWindow();
    about->show();
    return about;
}

AboutForm::AboutForm(QWidget& mainWindow, LinkOpener& linkOpener)
    : QDialog(nullptr), mainWindow(&mainWindow), linkOpener(linkOpener)
{
    setObjectName(QStringLiteral("AboutForm"));
    // A fixed dialog border with a title and a close button only; a dialog
    // keeps out of the task bar.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    // OK, Enter and Escape end the dialog without a close event of their own.
    connect(this, &QDialog::finished, this, &QObject::deleteLater);
    setFixedSize(ClientWidth, ClientHeight);
    BuildControls();
    FillAbout();
    GrowToFit();
}

// The places are the smallest the texts take; in a larger font they grow,
// and the window with them.
void AboutForm::GrowToFit()
{
    const QList<std::pair<QWidget*, QSize>> needs{{picIcon, picIcon->size()},
                                                  {lblTitle, TextNeed(*lblTitle)},
                                                  {lblDescription, TextNeed(*lblDescription)},
                                                  {lblLicence, TextNeed(*lblLicence)},
                                                  {labelUrl, TextNeed(*labelUrl)},
                                                  {cmdLicence, cmdLicence->sizeHint()},
                                                  {cmdOk, cmdOk->sizeHint()}};
    setFixedSize(GrowControls(needs, size()));
}

AboutForm::~AboutForm()
{
    EnableMainWindow();
}

void AboutForm::BuildControls()
{
    picIcon = AddLabel(this, "picIcon", TwipRect(240, 240, 480, 480));
    lblTitle = AddLabel(this, "lblTitle", TwipRect(1050, 240, 3885, 840));
    lblDescription = AddLabel(this, "lblDescription", TwipRect(1050, 1125, 3885, 675));
    lblDescription->setWordWrap(true);
    lblLicence = AddLabel(this, "lblLicence", TwipRect(1050, 1830, 3885, 510));
    lblLicence->setWordWrap(true);

    labelUrl = AddLabel(this, "LabelUrl", TwipRect(960, 2520, 4095, 255));
    QFont bold = labelUrl->font();
    bold.setBold(true);
    labelUrl->setFont(bold);
    QPalette blue = labelUrl->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    labelUrl->setPalette(blue);
    labelUrl->setCursor(Qt::WhatsThisCursor);
    labelUrl->setToolTip(QStringLiteral("Click me"));
    labelUrl->installEventFilter(this);

    cmdLicence = new QPushButton(QStringLiteral("Licence..."), this);
    cmdLicence->setObjectName(QStringLiteral("cmdLicence"));
    cmdLicence->setGeometry(TwipRect(2490, 2880, 1260, 345));
    connect(cmdLicence, &QPushButton::clicked, this, &AboutForm::ShowLicence);

    cmdOk = new QPushButton(QStringLiteral("OK"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOK"));
    cmdOk->setGeometry(TwipRect(3840, 2880, 1260, 345));
    // Enter presses it; Escape rejects the dialog, which ends it the same way.
    cmdOk->setDefault(true);
    connect(cmdOk, &QPushButton::clicked, this, &QDialog::accept);
}

void AboutForm::FillAbout()
{
    setWindowTitle(QStringLiteral("About ") + Title());
    lblTitle->setText(TitleText());
    lblDescription->setText(
        QStringLiteral("This Tool can be used to extract wave files out of PA1X/PA2X/PA800 PCM files."));
    lblLicence->setText(QStringLiteral("Free software under the GPL-3.0-or-later; it comes with no warranty."));
    labelUrl->setText(QString::fromUtf8(BuildSettings::Url));
    // Sized to its picture, at the place laid out.
    const QPixmap icon = DrawIcon();
    picIcon->setPixmap(icon);
    picIcon->resize(icon.size());
}

QPixmap AboutForm::DrawIcon()
{
    QPixmap icon(IconSize, IconSize);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(24, 56, 120));
    painter.drawRoundedRect(QRectF(0.5, 0.5, IconSize - 1, IconSize - 1), 5, 5);
    painter.setPen(QPen(QColor(120, 230, 255), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(WavePath(QRectF(4, 4, IconSize - 8, 14)));
    painter.setRenderHint(QPainter::Antialiasing, false);
    DrawKeys(painter, QRectF(4, 20, IconSize - 9, 8));
    return icon;
}

void AboutForm::ShowLicence()
{
    auto* licence = new QDialog(this);
    licence->setObjectName(QStringLiteral("LicenceForm"));
    licence->setWindowTitle(QStringLiteral("Licence - ") + Title());
    licence->setAttribute(Qt::WA_DeleteOnClose);
    auto* text = new QPlainTextEdit(licence);
    text->setObjectName(QStringLiteral("txtLicence"));
    text->setReadOnly(true);
    // The text is laid out in columns for a fixed-width font.
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QFile file(QStringLiteral(":/licence/LICENSE"));
    if (file.open(QIODevice::ReadOnly))
        text->setPlainText(QString::fromUtf8(file.readAll()));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, licence);
    connect(buttons, &QDialogButtonBox::rejected, licence, &QDialog::reject);
    auto* layout = new QVBoxLayout(licence);
    layout->addWidget(text);
    layout->addWidget(buttons);
    licence->resize(text->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 84, 480);
    licence->open();
}

void AboutForm::PlaceOverMainWindow()
{
    if (!mainWindow)
        return;
    const QRect main = mainWindow->frameGeometry();
    move(main.x() + main.width() / 2 - frameGeometry().width() / 2, main.y() + PixelsBelowMainTop);
}

void AboutForm::EnableMainWindow()
{
    if (mainWindow)
        mainWindow->setEnabled(true);
}

void AboutForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (mainWindow && mainWindow->windowHandle() && windowHandle())
        windowHandle()->setTransientParent(mainWindow->windowHandle());
    // The frame's width is known once the window shows; the centring counts it.
    PlaceOverMainWindow();
}

// A hide the window system makes (the main window minimised) is no close.
void AboutForm::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    if (!event->spontaneous())
        EnableMainWindow();
}

bool AboutForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == labelUrl && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        linkOpener.OpenLink(QUrl(QString::fromUtf8(BuildSettings::Url)));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
