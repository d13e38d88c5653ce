/*
 * Declares the tremolo and chorus blocks, each with its setting indexes, ramped parameters and
 * running phase, plus the shared phase wrapper they both advance. Both constructors prepare at
 * 44100 Hz, so a block processes sensibly before a host rate arrives.
 */
#pragma once
// Tremolo and chorus blocks.
#include "dsp/Filter.h"
#include "dsp/DelayLine.h"

namespace ModellingDSP
{
namespace KorvaneDSP
{

// Advances a phase in cycles and wraps it into [0, 1).
inline float advancePhase (float phase, float increment) noexcept
{
    phase += increment;
    if (phase >= 1.0f)
    {
        // Normally a single subtraction is enough. If the phase is still 1 or more, the increment
        // spanned several cycles, so floor removes the whole ones: 0.9 + 2.3 = 3.2, then 2.2, then
        // 0.2.
        phase -= 1.0f;
        if (phase >= 1.0f)
            phase -= std::floor (phase);
    }
    else if (phase < 0.0f)
    {
        // A negative phase wraps up into range. For example, -0.25 becomes 0.75.
        phase -= std::floor (phase);
    }
    // A non-finite phase, or a wrap that rounds to exactly 1.0 (which a tiny negative value can
    // do), restarts the cycle at 0.
    return std::isfinite (phase) && phase < 1.0f ? phase : 0.0f;
}

class Tremolo : public MailboxBlock<Tremolo, 3>
{
public:
    enum class Setting { shape = 0, rate = 1, depth = 2 };

    Tremolo() { prepare (44100.0f); }

    void prepare (float rate) override;
    float processSample (float x) override;

    float getRateTarget() const noexcept { return rateRamp.getTarget(); }

protected:
    void applyParameter (int index, float value) override;

private:
    float sampleRate = 44100.0f;
    LinearRamp rateRamp { 0.01f }, depthRamp { 0.5f }, shapeRamp { 0.5f };
    float phase = 0.0f;
    Filter squareSmoother { FilterType::lowPass, 20000.0f, 0.7f, 0.0f };
    // The rate range in hertz, with interval 0 (continuous) and a skew that weights the lower
    // rates.
    juce::NormalisableRange<float> rateRange { 2.62f, 12.98f, 0.0f, 0.37977993f };
};

class Chorus : public MailboxBlock<Chorus, 9>
{
public:
    enum class Setting {
        baseDelay = 0,
        rate = 1,
        depth = 2,
        mix = 3,
        feedback = 4,
        width = 5,
        tone = 6,
        offset = 7,
        shape = 8
    };

    Chorus() { prepare (44100.0f); }

    void prepare (float rate) override;
    float processSample (float x) override;

protected:
    void applyParameter (int index, float value) override;

private:
    float sampleRate = 44100.0f;
    LinearRamp baseDelay { 0.5f }, rateRamp { 0.01f }, depthRamp { 0.5f }, toneRamp { 0.5f }, offsetRamp { 0.0f },
        shapeRamp { 0.0f };
    // These three are applied at once, without ramps.
    float mix = 0.5f, feedback = 0.0f, width = 20.0f;
    float phase = 0.0f;
    float lastOutput = 0.0f;
    FractionalDelayLine line;
    OnePoleCoefficients toneRecord;
};

} // namespace KorvaneDSP
} // namespace ModellingDSP
