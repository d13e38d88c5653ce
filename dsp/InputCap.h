#pragma once
// Input coupling of the generic amplifier channel: smoothed input gain with a
// gain-dependent treatment of the high or low part.
#include "dsp/Filter.h"

namespace ModellingDSP
{
namespace KorvaneDSP
{

class InputCap : public MailboxBlock<InputCap, 9>
{
public:
    enum class Setting {
        capFrequency = 0,
        capQ = 1,
        enabled = 2,
        mode = 3,
        gain = 4,
        lowerBound = 5,
        upperBound = 6,
        amount = 7
    };

    InputCap() = default;

    void prepare (float rate) override;
    float processSample (float x) override;
    void setParameter (int index, float value) override;
    using MailboxBlock<InputCap, 9>::setParameter;

    const LinearRamp& getGain() const noexcept { return gain; }

protected:
    void applyParameter (int index, float value) override;

private:
    void prepareAt (float rate);
    float treatmentAmount (float g) const noexcept;

    float sampleRate = 44100.0f;
    float capFrequency = 1000.0f;
    bool enabled = false;
    int mode = 0;
    float lowerBound = 1.0f, upperBound = 1000.0f, amount = 1.0f;
    LinearRamp gain { 1.0f };
    OnePoleCoefficients record;
    Filter filter { FilterType::svfLowPass, 5.0f, 0.7f, 0.0f };
};

} // namespace KorvaneDSP
} // namespace ModellingDSP
