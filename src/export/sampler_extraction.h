#pragma once

#include "bank/bank_reader.h"
#include "export/extraction.h"
#include "files/write_run.h"

#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>

// Which samples of a bank become sampler instruments, and how.
struct SamplerScope {
    // SampleFormat::Sfz or SampleFormat::Sf2.
    SampleFormat format = SampleFormat::Sfz;
    // The entries to use; every entry when absent.
    std::optional<QSet<EntryIndex>> entries;
    // The entries make one instrument, whatever their names.
    bool oneInstrument = false;
};

// The folder the SFZ instruments of `bankText` go to, inside `outputFolder`.
QString SfzFolder(const QString& outputFolder, const QString& bankText);
// The SoundFont of `bankText`, inside `outputFolder`.
QString SoundFontPath(const QString& outputFolder, const QString& bankText);

// Makes the bank `bankText` in `pcmFolder` playable: its entries grouped
// into instruments by their names, each sample's root taken from its
// measured pitch (or its name's note), the keys mapped. SFZ: a folder named
// after the bank in `outputFolder`, holding a 16-bit WAV file per sample
// with a `smpl` chunk and a `.sfz` per instrument; SF2: one `.sf2` named
// after the bank, a preset per instrument. The bank is read once, strictly
// forward. A damaged bank still gives the instruments whose samples all
// came before the damage; the others are named in the result's skips.
// Every file is one of `run`; `notify` is told before each sample used, as
// by ExtractPcmToWave, and the count is of the files written.
ExtractionResult ExtractPcmToSampler(const QString& pcmFolder, const QString& bankText, const QString& outputFolder,
                                     WriteRun& run, const SamplerScope& scope, const ProgressNotification& notify = {});
