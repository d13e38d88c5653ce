/*
 * Three effects driven by a treadle or by playing level share this file. WahProcessor maps a
 * smoothed treadle position through a skewed frequency span to a band-pass cutoff.
 * LevelFollowingGear feeds each sample's level into an envelope follower whose times come from
 * atomics. BerrimacProcessor adds the envelope to a base cutoff, and VelkProcessor turns it into a
 * delay length mixed with the dry signal. handleParameter only stores atomics or gain targets,
 * processEffect reads them once per block, and prepareEffect resets filters, ramps and follower to
 * the stored values.
 */
#include "gear/effects/Wahs.h"
#include "dsp/NonFinite.h"

using ModellingDSP::KorvaneDSP::LinearRamp;

namespace
{
// JUCE's state-variable filter keeps a NaN or an infinity in its state for good: the input
// comes limited (EffectGear::process), and a filter whose output still went non-finite starts
// afresh.
void recover (juce::dsp::StateVariableTPTFilter<float>& filter, const juce::dsp::AudioBlock<float>& block) noexcept
{
    if (ModellingDSP::KorvaneDSP::removeNonFinite (block))
        filter.reset();
}
} // namespace

//==============================================================================
WahProcessor::WahProcessor (const EffectModel& model) : EffectGear (model), sweep (sweepFor (0.5f))
{
    filter.setType (juce::dsp::StateVariableTPTFilterType::bandpass);
    filter.setResonance (3.3f);
    // The treadle starts where its parameter stands, so the first block sounds there.
    attachParameters ({ { "wah", 10.0f } });
}

WahProcessor::~WahProcessor()
{
    detachParameters();
}

juce::NormalisableRange<float> WahProcessor::sweepFor (float r) noexcept
{
    // Both ends narrow as range grows: r = 0 spans 200..2000, 0.5 spans 300..1400 and 1 spans
    // 400..800.
    const float low = 200.0f + 200.0f * r, high = 2000.0f - 1200.0f * r;
    juce::NormalisableRange<float> s (low, high, 0.0f, 1.0f);
    // With this skew, convertFrom0to1 (0.5) gives low + (600 - low), so mid travel lands on 600
    // for any range. The log needs 600 strictly between low and high, which holds for r in 0..1.
    // For r = 0.5 the skew is about 0.53.
    s.skew = -0.6931472f / std::log ((600.0f - low) / (high - low));
    return s;
}

void WahProcessor::handleParameter (const juce::String& parameterId, float value)
{
    if (parameterId == "wah")
        wahTarget.store (value / 10.0f, std::memory_order_relaxed);
    if (parameterId == "range")
        range.store (value / 10.0f, std::memory_order_relaxed);
    if (parameterId == "level")
        outputGain.setTarget (2.0f * value / 10.0f);
}

void WahProcessor::applyRange (float r)
{
    // Recording the applied range lets processEffect rebuild the sweep only when the range knob
    // has moved.
    appliedRange = r;
    sweep = sweepFor (r);
}

void WahProcessor::processEffect (const juce::dsp::ProcessContextReplacing<float>& context)
{
    wahRamp.setTarget (wahTarget.load (std::memory_order_relaxed));
    const float r = range.load (std::memory_order_relaxed);
    // A range change must move the cutoff even while the treadle is still, so the first sample of
    // this block is forced to update it.
    bool rangeChanged = r != appliedRange;
    if (rangeChanged)
        applyRange (r);

    auto& block = context.getOutputBlock();
    const auto channels = juce::jmin ((size_t) 2, block.getNumChannels());
    const auto n = block.getNumSamples();
    for (size_t i = 0; i < n; ++i)
    {
        // This is read before getNext, so the sample on which the ramp reaches its target still
        // sets the cutoff. Once the ramp has settled, the cutoff is left alone rather than
        // recomputed every sample.
        const bool moving = wahRamp.isSmoothing();
        const float position = juce::jlimit (0.0f, 1.0f, wahRamp.getNext());
        if (moving || rangeChanged)
        {
            filter.setCutoffFrequency (sweep.convertFrom0to1 (position));
            rangeChanged = false;
        }
        // Only the first two channels are filtered, each with its own filter state chosen by the
        // channel index.
        for (size_t ch = 0; ch < channels; ++ch)
        {
            auto* d = block.getChannelPointer (ch);
            d[i] = filter.processSample ((int) ch, d[i]);
        }
    }
    recover (filter, block);
    outputGain.process (context);
}

void WahProcessor::prepareEffect (const juce::dsp::ProcessSpec& spec)
{
    outputGain.prepare (spec.sampleRate, 0.02f);
    filter.prepare (spec);
    filter.setType (juce::dsp::StateVariableTPTFilterType::bandpass);
    filter.setResonance (3.3f);
    // The ramp starts at the stored position, so playback does not sweep in from an old value.
    wahRamp.setCurrentAndTarget (wahTarget.load (std::memory_order_relaxed));
    wahRamp.reset (LinearRamp::smoothingLength (spec.sampleRate));
    applyRange (range.load (std::memory_order_relaxed));
    // applyRange has just matched appliedRange to range, so the first block will not force a
    // cutoff update. The cutoff is therefore set here.
    filter.setCutoffFrequency (sweep.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, wahRamp.getCurrent())));
}

//==============================================================================
void LevelFollowingGear::updateFollower() noexcept
{
    const float a = attackMs.load (std::memory_order_relaxed), r = releaseMs.load (std::memory_order_relaxed);
    // Coefficients are recomputed only when a knob has changed a time since the last block.
    if (a != follower.attackMs || r != follower.releaseMs)
    {
        follower.attackMs = a;
        follower.releaseMs = r;
        follower.recomputeCoefficients();
    }
}

float LevelFollowingGear::follow (const juce::dsp::AudioBlock<float>& block, size_t i) noexcept
{
    // The level is channels 0 and 1 averaged when both exist, otherwise channel 0, and the
    // follower sees it times 10. Both callers ignore the returned value and read follower.envelope
    // at the start of the next block instead.
    const float x = block.getNumChannels() >= 2 ? (block.getSample (0, (int) i) + block.getSample (1, (int) i)) * 0.5f
                                                : block.getSample (0, (int) i);
    return follower.process (x * 10.0f);
}

void LevelFollowingGear::prepareFollower (double sampleRate) noexcept
{
    follower.sampleRate = (float) sampleRate;
    follower.attackMs = attackMs.load (std::memory_order_relaxed);
    follower.releaseMs = releaseMs.load (std::memory_order_relaxed);
    follower.recomputeCoefficients();
    follower.reset();
}

//==============================================================================
BerrimacProcessor::BerrimacProcessor (const EffectModel& model) : LevelFollowingGear (model)
{
    setAttackMs (0.5f);
    filter.setType (juce::dsp::StateVariableTPTFilterType::bandpass);
    attachParameters ({ { "wah", 0.0f }, { "range", 10.0f }, { "attack", 2.0f }, { "release", 5.0f } });
}

BerrimacProcessor::~BerrimacProcessor()
{
    detachParameters();
}

void BerrimacProcessor::handleParameter (const juce::String& parameterId, float value)
{
    if (parameterId == "wah")
        baseFrequency.store (value / 10.0f * 550.0f + 150.0f, std::memory_order_relaxed);
    if (parameterId == "range")
        range.store (value / 10.0f, std::memory_order_relaxed);
    if (parameterId == "attack")
        resonance.store (value / -10.0f * 6.2f + 8.3f, std::memory_order_relaxed);
    if (parameterId == "release")
        setReleaseMs (500.0f - 50.0f * value);
}

void BerrimacProcessor::processEffect (const juce::dsp::ProcessContextReplacing<float>& context)
{
    updateFollower();
    const float q = resonance.load (std::memory_order_relaxed);
    if (q != filter.getResonance())
        filter.setResonance (q);

    // This envelope is the one left by the previous block, so the cutoff lags the playing by one
    // block. The ramp spreads the jump over its smoothing length.
    const float target = baseFrequency.load (std::memory_order_relaxed)
                         + range.load (std::memory_order_relaxed) * 1000.0f * follower.envelope;
    frequencyRamp.setTarget (target);

    auto& block = context.getOutputBlock();
    const auto channels = juce::jmin ((size_t) 2, block.getNumChannels());
    const auto n = block.getNumSamples();
    for (size_t i = 0; i < n; ++i)
    {
        follow (block, i);
        filter.setCutoffFrequency (frequencyRamp.getNext());
        for (size_t ch = 0; ch < channels; ++ch)
        {
            auto* d = block.getChannelPointer (ch);
            d[i] = filter.processSample ((int) ch, d[i]);
        }
    }
    recover (filter, block);
}

void BerrimacProcessor::prepareEffect (const juce::dsp::ProcessSpec& spec)
{
    prepareFollower (spec.sampleRate);
    filter.prepare (spec);
    filter.setType (juce::dsp::StateVariableTPTFilterType::bandpass);
    // The resonance stays where "attack" set it.
    filter.setResonance (resonance.load (std::memory_order_relaxed));
    frequencyRamp.setCurrentAndTarget (baseFrequency.load (std::memory_order_relaxed));
    frequencyRamp.reset (LinearRamp::smoothingLength (spec.sampleRate));
    filter.setCutoffFrequency (frequencyRamp.getCurrent());
}

//==============================================================================
VelkProcessor::VelkProcessor (const EffectModel& model) : LevelFollowingGear (model)
{
    attachParameters ({ { "level", 5.0f }, { "range", 1.5f }, { "attack", 6.5f }, { "release", 4.0f } });
}

VelkProcessor::~VelkProcessor()
{
    detachParameters();
}

void VelkProcessor::handleParameter (const juce::String& parameterId, float value)
{
    if (parameterId == "level")
        mix.store (value / 10.0f, std::memory_order_relaxed);
    if (parameterId == "range")
        range.store (value / 10.0f, std::memory_order_relaxed);
    if (parameterId == "attack")
        setAttackMs (value / 10.0f * 500.0f);
    if (parameterId == "release")
        setReleaseMs (500.0f - 50.0f * value);
}

void VelkProcessor::processEffect (const juce::dsp::ProcessContextReplacing<float>& context)
{
    updateFollower();
    // The delay is in samples: at 48000 Hz, with range 0.15 and an envelope of 1, it is 4800 ×
    // 0.15 = 720.
    delayRamp.setTarget (sampleRate / 10.0f * range.load (std::memory_order_relaxed) * follower.envelope);
    const float m = mix.load (std::memory_order_relaxed);

    auto& block = context.getOutputBlock();
    const auto channels = juce::jmin ((size_t) 2, block.getNumChannels());
    const auto n = block.getNumSamples();
    for (size_t i = 0; i < n; ++i)
    {
        follow (block, i);
        const float d = delayRamp.getNext();
        for (size_t ch = 0; ch < channels; ++ch)
        {
            auto* data = block.getChannelPointer (ch);
            const float x = data[i];
            // Each line is written before it is read back at the ramped delay. lines has two
            // entries and channels is capped at two, so ch always indexes a valid line.
            lines[ch].push (x);
            const float delayed = lines[ch].pop (d, true);
            data[i] = (1.0f - m) * x + m * delayed;
        }
    }
}

void VelkProcessor::prepareEffect (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = (float) spec.sampleRate;
    prepareFollower (spec.sampleRate);
    delayRamp.setCurrentAndTarget (0.0f);
    delayRamp.reset (LinearRamp::smoothingLength (spec.sampleRate));
    for (auto& line : lines)
        line.allocate ((int) (spec.sampleRate * 2.0));
}
