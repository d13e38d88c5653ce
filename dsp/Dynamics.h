/*
 * Declares the two dynamics blocks, each a MailboxBlock sized to its own Setting count: a
 * compressor built on an EnvelopeFollower and a detector Filter, and a gate built on an
 * EnvelopeFollower. Settings arrive as indices through applyParameter, and prepare sets the rate
 * before processSample runs one sample at a time. Meter readers on other threads see only the
 * atomic last-gain values.
 */
#pragma once
// Feed-forward compressor and sample-level noise gate.
#include "dsp/Filter.h"
#include "dsp/EnvelopeFollower.h"

namespace ModellingDSP
{
namespace KorvaneDSP
{

class AnalogCompressor : public MailboxBlock<AnalogCompressor, 10>
{
public:
    // These values are the indices applyParameter receives; there are ten of them, matching the
    // slot count 10 given to MailboxBlock.
    enum class Setting {
        threshold = 0,
        ratio = 1,
        attack = 2,
        release = 3,
        hold = 4,
        kneeWidth = 5,
        smoothingMode = 6,
        timeConstants = 7,
        detector = 8,
        detectorFilter = 9
    };

    AnalogCompressor();

    void prepare (float rate) override;
    float processSample (float x) override;

    // 1 - gain of the last sample, for meters (any thread).
    float getGainReduction() const noexcept { return lastGainReduction.load (std::memory_order_relaxed); }
    const EnvelopeFollower& getFollower() const noexcept { return follower; }
    float getSlope() const noexcept { return slope; }

protected:
    void applyParameter (int index, float value) override;

private:
    void setTimeConstants (int set);
    void setTime (float ms, float& followerMs, float& followerCoeff, double& seconds, double& smootherCoeff);
    void updateFollowerCoefficients();
    void updateSmootherCoefficients();

    float sampleRate = 44100.0f;
    EnvelopeFollower follower;
    double attackSeconds = 0.0001, releaseSeconds = 0.05;
    double smootherAttack = 0.0, smootherRelease = 0.0;
    double smootherState = 0.0, peakState = 0.0;
    float gainTimeConstant = -1.0f;
    // slope starts as 1 / ratio - 1 for the default ratio of 24, that is 1/24 - 1 ≈ -0.958, so the
    // two defaults agree before any setting arrives.
    float threshold = 0.0f, ratio = 24.0f, slope = 1.0f / 24.0f - 1.0f;
    // halfWidth starts at half of kneeWidth (8.9 / 2 = 4.45).
    float kneeWidth = 8.9f, halfWidth = 4.45f;
    int smoothingMode = 1;
    float detectorFilterValue = 0.0f;
    Filter detectorFilter { FilterType::lowPass, 20000.0f, 0.7f, 0.0f };
    // This is atomic so that getGainReduction can load it on a meter thread with relaxed ordering
    // while processing writes it.
    std::atomic<float> lastGainReduction { 0.0f };
};

class SampleGate : public MailboxBlock<SampleGate, 4>
{
public:
    // These four indices match the slot count 4 given to MailboxBlock.
    enum class Setting { attack = 0, release = 1, threshold = 2, hold = 3 };

    explicit SampleGate (const juce::String& name = {});

    void prepare (float rate) override;
    float processSample (float x) override;

    float getLastGain() const noexcept { return lastGain.load (std::memory_order_relaxed); }

protected:
    void applyParameter (int index, float value) override;

private:
    float coefficient (float ms) const;

    EnvelopeFollower follower;
    float threshold = 0.0f;
    // This is atomic because getLastGain reads it with relaxed ordering from threads other than
    // the processing one.
    std::atomic<float> lastGain { 0.0f };
};

} // namespace KorvaneDSP
} // namespace ModellingDSP
