/*
 * Runs the stages after convolution for both cabinet gears. setParameter, on any thread, only
 * stores atomics, except impact settings, which go straight to the shapers. applySettings, once
 * per audio block, copies each changed atomic into its applied twin and updates the gain, filter
 * or panner. prepare must come first: it sets the level ramp and the rate-dependent cut-off guard.
 * processPerChannel then processOutput run the stages on the same block.
 */
#include "cabinet/CabinetTail.h"

// Each element's id is a key setParameter accepts; pan runs -100 to 100 and impact 0 to 150, both
// divided by 100 there.
const char* const CabinetTail::parameterElements = R"(
  <parameter id="level" label="Level" type="float" min="-120" max="18" default="0" interval="0.01" centre="0"/>
  <parameter id="lowpass" label="Lowpass" type="float" min="1200" max="22000" default="22000" interval="0.01" centre="5000"/>
  <parameter id="highpass" label="Highpass" type="float" min="20" max="1000" default="20" interval="0.01" centre="500"/>
  <parameter id="impact" label="Impact" type="float" min="0" max="150" default="0" interval="0.01"/>
  <parameter id="pan" label="Pan" type="float" min="-100" max="100" default="0" interval="0.01"/>
  <parameter id="impactalgo" label="Impact Algorithm" type="int" min="0" max="5" default="0"/>
  <parameter id="power" label="power" type="int" min="0" max="1" default="1"/>
  <parameter id="phase" label="phase" type="int" min="0" max="1" default="0"/>
)";

CabinetTail::CabinetTail()
{
    // Two shapers, one per stereo side; the starting cut-offs and 0 dB match the applied defaults,
    // so applySettings sees no change until a setting moves.
    for (int i = 0; i < 2; ++i)
        impacts.add (new ModellingDSP::Impact());
    lowPass.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    lowPass.setCutoffFrequency (22000.0f);
    highPass.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    highPass.setCutoffFrequency (20.0f);
    panner.setRule (juce::dsp::PannerRule::balanced);
    level.setGainDecibels (0.0f);
}

bool CabinetTail::setParameter (const juce::String& id, float value)
{
    if (id == "level")
        levelDb = value;
    else if (id == "lowpass")
        lowPassHz = value;
    else if (id == "highpass")
        highPassHz = value;
    else if (id == "pan")
        pan = value / 100.0f;
    else if (id == "impact")
        for (auto* impact : impacts)
            impact->setParameter (ModellingDSP::Impact::Setting::amount, value / 100.0f);
    else if (id == "impactalgo")
        for (auto* impact : impacts)
            impact->setParameter (ModellingDSP::Impact::Setting::algorithm, (float) (int) value);
    else if (id == "power")
        power = (int) value == 1;
    else if (id == "phase")
        invertPhase = (int) value == 1;
    else
        return false;
    return true;
}

void CabinetTail::applySettings() noexcept
{
    if (const float db = levelDb.load(); db != appliedLevelDb)
        level.setGainDecibels (appliedLevelDb = db);
    // Cut-offs up to 22000 Hz are held below half the device rate.
    if (const float hz = lowPassHz.load(); hz != appliedLowPass)
        lowPass.setCutoffFrequency (juce::jmin (appliedLowPass = hz, nyquistGuard));
    if (const float hz = highPassHz.load(); hz != appliedHighPass)
        highPass.setCutoffFrequency (juce::jmin (appliedHighPass = hz, nyquistGuard));
    if (const float p = pan.load(); p != appliedPan)
        panner.setPan (appliedPan = p);
}

void CabinetTail::prepare (const juce::dsp::ProcessSpec& spec)
{
    level.prepare (spec);
    level.setRampDurationSeconds (0.05);
    // The guard is 0.45 of the rate: at 44100 Hz it is 19845 Hz, so a 22000 Hz low-pass setting is
    // held there.
    nyquistGuard = 0.45f * (float) spec.sampleRate;
    lowPass.prepare (spec);
    highPass.prepare (spec);
    panner.prepare (spec);
    // The applied cut-offs survive a re-prepare, so they are set again against the new rate's
    // guard.
    lowPass.setCutoffFrequency (juce::jmin (appliedLowPass, nyquistGuard));
    highPass.setCutoffFrequency (juce::jmin (appliedHighPass, nyquistGuard));
    for (auto* impact : impacts)
        impact->prepare ((float) spec.sampleRate);
}

void CabinetTail::processPerChannel (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    auto& block = context.getOutputBlock();
    const auto samples = block.getNumSamples();
    // Only the first two channels are shaped; channel 1 uses the second shaper, and a mono block
    // uses only the first.
    for (size_t c = 0; c < juce::jmin ((size_t) 2, block.getNumChannels()); ++c)
    {
        auto* s = block.getChannelPointer (c);
        auto& impact = c == 0 ? *impacts.getFirst() : *impacts.getLast();
        // At amount 0 the shaper is the identity: skipped (its settings still arrive).
        impact.deliverSettings();
        if (impact.getAmount() == 0.0f && impact.getGain() == 1.0f)
            continue;
        for (size_t i = 0; i < samples; ++i)
            s[i] = impact.processSample (s[i]);
    }

    // The default cut-offs, 20 Hz high-pass and 22000 Hz low-pass, fall outside these thresholds,
    // so both filters are skipped and cost nothing until moved.
    level.process (context);
    if (appliedHighPass > 21.0f)
        highPass.process (context);
    if (appliedLowPass < 21999.0f)
        lowPass.process (context);
}

void CabinetTail::processOutput (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    auto& block = context.getOutputBlock();
    if (block.getNumChannels() >= 2)
    {
        panner.process (context);
    }
    else
    {
        // JUCE's panner leaves a single channel alone: one output plays the sum of the two
        // panned sides, so a hard pan halves it (balanced rule).
        const float right = juce::jmin (1.0f, 1.0f + appliedPan), left = juce::jmin (1.0f, 1.0f - appliedPan);
        // Example: pan 0.5 gives right 1 and left 0.5, a gain of 0.75; a hard pan either way gives
        // 0.5.
        block.multiplyBy (0.5f * (left + right));
    }

    // Polarity is flipped last, after pan, on every channel of the block.
    if (invertPhase.load())
        block.negate();
}
