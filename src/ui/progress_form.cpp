#include "progress_form.h"

#include "ui/grown_window.h"
#include "ui/largest_values.h"
#include "ui/twips.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QWindow>

#include <algorithm>

namespace {

// The bar as laid out, in twips, and the width of its outline in pixels.
constexpr int BorderLeftTwips = 120;
constexpr int BorderTopTwips = 240;
constexpr int BorderWidthTwips = 4455;
constexpr int BorderHeightTwips = 375;
constexpr int BorderPixels = 2;
// The line above the bar that names the bank and the sample being converted.
constexpr int CaptionTopTwips = 45;
constexpr int CaptionHeightTwips = 195;
// The most samples a bank's directory holds, as a sample's "k of n" shows.
constexpr int LargestSampleCount = 1365;
// The window's top edge lies this many pixels below the main window's.
constexpr int PixelsBelowMainTop = 80;

}  // namespace

ProgressForm::ProgressForm(const QWidget& mainWindow) : QWidget(nullptr), mainWindow(&mainWindow)
{
    setObjectName(QStringLiteral("ProgressForm"));
    // A fixed border with a title and nothing to minimise or maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Converting"));
    setFixedSize(ClientWidth, ClientHeight);

    const QRect border = TwipRect(BorderLeftTwips, BorderTopTwips, BorderWidthTwips, BorderHeightTwips);
    shapeBorder = new QFrame(this);
    shapeBorder->setObjectName(QStringLiteral("ShapeBorder"));
    shapeBorder->setFrameStyle(QFrame::Box | QFrame::Plain);
    shapeBorder->setLineWidth(BorderPixels);
    shapeBorder->setGeometry(border);

    // Filled and outlined in one colour, so it is drawn as one solid rectangle.
    shapeProgress = new QWidget(this);
    shapeProgress->setObjectName(QStringLiteral("ShapeProgress"));
    QPalette fill = shapeProgress->palette();
    fill.setColor(QPalette::Window, fill.color(QPalette::Highlight));
    shapeProgress->setPalette(fill);
    shapeProgress->setAutoFillBackground(true);
    shapeProgress->setGeometry(border);

    labelProgress = new QLabel(this);
    labelProgress->setObjectName(QStringLiteral("LabelProgress"));
    labelProgress->setTextFormat(Qt::PlainText);
    labelProgress->setGeometry(TwipRect(BorderLeftTwips, CaptionTopTwips, BorderWidthTwips, CaptionHeightTwips));

    GrowToFit();
    ArrangeProgress();
}

// The caption line has room for the widest bank name shown whole and the
// largest count; the bar keeps its width, and the window grows with both.
void ProgressForm::GrowToFit()
{
    const QFontMetrics metrics = labelProgress->fontMetrics();
    const QString widest = CaptionText(WidestBankName(metrics), LargestSampleCount, LargestSampleCount);
    const QSize caption(metrics.horizontalAdvance(widest), metrics.height());
    const QSize bar(std::max(caption.width(), shapeBorder->width()), shapeBorder->height());
    const QSize area = GrowControls({{labelProgress, caption}, {shapeBorder, bar}, {shapeProgress, bar}}, size());
    setFixedSize(area);
}

QString ProgressForm::CaptionText(const QString& bank, int k, int n)
{
    return QStringLiteral("%1: %2 of %3").arg(bank).arg(k).arg(n);
}

void ProgressForm::ShowSample(const QString& bank, int k, int n)
{
    // A longer name than the line was made for keeps its start and its end.
    const QFontMetrics metrics = labelProgress->fontMetrics();
    const int inside = labelProgress->contentsRect().width();
    const QString whole = CaptionText(bank, k, n);
    if (metrics.horizontalAdvance(whole) <= inside) {
        labelProgress->setText(whole);
        return;
    }
    const int room = inside - metrics.horizontalAdvance(CaptionText(QString(), k, n));
    labelProgress->setText(CaptionText(metrics.elidedText(bank, Qt::ElideMiddle, room), k, n));
}

void ProgressForm::ArrangeProgress()
{
    const QRect border = shapeBorder->geometry();
    shapeProgress->setGeometry(border.x() + BorderPixels, border.y() + BorderPixels, 0,
                               border.height() - 2 * BorderPixels);
    PlaceOverMainWindow();
}

void ProgressForm::PlaceOverMainWindow()
{
    if (!mainWindow)
        return;
    const QRect main = mainWindow->frameGeometry();
    // Not shown yet, this window has no frame to measure; it gets one as
    // wide as the main window's.
    const int ownWidth = width() + main.width() - mainWindow->width();
    move(main.x() + main.width() / 2 - ownWidth / 2, main.y() + PixelsBelowMainTop);
}

int ProgressForm::InsideWidth() const
{
    return shapeBorder->width() - 2 * BorderPixels;
}

void ProgressForm::SetProgress(int newPercent)
{
    percent = newPercent;
    // An estimate of the total can fall short, so the percentage may pass
    // 100; the fill then stops at the border.
    const int width = InsideWidth() * std::clamp(newPercent, 0, 100) / 100;
    shapeProgress->resize(width, shapeProgress->height());
    repaint();
    QCoreApplication::processEvents();
    repaint();
}

void ProgressForm::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

void ProgressForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (mainWindow && mainWindow->windowHandle() && windowHandle())
        windowHandle()->setTransientParent(mainWindow->windowHandle());
}
