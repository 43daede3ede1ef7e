#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// Room for every entry a bank can hold (the largest directory has 1365).
inline constexpr int PreviewInfoSlots = 2001;

struct PreviewSlot {
    QString sampleCount;  // data length / 2, with ".5" for an odd length
    QString rate;         // hertz, decimal
};

// The statistics of the bank converted for preview last, one slot per
// entry. An extraction overwrites the slots of its own entries only.
struct PreviewInfo {
    std::vector<PreviewSlot> entries = std::vector<PreviewSlot>(PreviewInfoSlots);
    // The bank the slots were last written for, so a preview of another
    // bank knows the slots are not its own; -1 before the first extraction.
    int pcmIndex = -1;
    // How many of its entries the last extraction reached: one that stopped
    // early leaves the later slots to an earlier bank.
    int entriesKnown = 0;

    bool Describes(int bank, int entry) const { return bank == pcmIndex && entry >= 0 && entry < entriesKnown; }
};

// The sample-count text of a record: "1000" for 2000 data bytes, "1000.5"
// for 2001. A record with no data counts 0.
QString SampleCountText(std::int32_t dataLength);
