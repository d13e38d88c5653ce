#pragma once
// Three-tap delay with normalised feedback, tilt tone on the wet signal and an
// equal-power mix.
#include "dsp/Shaping.h"
#include "dsp/DelayLine.h"

namespace ModellingDSP
{
namespace KorvaneDSP
{

class SimpleDelay : public MailboxBlock<SimpleDelay, 10>
{
public:
    enum class Setting {
        tap1 = 0,
        tap2 = 1,
        tap3 = 2,
        level2 = 3,
        level3 = 4,
        offset = 5,
        feedback = 6,
        mix = 7,
        capacity = 8,
        tone = 9
    };

    // The line is allocated in prepare for this many seconds; tap times and capacities
    // beyond it are limited to it.
    static constexpr double maximumLineSeconds = 12.5;

    SimpleDelay() = default;

    void prepare (float rate) override;
    float processSample (float x) override;

    float getCapacityMs() const noexcept { return capacityMs; }
    int getLineMaximum() const noexcept { return line.getMaximumDelay(); }

protected:
    void applyParameter (int index, float value) override;

private:
    void setLineMaximum (double samples);

    float sampleRate = 44100.0f;
    float capacityMs = 1500.0f;
    float lastWet = 0.0f;
    LinearRamp tap1, tap2, tap3, level2, level3, offset, feedback, mix { 0.5f };
    SimpleToneControl tone;
    FractionalDelayLine line;
};

} // namespace KorvaneDSP
} // namespace ModellingDSP
