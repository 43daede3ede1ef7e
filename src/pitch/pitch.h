#pragma once

// The key a sample sounds at: a MIDI note (69 is A4, 440 Hz), the tuning from
// that note and how sure the analysis is of it.
struct Pitch {
    int note = 69;          // 0 to 127
    double cents = 0;       // -50 to +50
    double confidence = 0;  // 0 to 1
};
