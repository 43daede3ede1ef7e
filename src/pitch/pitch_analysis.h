#pragma once

#include "pitch/period_estimator.h"
#include "pitch/pitch.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Finds the key a sample sounds at from its samples, read strictly forward
// in chunks of any size. It keeps one analysis frame of the newest samples
// and at most a fixed number of frame estimates, so its memory does not grow
// with the sample's length: when the estimates fill their room every other
// one goes and only every other frame from then on is analysed, which leaves
// the kept frames spread evenly over the whole sample whatever its length.
class PitchAnalysis {
public:
    explicit PitchAnalysis(int rate);                  // the sample's rate in Hz (0 gives no pitch)
    void Feed(std::span<const std::int16_t> samples);  // host-order samples, any chunk sizes, in order
    std::optional<Pitch> Finish();                     // std::nullopt for "no pitch"

private:
    struct FrameEstimate {
        std::int64_t index = 0;  // the frame's place in the sample, counted in hops
        PeriodEstimate period;
        double loudness = 0;  // root mean square, 1 for a full-scale square
    };

    void AnalyseNewestFrame();
    void AnalyseShortSample();
    void AnalyseFrame(std::span<const float> frame, std::int64_t index, int longestPeriod);
    void Keep(const FrameEstimate& estimate);

    int rate_ = 0;
    int frameLength_ = 0;
    int hop_ = 0;
    std::vector<float> ring_;  // the newest frameLength_ samples, oldest at writePosition_
    int writePosition_ = 0;
    std::int64_t fed_ = 0;
    std::int64_t nextFrameEnd_ = 0;
    std::int64_t frameIndex_ = 0;
    std::int64_t stride_ = 1;  // only frames whose index is a multiple of it are analysed
    std::vector<FrameEstimate> estimates_;
    std::vector<float> frame_;
    PeriodEstimator estimator_;
};

std::optional<Pitch> AnalysePitch(std::span<const std::int16_t> samples, int rate);  // Feed + Finish in one
