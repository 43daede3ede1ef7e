/*
 * Keeps the extremes read from a WAV file and paints them as vertical strokes over a zero line.
 * Loading and clearing only change the columns and ask for a repaint; the drawing happens later,
 * in paintEvent.
 */
#include "waveform_view.h"

#include <QPainter>

#include <limits>

namespace {

constexpr int HighestValue = std::numeric_limits<std::int16_t>::max();
constexpr int LowestValue = std::numeric_limits<std::int16_t>::min();

}  // namespace

WaveformView::WaveformView(QWidget* parent) : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Waveform"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

void WaveformView::ShowWave(const QString& path)
{
    // The width at this moment sets the column count; a later resize does not read the file again.
    auto read = ReadWaveform(path, width());
    columns = read ? std::move(*read) : std::vector<WaveformColumn>();
    update();
}

void WaveformView::Clear()
{
    columns.clear();
    update();
}

int WaveformView::ZeroRow() const
{
    return height() / 2;
}

// Values above zero share the rows above the zero line, values below it the
// rows beneath, so both extremes reach the edges whatever the height.
int WaveformView::RowOf(int value) const
{
    // At height 100 the zero row is 50: 32767 gives 50 - 50 = 0, and -32768 gives 50 + 49 = 99.
    const int zero = ZeroRow();
    if (value >= 0)
        return zero - int(qint64(value) * zero / HighestValue);
    const int below = height() - 1 - zero;
    return zero + int(qint64(value) * below / LowestValue);
}

void WaveformView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, ZeroRow(), width() - 1, ZeroRow());
    painter.setPen(palette().color(QPalette::Text));
    // A widget narrowed since the read drops the columns on the right; a widened one shows only
    // the zero line there.
    const int count = qMin(int(columns.size()), width());
    for (int x = 0; x < count; ++x)
        painter.drawLine(x, RowOf(columns[size_t(x)].maximum), x, RowOf(columns[size_t(x)].minimum));
}
