#pragma once
// Per-channel engine of the octave fuzz: drive, octave-down flip-flop, octave-up fold, dry.
#include "dsp/Filter.h"

namespace ModellingDSP
{
namespace KorvaneDSP
{

class DunmarrowSingle : public MailboxBlock<DunmarrowSingle, 4>
{
public:
    enum class Setting { drive = 0, upLevel = 1, downLevel = 2, dryLevel = 3 };

    DunmarrowSingle() = default;

    void prepare (float rate) override;
    float processSample (float x) override;

protected:
    void applyParameter (int index, float value) override;

private:
    float sampleRate = 44100.0f;
    float inputDrive = 1.0f, upDrive = 1.0f;
    float upLevel = 0.5f, downLevel = 0.5f, dryLevel = 0.5f;
    OnePoleCoefficients preLowPass, postLowPass, upHighPass;
    int counter = 0;
    float flip = 1.0f;
    int lastSign = 0;
    DCBlocker blocker { 3.0 };
};

} // namespace KorvaneDSP
} // namespace ModellingDSP
