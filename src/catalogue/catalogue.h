#pragma once

#include "bank/bank_reader.h"

#include <QString>
#include <QStringList>

#include <vector>

// The catalogue holds at most this many instruments; a folder with more
// has the rest left out.
inline constexpr int CatalogueCapacity = 8000;

struct InstrumentRecord {
    qint32 pcmIndex = 0;     // the bank's line in the PCM file list
    qint32 entryIndex = 0;   // position in the bank's directory
    qint32 sampleCount = 0;  // 16-bit samples; 0 until previewed in "Select All"
    qint32 rate = 0;         // hertz; 0 until then
};

// Every instrument of every listed bank, in bank order then directory
// order, numbered from 1 (index 0 is never an instrument).
class Catalogue {
public:
    int Count() const;
    const InstrumentRecord& Record(int index) const;
    InstrumentRecord& Record(int index);
    const QString& Name(int index) const;
    // Appends an instrument; false (and nothing added) once the catalogue is full.
    bool Add(int pcmIndex, EntryIndex entryIndex, const QString& name);
    void Clear();
    // The smallest index whose record belongs to bank `pcmIndex`, or 0.
    int FirstIndexOfBank(int pcmIndex) const;

private:
    std::vector<InstrumentRecord> records = std::vector<InstrumentRecord>(1);
    QStringList names = QStringList(QString());
};
