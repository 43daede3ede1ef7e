#pragma once

#include "catalogue/catalogue.h"
#include "pitch/pitch.h"
#include "preview/preview_info.h"

#include <QString>

#include <optional>

// The three wave labels of the info panel.
struct WaveLabels {
    QString size;      // "Size : N samples"
    QString rate;      // "Rate : R Hz"
    QString duration;  // "Dutartion : D sec"; "Dutartion : " alone for a rate of 0
};

// The labels as laid out, for an instrument with no statistics to show.
WaveLabels BareWaveLabels();
// From a catalogue record: the duration rounded to three decimals (1.000).
WaveLabels CatalogueWaveLabels(const InstrumentRecord& record);
// From the per-bank statistics: the duration cut to whole milliseconds and
// written in its shortest form (1, 1.5, 0.045).
WaveLabels PerBankWaveLabels(const PreviewSlot& slot);

// The pitch label: "Pitch : A4 +3 cents", or "Pitch : none" for a sample
// without one.
QString PitchLabel(const std::optional<Pitch>& pitch);
// The pitch label of a sample whose pitch is not known.
inline const QString BarePitchLabel = QStringLiteral("Pitch : ");
