/*
 * Synthesises test sounds with known properties: pitched tones that carry their note as a
 * fractional MIDI number, and unpitched sounds that carry none. The index of a sound selects its
 * kind, and random draws settle the rest. One generator, seeded once per call, runs through all
 * the sounds, so in the same build a larger count only adds sounds at the end, while an added or
 * moved draw changes what follows it. Each signal is built in floating point at any level, and
 * Quantised brings it to its final peak in 16 bits.
 */
#include "tone_maker.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace {

constexpr double TwoPi = 2 * std::numbers::pi;
const std::vector<int> Rates = {8000, 11025, 16000, 22050, 32000, 44100, 48000};

// These texts are compared literally in Partials and RatesFor; one that matches no branch in
// Partials leaves every harmonic at 0.
const std::vector<std::string> Timbres = {
    "sine", "sawtooth", "square", "random partials", "weak fundamental", "missing fundamental"};
const std::vector<std::string> Envelopes = {"steady", "decaying", "attacked"};
const std::vector<std::string> Unpitched = {"white noise", "pink noise", "kick", "snare", "hat", "silence"};

double Uniform(std::mt19937& random, double from, double to)
{
    return std::uniform_real_distribution<double>(from, to)(random);
}

// The amplitude of each harmonic, the fundamental first.
std::vector<double> Partials(const std::string& timbre, std::mt19937& random)
{
    std::vector<double> partials(16, 0.0);
    // k is the harmonic number, stored at k - 1. The weak fundamental gives 0.25, 1, 1/2, 1/3 and
    // so on; the missing one gives 0, 1, 1/2 up to 1/7 for the eighth harmonic.
    for (std::size_t k = 1; k <= partials.size(); ++k) {
        if (timbre == "sine")
            partials[k - 1] = k == 1 ? 1 : 0;
        else if (timbre == "sawtooth")
            partials[k - 1] = 1.0 / double(k);
        else if (timbre == "square")
            partials[k - 1] = k % 2 == 1 ? 1.0 / double(k) : 0;
        else if (timbre == "random partials")
            partials[k - 1] = k <= 10 ? Uniform(random, 0.1, 1.0) : 0;
        else if (timbre == "weak fundamental")
            partials[k - 1] = k == 1 ? 0.25 : 1.0 / double(k - 1);
        else if (timbre == "missing fundamental")
            partials[k - 1] = k == 1 || k > 8 ? 0 : 1.0 / double(k - 1);
    }
    return partials;
}

// The rates at which the tone keeps the partials it needs below the
// Nyquist frequency: the fundamental, or the second and third harmonics
// for a missing fundamental.
std::vector<int> RatesFor(double frequency, const std::string& timbre)
{
    const double highest = timbre == "missing fundamental" ? 3 * frequency
        : timbre == "weak fundamental"                     ? 2 * frequency
                                                           : frequency;
    std::vector<int> rates;
    // The 1 % covers the vibrato, whose 15 cents raise the pitch by about 0.9 %, and 0.45 stays
    // clear of the Nyquist limit at 0.5. A missing fundamental at 4306 Hz needs a rate above about
    // 29000, which leaves 32000, 44100 and 48000.
    for (const int rate : Rates)
        if (highest * 1.01 < 0.45 * rate)
            rates.push_back(rate);
    return rates;
}

// Scales to a peak of `peak` of full scale, adds a noise floor about 80 dB
// below full scale and rounds to 16 bits.
std::vector<std::int16_t> Quantised(const std::vector<double>& signal, double peak, std::mt19937& random)
{
    double highest = 0;
    for (const double value : signal)
        highest = std::max(highest, std::abs(value));
    // A signal of zeros gets scale 0 instead of a division by zero, and still receives the noise
    // floor.
    const double scale = highest > 0 ? peak * 32767 / highest : 0;
    std::normal_distribution<double> floor(0, 3);
    std::vector<std::int16_t> samples(signal.size());
    for (std::size_t i = 0; i < signal.size(); ++i)
        samples[i] = std::int16_t(std::clamp(std::lround(signal[i] * scale + floor(random)), -32768L, 32767L));
    return samples;
}

std::string Description(const std::string& kind, double note, int rate, std::size_t length)
{
    return kind + " at MIDI " + std::to_string(note) + ", " + std::to_string(rate) + " Hz, " + std::to_string(length)
        + " samples";
}

MadeSound MakeTone(int index, std::mt19937& random)
{
    // The index counts through the timbres fastest, then the envelopes, then vibrato, so 36 sounds
    // in a row cover every pairing. Index 20 is a square (20 % 6 = 2), steady (20 / 6 = 3, 3 % 3 =
    // 0), without vibrato (20 / 18 = 1).
    const std::string& timbre = Timbres[index % Timbres.size()];
    const std::string& envelope = Envelopes[(index / Timbres.size()) % Envelopes.size()];
    double note = 0;
    std::vector<int> rates;
    do {
        // The detuning stays under half a semitone, so rounding the note gives back the key it was
        // drawn for.
        note = std::round(Uniform(random, 24, 108)) + Uniform(random, -0.49, 0.49);
        rates = RatesFor(440 * std::exp2((note - 69) / 12), timbre);
    } while (rates.empty());
    const int rate = rates[std::uniform_int_distribution<std::size_t>(0, rates.size() - 1)(random)];
    const double frequency = 440 * std::exp2((note - 69) / 12);
    // Drawing the logarithm evenly makes short lengths as likely as long ones in proportion. At
    // least six periods are kept: at 32.7 Hz that is 0.18 s, whatever was drawn.
    const double seconds = std::max(std::exp(Uniform(random, std::log(0.05), std::log(4.0))), 6 / frequency);
    const std::size_t length = std::size_t(seconds * rate);
    // A vibrato only in a sample long enough for two of its swings, as a
    // shorter one would sound at wherever the swing happens to be.
    const bool vibrato = seconds >= 0.4 && (index / (Timbres.size() * Envelopes.size())) % 2 == 0;

    std::vector<double> partials = Partials(timbre, random);
    std::vector<double> phases(partials.size());
    for (double& phase : phases)
        phase = Uniform(random, 0, TwoPi);
    // Both values are drawn even when the sound uses neither, so the draws up to here do not
    // depend on the envelope or the vibrato.
    const double decay = Uniform(random, 0.2, 1.5);
    const double vibratoRate = Uniform(random, 4.5, 6.5);
    std::vector<double> signal(length);
    double phase = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const double t = double(i) / rate;
        const double cents = vibrato ? 15 * std::sin(TwoPi * vibratoRate * t) : 0;
        const double now = frequency * std::exp2(cents / 1200);
        // The phase is summed step by step because the frequency moves; multiplying the current
        // frequency by t would make the vibrato swing wider as time goes on.
        phase += TwoPi * now / rate;
        double value = 0;
        // Harmonics that would fold back as false tones are left out: 440 Hz at a rate of 8000 has
        // its limit at 3600 Hz, so the eighth (3520) sounds and the ninth (3960) does not.
        for (std::size_t k = 1; k <= partials.size(); ++k)
            if (partials[k - 1] > 0 && k * now < 0.45 * rate)
                value += partials[k - 1] * std::sin(double(k) * phase + phases[k - 1]);
        // Ramps of 5 ms at both ends prevent clicks. The first sample is 0, and at a rate of 8000
        // the last has a gain of 1/40.
        double gain = std::min({1.0, t / 0.005, double(length - i) / rate / 0.005});
        if (envelope == "decaying")
            gain *= std::exp(-t / decay);
        else if (envelope == "attacked")
            gain *= 1 - 0.5 * std::exp(-t / 0.05);
        signal[i] = gain * value;
    }
    // The burst is added after the gain, so the 5 ms ramp does not soften its start. It has fallen
    // to about 5 % of its initial strength when it stops at 30 ms.
    if (envelope == "attacked") {
        // A burst of noise over the first 30 ms, as a hammer or a pick makes.
        std::uniform_real_distribution<double> burst(-1, 1);
        for (std::size_t i = 0; i < std::min(length, std::size_t(0.03 * rate)); ++i)
            signal[i] += 1.5 * std::exp(-double(i) / rate / 0.01) * burst(random);
    }
    const std::string kind = timbre;
    return {kind, Description(kind + ", " + envelope + (vibrato ? ", vibrato" : ""), note, rate, length), rate,
            Quantised(signal, Uniform(random, 0.05, 0.9), random), note};
}

// Noise whose power falls by 3 dB an octave (Paul Kellet's filter).
std::vector<double> PinkNoise(std::size_t length, std::mt19937& random)
{
    std::uniform_real_distribution<double> white(-1, 1);
    double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
    std::vector<double> signal(length);
    for (double& value : signal) {
        const double w = white(random);
        // Each of these terms remembers its past for a different time; their sum approximates the
        // 3 dB slope, which a single such filter cannot give.
        b0 = 0.99886 * b0 + w * 0.0555179;
        b1 = 0.99332 * b1 + w * 0.0750759;
        b2 = 0.96900 * b2 + w * 0.1538520;
        b3 = 0.86650 * b3 + w * 0.3104856;
        b4 = 0.55000 * b4 + w * 0.5329522;
        b5 = -0.7616 * b5 - w * 0.0168980;
        value = b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362;
        // Set after the sum, so that the next sample reads this one's noise.
        b6 = w * 0.115926;
    }
    return signal;
}

MadeSound MakeUnpitched(int index, std::mt19937& random)
{
    const std::string& kind = Unpitched[index % Unpitched.size()];
    const int rate = Rates[std::uniform_int_distribution<std::size_t>(0, Rates.size() - 1)(random)];
    const double seconds = std::exp(Uniform(random, std::log(0.05), std::log(3.0)));
    const std::size_t length = std::size_t(seconds * rate);
    std::uniform_real_distribution<double> white(-1, 1);
    // Starts as zeros, which is what silence keeps, as no branch below fills it.
    std::vector<double> signal(length);
    if (kind == "white noise") {
        for (double& value : signal)
            value = white(random);
    } else if (kind == "pink noise") {
        signal = PinkNoise(length, random);
    } else if (kind == "kick") {
        // A sine gliding down from its strike, fading, with a click on top.
        const double start = Uniform(random, 120, 200), end = Uniform(random, 40, 60);
        const double glide = Uniform(random, 0.02, 0.06), fade = Uniform(random, 0.08, 0.3);
        double phase = 0;
        for (std::size_t i = 0; i < length; ++i) {
            const double t = double(i) / rate;
            // Summed for the same reason as in MakeTone: the frequency glides from `start` towards
            // `end`.
            phase += TwoPi * (end + (start - end) * std::exp(-t / glide)) / rate;
            signal[i] = std::exp(-t / fade) * std::sin(phase) + 0.5 * std::exp(-t / 0.003) * white(random);
        }
    } else if (kind == "snare") {
        // A short drum tone under a longer rattle of noise.
        const double body = Uniform(random, 160, 250), ring = Uniform(random, 0.02, 0.05);
        const double rattle = Uniform(random, 0.08, 0.25);
        for (std::size_t i = 0; i < length; ++i) {
            const double t = double(i) / rate;
            signal[i] = 0.6 * std::exp(-t / ring) * std::sin(TwoPi * body * t) + std::exp(-t / rattle) * white(random);
        }
    } else if (kind == "hat") {
        // Noise with its low part taken off, closed (short) or open.
        const double fade = index % 2 == 0 ? Uniform(random, 0.02, 0.06) : Uniform(random, 0.2, 0.6);
        double previous = 0, previousDifference = 0;
        for (std::size_t i = 0; i < length; ++i) {
            const double w = white(random);
            // Differencing twice cancels slow movement and keeps fast changes: a constant input of
            // 1, 1, 1 comes out as 1, -1, 0.
            const double difference = w - previous;
            signal[i] = std::exp(-double(i) / rate / fade) * (difference - previousDifference);
            previous = w;
            previousDifference = difference;
        }
    }
    if (kind != "silence") {
        for (std::size_t i = 0; i < length; ++i)
            signal[i] *= std::min({1.0, double(i) / rate / 0.002, double(length - i) / rate / 0.005});
    }
    // With peak 0 only the noise floor remains, so silence is faint noise and not a run of exact
    // zeros.
    const double peak = kind == "silence" ? 0 : Uniform(random, 0.05, 0.9);
    return {kind, kind + ", " + std::to_string(rate) + " Hz, " + std::to_string(length) + " samples", rate,
            Quantised(signal, peak, random), std::nullopt};
}

}  // namespace

std::vector<MadeSound> MakeTones(int count, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<MadeSound> sounds;
    for (int i = 0; i < count; ++i)
        sounds.push_back(MakeTone(i, random));
    return sounds;
}

std::vector<MadeSound> MakeUnpitchedSounds(int count, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<MadeSound> sounds;
    for (int i = 0; i < count; ++i)
        sounds.push_back(MakeUnpitched(i, random));
    return sounds;
}

// In index order: sound i of MakeTones has the kind at i modulo the size of this list.
const std::vector<std::string>& ToneKinds()
{
    return Timbres;
}
const std::vector<std::string>& UnpitchedKinds()
{
    return Unpitched;
}
