#pragma once

#include "preview/waveform.h"

#include <QString>
#include <QWidget>

#include <vector>

// The info panel's picture of the previewed sample: for each pixel column
// the lowest and highest sample it covers, drawn as a vertical stroke about
// a zero line across the middle. It holds its columns until it is given the
// next file, so the picture stays while the cache file it came from goes.
class WaveformView : public QWidget {
    Q_OBJECT

public:
    explicit WaveformView(QWidget* parent = nullptr);

    // Reads the 16-bit mono WAV file at `path`, one column per pixel of the
    // widget's width. A file that cannot be read draws the zero line alone,
    // as an empty sample does.
    void ShowWave(const QString& path);
    // The zero line alone: the preview has no file to show.
    void Clear();

    // What the picture shows, one element per pixel column; empty for the
    // zero line alone.
    const std::vector<WaveformColumn>& Columns() const { return columns; }
    // The pixel row of the zero line, and the rows a sample value reaches:
    // the highest value the top row, the lowest the bottom row.
    int ZeroRow() const;
    int RowOf(int value) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<WaveformColumn> columns;
};
