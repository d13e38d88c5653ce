#pragma once
// The transient shaper after the convolution of both cabinet gears.
#include "dsp/EnvelopeFollower.h"
#include "dsp/Filter.h"
#include "dsp/SingleSampleProcess.h"

namespace ModellingDSP
{
// Adds to the dry signal a saturated, tone-shaped copy whose amount follows the signal's own
// envelope. setParameter (any thread): 0 = the gear's "impact" / 100 (0 to 1.5), 1 = its
// "impactalgo" (0 to 5); settings reach the audio thread at its next sample.
class Impact final : public KorvaneDSP::MailboxBlock<Impact, 2>
{
public:
    enum class Setting { amount = 0, algorithm = 1 };

    struct Algorithm
    {
        const char* name;
        float attackMs, releaseMs;
        int detector; // 0 peak, 2 RMS
        float logCoefficient;
    };
    static const Algorithm algorithms[6];

    Impact();

    void prepare (float sampleRate) override;
    float processSample (float x) override;

    float getGain() const noexcept { return gain; }
    float getAmount() const noexcept { return amount; }
    int getAlgorithm() const noexcept { return algorithm; }
    const EnvelopeFollower& getEnvelope() const noexcept { return envelope; }

private:
    void applyParameter (int index, float value) override;
    void selectRow (int row);

    float gain = 1.0f;
    float amount = 0.0f;
    int algorithm = 0;
    float sampleRate = 44100.0f;
    EnvelopeFollower envelope;
    KorvaneDSP::Filter shelfFilter { KorvaneDSP::FilterType::highShelf, 3266.0f, 0.16f, 6.0f };
    KorvaneDSP::Filter peakFilter { KorvaneDSP::FilterType::peak, 60.0f, 0.7f, 8.0f };
};
} // namespace ModellingDSP
