#pragma once

#include "base/error.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <expected>
#include <span>

class WholeFile;

// A zone of a SoundFont instrument: a sample stored in the file and the
// keys it plays.
struct SoundFontZone {
    int sample = 0;  // as EndSample numbered it
    int lowKey = 0;
    int highKey = 127;
    // The key the sample plays at its own speed on, where it is not the
    // sample's own original key; -1 for none.
    int rootKey = -1;
};

// Writes a SoundFont 2 file into `file`, strictly forward but for the sizes
// patched at the end: the samples first, streamed as they are read, so a
// sample is never held whole, then one preset per instrument, each with
// one instrument whose zones give the key ranges. The program writes the
// RIFF itself rather than through libinstpatch, which builds the whole
// file in memory and writes it through its own file handles, where every
// file of an export must go through a WholeFile.
class SoundFontWriter {
public:
    SoundFontWriter(WholeFile& file, const QString& path, const QString& bankName);

    // The file's header, then the opening of its sample data.
    std::expected<void, Error> Begin();
    // Appends points of the sample being stored (host order).
    std::expected<void, Error> AddSamplePoints(std::span<const std::int16_t> points);
    // Ends the sample being stored: named `name` (its first 20 bytes), at
    // `rate` Hz, sounding at `originalKey` when played back with the
    // correction `correction` in cents. Returns its number for the zones.
    std::expected<int, Error> EndSample(const QString& name, int rate, int originalKey, int correction);
    // Sets the key and correction of sample `sample` when they are known
    // only after it was stored.
    void SetSampleRoot(int sample, int originalKey, int correction);
    // Leaves the points stored since the last EndSample out of every
    // sample: their bytes stay in the file, unreferenced.
    void DropSample();
    // One preset (numbered in order, 128 to a MIDI bank) and its instrument.
    void AddInstrument(const QString& name, const QList<SoundFontZone>& zones);
    int Instruments() const { return int(presetNames.size()); }
    // The presets, instruments and samples' headers, then the sizes.
    std::expected<void, Error> Finish();

private:
    struct StoredSample {
        QByteArray name;
        std::uint32_t start = 0;
        std::uint32_t end = 0;
        int rate = 0;
        int originalKey = 60;
        int correction = 0;
    };
    struct StoredInstrument {
        QByteArray name;
        QList<SoundFontZone> zones;
    };

    std::expected<void, Error> Write(const QByteArray& bytes);
    QByteArray PresetData() const;

    WholeFile& file;
    QString path;
    QString bankName;
    QList<StoredSample> samples;
    QList<QByteArray> presetNames;
    QList<StoredInstrument> instruments;
    std::uint32_t pointsStored = 0;  // in the smpl chunk, pads included
    std::uint32_t sampleStart = 0;   // of the sample being stored
    qint64 sampleDataOffset = 0;     // of the smpl chunk's size field
    qint64 sampleListOffset = 0;     // of the sdta list's size field
};
