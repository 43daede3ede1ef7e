#pragma once

#include <QFontMetrics>
#include <QString>

// A bank file name of up to this many characters shows whole in the info
// panel; a longer one is elided in the middle.
inline constexpr int BankNameShownWhole = 32;

// The widest text each value label of the main window can be given, so the
// window can make room for it before it is ever shown.
struct LargestValues {
    QString bankCount;        // "N PCM files"
    QString instrumentCount;  // "N Instruments"
    QString bankSize;         // "Size : S bytes" of the largest header
    QString waveSize;         // "Size : N samples" of the largest record
    QString waveRate;         // "Rate : R Hz"
    QString waveDuration;     // "Dutartion : D sec", the wider of the two views' forms
    QString sequence;         // the last position a directory can hold
};

LargestValues LargestValueTexts();

// The widest pitch label in `metrics`' font, of every note at either end
// of its tuning.
QString WidestPitchLabel(const QFontMetrics& metrics);

// The widest bank file name shown whole in `metrics`' font: the widest letter
// or digit repeated up to the length shown whole, ending in ".PCM".
QString WidestBankName(const QFontMetrics& metrics);
