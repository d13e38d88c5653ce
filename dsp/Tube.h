#pragma once
// One tube gain stage and the arctangent shaper it shares with the drive clipper.
#include "dsp/Filter.h"

namespace ModellingDSP
{
namespace KorvaneDSP
{

// Arctangent curve with linear continuations beyond its two thresholds, then a DC blocker.
class ArctanShaper
{
public:
    void prepare (float rate) { dcBlocker.prepare (rate); }
    float process (float x);

private:
    DCBlocker dcBlocker { 3.0 };
};

class Tube final : public MailboxBlock<Tube, 18>
{
public:
    enum class Setting {
        biasAmount,
        knee,
        upperLimit,
        lowerLimit,
        drive,
        biasFilterFrequency,
        biasFilterQ,
        dryGain,
        dryHighPassCutoff,
        dcBlockerTime,
        inputGain1,
        inputGain2,
        filterPlacement,
        shelfFrequency,
        toneLowPassFrequency,
        biasOffset,
        positiveScale,
        shaperMode
    };

    Tube();

    void prepare (float rate) override;
    float processSample (float x) override;

protected:
    void applyParameter (int index, float value) override;

private:
    float shape (float v, float offset);
    void setDrive (float value);

    float sampleRate = 44100.0f;
    float bias = 1.0f, kneeValue = 1.5f, upper = 4.0f, lower = -1.5f;
    float dry = 0.0f, dryCutoff = 22000.0f;
    float gain1 = 1.5f, gain2 = 1.0f;
    int placement = 0;
    float offset = 0.0f, posScale = 1.0f;
    int mode = 0;

    // The drive, moved off zero, and the curves' values there (the shaper's divisors).
    float kk = 1.0f, tanhKK = std::tanh (1.0f), atanKK = std::atan (1.0f);

    Filter biasFilter { FilterType::svfLowPass, 5.0f, 0.7f, 0.0f };
    Filter toneLowPass { FilterType::lowPass, 10000.0f, 0.707f, 0.0f };
    Filter shelf { FilterType::lowShelfDirect, 80.0f, 0.7f, -1.0f };
    DCBlocker outputBlocker { 3.0 };
    OnePoleCoefficients dryRecord;
    ArctanShaper arctanShaper;
};

// A curve drive that cannot be used as a divisor is moved off zero.
inline float usableDrive (float k) noexcept
{
    if (std::isnan (k))
        return 1.0f;
    if (std::abs (k) < 1.0e-6f)
        return k < 0.0f ? -1.0e-6f : 1.0e-6f;
    return k;
}

} // namespace KorvaneDSP
} // namespace ModellingDSP
