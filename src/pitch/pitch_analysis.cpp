#include "pitch/pitch_analysis.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// The lowest and highest fundamentals looked for: below MIDI 24 (32.7 Hz)
// and above MIDI 108 (4186 Hz) with room for a detuning.
constexpr double LowestFrequency = 30;
constexpr double HighestFrequency = 4700;
// A frame holds about a sixteenth of a second or more, and always two
// periods of MIDI 24 at its flattest (31.8 Hz).
constexpr int FramesPerSecond = 16;
constexpr double LowestNote = 31.8;
// The room for frame estimates; half of them are kept when it is full.
constexpr std::size_t EstimateRoom = 32;
// A sample whose loudest frame is below this (about -70 dB of full scale)
// is silence.
constexpr double SilentLoudness = 3e-4;
// Frames more than 20 dB below the loudest are a fading tail or a pause,
// too noisy to tell the pitch by.
constexpr double QuietShare = 0.1;
// A frame repeats clearly enough to have a pitch from this clarity on;
// noise stays well below it.
constexpr double VoicedClarity = 0.8;
// Frames within this many cents of the frames' median agree on the pitch,
// which leaves room for a slow vibrato.
constexpr double AgreeingCents = 50;
// Below this confidence the sample has no pitch.
constexpr double LeastConfidence = 0.5;
// A sample shorter than this holds too little to tell a pitch from noise.
constexpr std::int64_t ShortestSample = 64;

int FrameLength(int rate)
{
    int length = 64;
    while (length < rate / FramesPerSecond || length / 2 <= rate / LowestNote)
        length *= 2;
    return length;
}

double Median(std::vector<double> values)
{
    const auto middle = values.begin() + values.size() / 2;
    std::ranges::nth_element(values, middle);
    if (values.size() % 2 == 1)
        return *middle;
    return (*middle + *std::max_element(values.begin(), middle)) / 2;
}

double Loudness(std::span<const float> frame)
{
    double energy = 0;
    for (const float value : frame)
        energy += double(value) * value;
    return std::sqrt(energy / double(frame.size()));
}

}  // namespace

PitchAnalysis::PitchAnalysis(int rate)
    : rate_(std::max(rate, 0)), frameLength_(FrameLength(rate_)), hop_(frameLength_ / 2),
      ring_(rate_ > 0 ? frameLength_ : 0), nextFrameEnd_(frameLength_)
{
    estimates_.reserve(EstimateRoom);
}

void PitchAnalysis::Feed(std::span<const std::int16_t> samples)
{
    if (rate_ == 0)
        return;
    for (const std::int16_t sample : samples) {
        ring_[writePosition_] = float(sample) / 32768.0f;
        if (++writePosition_ == frameLength_)
            writePosition_ = 0;
        if (++fed_ == nextFrameEnd_) {
            if (frameIndex_ % stride_ == 0)
                AnalyseNewestFrame();
            ++frameIndex_;
            nextFrameEnd_ += hop_;
        }
    }
}

void PitchAnalysis::AnalyseNewestFrame()
{
    frame_.resize(frameLength_);
    std::copy(ring_.begin() + writePosition_, ring_.end(), frame_.begin());
    std::copy(ring_.begin(), ring_.begin() + writePosition_, frame_.end() - writePosition_);
    AnalyseFrame(frame_, frameIndex_, int(rate_ / LowestFrequency));
}

void PitchAnalysis::AnalyseFrame(std::span<const float> frame, std::int64_t index, int longestPeriod)
{
    const int shortestPeriod = int(rate_ / HighestFrequency);
    Keep({index, estimator_.Estimate(frame, shortestPeriod, longestPeriod), Loudness(frame)});
}

void PitchAnalysis::Keep(const FrameEstimate& estimate)
{
    estimates_.push_back(estimate);
    if (estimates_.size() < EstimateRoom)
        return;
    stride_ *= 2;
    std::erase_if(estimates_, [&](const FrameEstimate& kept) { return kept.index % stride_ != 0; });
}

std::optional<Pitch> PitchAnalysis::Finish()
{
    if (rate_ > 0 && estimates_.empty() && fed_ >= ShortestSample)
        AnalyseShortSample();
    if (estimates_.empty())
        return std::nullopt;

    const double loudest = std::ranges::max(estimates_, {}, &FrameEstimate::loudness).loudness;
    if (loudest < SilentLoudness)
        return std::nullopt;
    std::vector<FrameEstimate> heard;
    for (const FrameEstimate& estimate : estimates_)
        if (estimate.loudness >= QuietShare * loudest)
            heard.push_back(estimate);
    // The first frame holds the attack, whose noise and glide say little
    // of the pitch the sample settles at; it counts only in a short sample.
    if (heard.size() >= 3 && heard.front().index == 0)
        heard.erase(heard.begin());

    std::vector<double> notes;
    for (const FrameEstimate& estimate : heard)
        if (estimate.period.period > 0 && estimate.period.clarity >= VoicedClarity)
            notes.push_back(69 + 12 * std::log2(rate_ / estimate.period.period / 440));
    if (notes.empty())
        return std::nullopt;
    // The share of the heard energy in frames that agree with the median:
    // a drum's glide down to its tail gives the tail a steady pitch, but
    // the louder frames before it disagree.
    const double median = Median(notes);
    std::vector<double> agreeing;
    double clarity = 0;
    double agreeingEnergy = 0;
    double heardEnergy = 0;
    for (const FrameEstimate& estimate : heard) {
        const double energy = estimate.loudness * estimate.loudness;
        heardEnergy += energy;
        if (estimate.period.period <= 0 || estimate.period.clarity < VoicedClarity)
            continue;
        const double note = 69 + 12 * std::log2(rate_ / estimate.period.period / 440);
        if (std::abs(note - median) * 100 <= AgreeingCents) {
            agreeing.push_back(note);
            clarity += estimate.period.clarity;
            agreeingEnergy += energy;
        }
    }
    if (agreeing.empty())
        return std::nullopt;
    const double confidence = agreeingEnergy / heardEnergy * clarity / double(agreeing.size());
    if (confidence < LeastConfidence)
        return std::nullopt;
    // The mean of the agreeing frames, as a vibrato swings evenly about it.
    const double note = std::accumulate(agreeing.begin(), agreeing.end(), 0.0) / double(agreeing.size());
    const int nearest = int(std::lround(note));
    if (nearest < 0 || nearest > 127)
        return std::nullopt;
    return Pitch{nearest, std::clamp((note - nearest) * 100, -50.0, 50.0), std::clamp(confidence, 0.0, 1.0)};
}

// A sample shorter than one frame is analysed whole, for periods it holds
// at least three times, and again without its first third, where an
// attack's noise may be most of a short sample, unless the whole repeats
// clearly enough already. The rest counts when it is
// the clearer and repeats at the period the whole one leans to: a drum's
// glide leaves a steady tail too, but the whole of it leans elsewhere.
void PitchAnalysis::AnalyseShortSample()
{
    const std::span<const float> whole = std::span(ring_).first(std::size_t(fed_));
    const auto longestPeriod = [&](std::size_t length) {
        return int(std::min<std::int64_t>(std::int64_t(rate_ / LowestFrequency), std::int64_t(length) / 3));
    };
    AnalyseFrame(whole, 0, longestPeriod(whole.size()));
    const std::span<const float> settled = whole.subspan(whole.size() / 3);
    // A whole that repeats clearly needs no second look.
    if (std::int64_t(settled.size()) < ShortestSample || estimates_.back().period.clarity >= VoicedClarity)
        return;
    const FrameEstimate first = estimates_.back();
    estimates_.pop_back();
    AnalyseFrame(settled, 0, longestPeriod(settled.size()));
    const PeriodEstimate& rest = estimates_.back().period;
    const bool agree = first.period.period > 0 && rest.period > 0
        && std::abs(std::log2(first.period.period / rest.period)) * 1200 <= AgreeingCents;
    if (!agree || first.period.clarity >= rest.clarity)
        estimates_.back() = first;
}

std::optional<Pitch> AnalysePitch(std::span<const std::int16_t> samples, int rate)
{
    PitchAnalysis analysis(rate);
    analysis.Feed(samples);
    return analysis.Finish();
}
