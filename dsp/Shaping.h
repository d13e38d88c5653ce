/*
 * Posted settings wait in each block's mailbox until processSample or prepare runs on the
 * processing thread, where applyParameter takes them. Scratcher and SimpleToneControl hold their
 * filter state in one-pole objects whose record member does the per-sample filtering.
 */
#pragma once
// Small shaping blocks: positive-half scale, rectified one-pole band, one-knob tilt.
#include "dsp/Filter.h"

namespace ModellingDSP
{
namespace KorvaneDSP
{

class PostBias : public MailboxBlock<PostBias, 1>
{
public:
    enum class Setting { positiveScale = 0 };

    void prepare (float) override { deliverSettings(); }
    float processSample (float x) override
    {
        deliverSettings();
        // Zero and negative samples pass untouched; with the default scale of 0 the positive half
        // is silent until a setting arrives.
        return x > 0.0f ? x * positiveScale : x;
    }

protected:
    // The index is ignored, since the single slot only ever receives index 0.
    void applyParameter (int, float value) override { positiveScale = value; }

private:
    float positiveScale = 0.0f;
};

class Scratcher : public MailboxBlock<Scratcher, 4>
{
public:
    enum class Setting { corner = 0, amount = 1, highMode = 2 };

    Scratcher() = default;

    void prepare (float rate) override;
    float processSample (float x) override;
    // Indexes outside 0 to 2 land in slot 3, which applyParameter ignores, though delivering it
    // still re-runs prepareAt.
    void setParameter (int index, float value) override { mailbox.post (index >= 0 && index < 3 ? index : 3, value); }
    using MailboxBlock<Scratcher, 4>::setParameter;

    // Pairs tune both one-pole blocks to 1985 Hz.
    void configureForPair() { setParameter (Setting::corner, 1985.0f); }

    double getGainCompensation() const noexcept { return gainCompensation; }

protected:
    void applyParameter (int index, float value) override;

private:
    void prepareAt (float rate);

    double gainCompensation = 1.0;
    bool highMode = true;
    float sampleRate = 44100.0f;
    // At the default 0, processSample returns x unchanged.
    float amount = 0.0f;
    OnePoleHP highPass { 20.0f };
    OnePoleLP lowPass { 20.0f };
};

// One-knob tilt around a fixed 600 Hz one-pole; tone 0.5 is neutral.
class SimpleToneControl : public MailboxBlock<SimpleToneControl, 1>
{
public:
    enum class Setting { tone = 0 };

    // Prepared at 44100 on construction, so the block runs before any owner prepares it.
    SimpleToneControl() { prepare (44100.0f); }

    void prepare (float rate) override;
    float processSample (float x) override
    {
        deliverSettings();
        const float t = tone.getNext();
        const float l = record.processLowPass (x);
        const float e = (t - 0.5f) * 2.0f;
        // Equals x + e(x - 2l): tone 1 (e = 1) gives 2(x - l), tone 0 (e = -1) gives 2l.
        return (x - l) * e - e * l + x;
    }

    const LinearRamp& getTone() const noexcept { return tone; }
    // Forgets the signal that passed (the settings stay).
    void clearState() noexcept { record.output = record.state = 0.0f; }

protected:
    // The tone moves to the new value over the ramp length set in prepare.
    void applyParameter (int, float value) override { tone.setTarget (value); }

private:
    OnePoleCoefficients record;
    LinearRamp tone { 0.5f };
};

} // namespace KorvaneDSP
} // namespace ModellingDSP
