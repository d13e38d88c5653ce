/*
 * Declares a clipping block with 11 Setting indices. Their enum order decides which field
 * applyParameter updates. By default the positive half is muted, the dry blend is full, and the
 * tone filter is bypassed at 22000 Hz.
 */
#pragma once
// Clipping stage of the drive and distortion pedals.
#include "dsp/Tube.h"

namespace ModellingDSP
{
namespace KorvaneDSP
{

class YallowerDistortion : public MailboxBlock<YallowerDistortion, 11>
{
public:
    // The order sets the index numbers that applyParameter switches on, so inserting an entry
    // shifts every later one.
    enum class Setting {
        gain,
        gainMultiplier,
        offset,
        positiveScale,
        cleanBlend,
        level,
        biasFilterFrequency,
        biasAmount,
        knee,
        curve,
        toneFrequency
    };

    YallowerDistortion() = default;

    void prepare (float rate) override;
    float processSample (float x) override;

protected:
    void applyParameter (int index, float value) override;

private:
    float applyCurve (float v);

    float gainValue = 0.0f, multiplier = 1.0f, offsetValue = 0.0f, posScale = 0.0f;
    float clean = 1.0f, levelValue = 1.0f, bias = 0.0f, kneeValue = 0.0f;
    int curveValue = 0;
    float toneHz = 22000.0f;

    ArctanShaper arctanShaper;
    Filter biasFilter { FilterType::svfLowPass, 5.0f, 0.7f, 0.0f };
    OnePoleLP tone { 20.0f };
    DCBlocker blocker { 3.0 };
};

} // namespace KorvaneDSP
} // namespace ModellingDSP
