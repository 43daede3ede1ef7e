// Writes a few small banks of synthesized instruments into a folder, so a
// first start of the program has something to list, preview and export.

#include "bank_builder.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QTextStream>

#include <cmath>
#include <functional>
#include <numbers>

namespace {

using Wave = std::function<double(double phase)>;

// Renders a mono tone as signed 16-bit samples, high byte first. The wave is called with a phase
// in [0, 1) and must return a value from -1 to 1.
QByteArray Synthesize(const Wave& wave, double frequency, int rate, double seconds)
{
    const int count = int(rate * seconds);
    QByteArray bytes;
    bytes.reserve(count * 2);
    for (int i = 0; i < count; ++i) {
        // Keeps only the fraction of the cycle: at 440 Hz and 44100 samples per second, i = 101
        // gives 1.0077, which wraps to 0.0077.
        const double phase = std::fmod(frequency * i / rate, 1.0);
        // Falls linearly from 1 to 1/count. A count of zero never reaches this division.
        const double fade = 1.0 - double(i) / count;
        // The peak of 24000 stays below the 16-bit limit of 32767. Going through the unsigned type
        // keeps the bit pattern for the shifts, so -24000 becomes 0xA240 and is stored as A2, 40.
        const auto value = std::uint16_t(std::int16_t(std::lround(wave(phase) * fade * 24000)));
        bytes.append(char(value >> 8));
        bytes.append(char(value & 0xFF));
    }
    return bytes;
}

double Sine(double phase)
{
    return std::sin(2 * std::numbers::pi * phase);
}
double Saw(double phase)
{
    return 2 * phase - 1;
}
double Square(double phase)
{
    return phase < 0.5 ? 1 : -1;
}
// Ignores the phase, so the frequency passed with it has no effect, and the samples differ from
// run to run.
double Noise(double)
{
    return QRandomGenerator::global()->generateDouble() * 2 - 1;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: make-demo-banks FOLDER\n";
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // Creates missing parent folders too, and succeeds if the folder already exists.
    if (!QDir().mkpath(folder)) {
        err << "cannot create " << folder << "\n";
        return 1;
    }

    BankBuilder synths;
    synths.Add("Sine 440", 1, 44100, Synthesize(Sine, 440, 44100, 1.0))
        .Add("Saw Lead", 2, 44100, Synthesize(Saw, 220, 44100, 1.0))
        .Add("Square/Bass", 3, 22050, Synthesize(Square, 110, 22050, 1.5))
        .Add("Noise:Hat", 10, 32000, Synthesize(Noise, 1, 32000, 0.3));
    synths.Write(folder, "RAM1.PCM");

    BankBuilder pads;
    pads.Add("Warm Pad", 0, 32000, Synthesize(Sine, 261.6, 32000, 2.0))
        .Add("\"Glass\" Pad", 7, 22050, Synthesize(Sine, 523.2, 22050, 1.2))
        .Add("Caf\xE9 Organ", 12, 44100, Synthesize(Square, 196, 44100, 0.8));
    pads.Write(folder, "RAM2.PCM");

    BankBuilder drums;
    drums.Add("Kick", 35, 22050, Synthesize(Sine, 55, 22050, 0.4))
        .Add("Snare", 38, 22050, Synthesize(Noise, 1, 22050, 0.25))
        .Add("Clap", 39, 11025, Synthesize(Noise, 1, 11025, 0.2));
    drums.Write(folder, "Drums.pcm");

    QTextStream(stdout) << "Demo banks written to " << QDir(folder).absolutePath() << "\n";
    return 0;
}
