/*
 * Implements the Oskerin's single channel and its voiced input block. OskerinInput filters each
 * sample through a band-pass, then an optional low dip and an optional boost shelf whose depth
 * follows the gain knob; its settings are posted with setParameter and applied in applyParameter.
 * Oskerin configures the generic engine's tubes, tone stack and power amp in its constructor and
 * maps its extra knobs (lead, shift, shape, ride, mids, highs, bias and others) onto them. process
 * runs the input block between the input cap and the tubes. OskerinProcessor wraps the one channel
 * in a single-entry switcher.
 */
#include "gear/amps/Oskerin.h"
#include "gear/amps/AmpEngineKit.h"
#include "gear/amps/ChannelAmpGear.h"
#include "dsp/DspMath.h"
#include "resources/tables/CharacterTables.h"

using ModellingDSP::KorvaneDSP::BlockSetting;
using ModellingDSP::KorvaneDSP::Filter;
using ModellingDSP::KorvaneDSP::InputCap;
using ModellingDSP::KorvaneDSP::PowerAmp;
using ModellingDSP::KorvaneDSP::ToneStack;
using ModellingDSP::KorvaneDSP::Tube;

namespace
{
// The band-pass filter's defaults in the header (4706.54 Hz, Q 0.55) equal the centre values of
// these ranges.
const juce::NormalisableRange<float> frequencyRange = ampkit::centredRange (2782.0f, 7416.0f, 4706.54f);
const juce::NormalisableRange<float> qRange = ampkit::centredRange (0.15f, 1.4f, 0.55f);
const juce::NormalisableRange<float> boostRange = ampkit::centredRange (0.0f, 28.161036f, 22.5288f);

// Knob position as -1..1 around its centre.
float oskerinSignedPosition (float v) noexcept
{
    // Example: 0 → −1, 0.5 → 0, 1 → 1.
    return 2.0f * v - 1.0f;
}

// A value that moves from `centre` by `below` per unit left of the centre and by `above`
// per unit right of it.
float splitMapping (float v, float centre, float below, float above) noexcept
{
    const float s = oskerinSignedPosition (v);
    // Example: shapeLimitFor(0.25) gives s = −0.5, so 8 − 6 × 0.5 = 5; at v = 1 it gives 8 + 4 =
    // 12.
    return s <= 0.0f ? centre - below * std::abs (s) : centre + above * std::abs (s);
}
} // namespace

//==============================================================================
OskerinInput::OskerinInput() = default;

void OskerinInput::prepare (float sampleRate)
{
    // Pending settings are delivered before the filters are prepared, so they are prepared with
    // the latest frequency, Q and gain.
    deliverSettings();
    bandPass.prepare (sampleRate);
    brightDip.prepare (sampleRate);
    boostShelf.prepare (sampleRate);
}

float OskerinInput::processSample (float x)
{
    // Delivery runs before every sample, so settings posted from another thread take effect
    // between samples.
    deliverSettings();
    float y = bandPass.processSample (x);
    // The bright dip comes before the boost shelf; each runs only while its flag is on.
    if (brightOn)
        y = brightDip.processSample (y);
    if (boostOn)
        y = boostShelf.processSample (y) * boostCompensation;
    return y;
}

float OskerinInput::boostDbFor (float gainPosition) noexcept
{
    // The lower half of the gain knob gives no boost. Above it the position is rescaled to 0..1,
    // so 0.75 gives 0.5; values above 1 are clamped to 1.
    const float p = gainPosition < 0.5f ? 0.0f : (std::min (gainPosition, 1.0f) - 0.5f) * 2.0f;
    return ampkit::mapKnob (boostRange, p);
}

void OskerinInput::applyParameter (int index, float value)
{
    switch (static_cast<Setting> (index))
    {
        case Setting::frequency:
            bandPass.setParameter (Filter::Setting::frequency, ampkit::mapKnob (frequencyRange, value));
            break;
        case Setting::q: bandPass.setParameter (Filter::Setting::q, ampkit::mapKnob (qRange, value)); break;
        // Only exactly 1.0 turns the switch on; any other value turns it off.
        case Setting::boostOn: boostOn = value == 1.0f; break;
        case Setting::boost:
        {
            const float g = boostDbFor (value);
            boostShelf.setParameter (Filter::Setting::gain, g);
            // The shelf's boost is offset by a flat cut of half its dB; for example, a 20 dB shelf
            // is followed by a −10 dB gain.
            boostCompensation = ModellingDSP::KorvaneDSP::dbToGain (-g / 2.0f);
            break;
        }
        case Setting::brightOn: brightOn = value == 1.0f; break;
        default: break;
    }
}

//==============================================================================
Oskerin::Oskerin() : GenericAmpChannel (CharacterTables::get ("Oskerin"), 1024, 8)
{
    // Ranges given as (start, end, interval 0, skew).
    gainRange = { 0.0f, 93.0f, 0.0f, 0.25289589f };
    masterRange = { 0.0f, 0.18f, 0.0f, 0.1987115f };
    presenceRange = { -8.0f, 15.0f, 0.0f, 0.65635663f };
    depthRange = { -11.0f, 6.0f, 0.0f, 1.5922776f };
    bassRange = { 0.0f, 1.0f, 0.0f, 1.0f };
    midRange = { 0.24f, 1.1f, 0.0f, 0.579433f };
    trebleRange = { 0.0f, 1.0f, 0.0f, 1.0f };

    masterThreshold = 0.5f;
    masterBoostDb = 9.0f;
    toneStackMasterFactor = 0.09f;
    toneStackOn = 1;
    powerAmpOn = 1;
    inputGain = 1.5f;
    postToneGain = 0.5f;
    outputGain = 0.007389899808913469f;
    // runningStages starts at 5, so the tubes begin in the non-lead stage count until "lead" is
    // switched on.
    tubes.numStages = runningStages.load();

    const BlockSetting<Tube> tubeSettings[] = { { Tube::Setting::inputGain1, 1.5f },
                                                { Tube::Setting::inputGain2, 1.0f },
                                                { Tube::Setting::drive, 0.75f },
                                                { Tube::Setting::dcBlockerTime, 3.0f },
                                                { Tube::Setting::knee, 1.11f },
                                                { Tube::Setting::biasAmount, 0.16f },
                                                { Tube::Setting::biasFilterFrequency, 3.0f },
                                                { Tube::Setting::upperLimit, 8.0f } };
    for (auto [setting, value] : tubeSettings)
        setTubeParameter (setting, value);
    // Set after the loop above, which also writes inputGain2, so stage 1 keeps 5.14.
    setTubeStageParameter (1, Tube::Setting::inputGain2, 5.14f);

    const BlockSetting<ToneStack> toneSettings[] = { { ToneStack::Setting::lowMidWeight, 0.12f },
                                                     { ToneStack::Setting::trebleWeight, 0.6f },
                                                     { ToneStack::Setting::midWeight, 0.4f },
                                                     { ToneStack::Setting::frequencyA, 1649.15f },
                                                     { ToneStack::Setting::frequencyB, 8.0f },
                                                     { ToneStack::Setting::frequencyCD, 242.635f },
                                                     { ToneStack::Setting::frequencyE, 213.211f },
                                                     { ToneStack::Setting::qACDE, 0.5f },
                                                     { ToneStack::Setting::qB, 0.5f } };
    // midWeight 0.4 and frequencyA 1649.15 are the values midWeightFor and trebleCornerFor return
    // at knob centre (0.5).
    for (auto [setting, value] : toneSettings)
        toneStacks.setParameter (setting, value);

    const BlockSetting<PowerAmp> powerSettings[] = {
        { PowerAmp::Setting::presenceDepthMode, 2.0f },    { PowerAmp::Setting::rectifiedFeed, 0.0f },
        { PowerAmp::Setting::presenceFrequency, 4750.0f }, { PowerAmp::Setting::presenceQ, 0.35f },
        { PowerAmp::Setting::depthFrequency, 124.0f },     { PowerAmp::Setting::depthQ, 0.7f }
    };
    for (auto [setting, value] : powerSettings)
        powerAmps.setParameter (setting, value);

    // The input cap is switched off here, although "gain" later still sends it a gain.
    inputCaps.setParameter (InputCap::Setting::enabled, 0.0f);

    applyInitialKnobs();
}

float Oskerin::shapeLimitFor (float v) noexcept
{
    return splitMapping (v, 8.0f, 6.0f, 4.0f);
}

float Oskerin::midWeightFor (float v) noexcept
{
    return splitMapping (v, 0.4f, 0.3f, 0.55f);
}

float Oskerin::trebleCornerFor (float v) noexcept
{
    return splitMapping (v, 1649.15f, 840.0f, 3260.0f);
}

void Oskerin::parameterChanged (const juce::String& id, float value)
{
    const float v = value / 10.0f;
    // Switch ids count as on only at exactly 1.0.
    const float on = value == 1.0f ? 1.0f : 0.0f;

    if (id == "lead")
    {
        leadOn.store (on == 1.0f, std::memory_order_relaxed);
        // Lead uses 8 tube stages and non-lead uses 5; process reads this at the start of each
        // block.
        runningStages.store (on == 1.0f ? 8 : 5, std::memory_order_relaxed);
    }
    else if (id == "_boost")
        inputBlocks.setParameter (OskerinInput::Setting::boostOn, on);
    else if (id == "bright")
        inputBlocks.setParameter (OskerinInput::Setting::brightOn, on);
    else if (id == "shape")
        setTubeParameter (Tube::Setting::upperLimit, shapeLimitFor (v));
    else if (id == "gain")
    {
        inputCaps.setParameter (InputCap::Setting::gain, ampkit::mapKnob (gainRange, v));
        // The gain knob drives both the input-cap gain and the input block's boost shelf, which
        // stays flat below mid travel.
        inputBlocks.setParameter (OskerinInput::Setting::boost, v);
    }
    else if (id == "attack")
        inputBlocks.setParameter (OskerinInput::Setting::frequency, v);
    else if (id == "clarity")
        inputBlocks.setParameter (OskerinInput::Setting::q, v);
    else if (id == "ride")
        setTubeParameter (Tube::Setting::knee, ampkit::mapKnob (rideRange, v));
    else if (id == "shift")
    {
        shiftOn.store (on == 1.0f, std::memory_order_relaxed);
        setTubeParameter (Tube::Setting::shaperMode, on == 1.0f ? 3.0f : 0.0f);
    }
    else if (id == "mids")
        toneStacks.setParameter (ToneStack::Setting::midWeight, midWeightFor (v));
    else if (id == "highs")
        toneStacks.setParameter (ToneStack::Setting::frequencyA, trebleCornerFor (v));
    else if (id == "bias")
        powerAmps.setParameter (PowerAmp::Setting::rationalDry, 3.6f * v - 1.8f);
    else
        GenericAmpChannel::parameterChanged (id, value); // bass, mid, treble, depth, presence, master
}

void Oskerin::prepare (const juce::dsp::ProcessSpec& spec)
{
    GenericAmpChannel::prepare (spec);
    // The input block is prepared with the sample rate only, after the engine.
    inputBlocks.prepare ((float) spec.sampleRate);
}

void Oskerin::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    auto& block = context.getOutputBlock();
    const bool lead = leadOn.load (std::memory_order_relaxed);
    // The stage count is copied once per block, so a lead change takes effect at the next block.
    tubes.numStages = runningStages.load (std::memory_order_relaxed);

    // Signal order: input gain, input cap, input block, ×4 in lead, tubes, ×1.75 with shift, tone
    // stack, post-tone gain, ×0.85 in lead, power section, convolution post-stage, ×4, output
    // gain.
    block.multiplyBy (std::abs (inputGain));
    inputCaps.process (context);
    inputBlocks.process (context);
    if (lead)
        block.multiplyBy (4.0f);
    tubes.process (context);
    if (shiftOn.load (std::memory_order_relaxed))
        block.multiplyBy (1.75f);
    if (toneStackOn == 1)
        toneStacks.process (context);
    block.multiplyBy (postToneGain);
    if (lead)
        block.multiplyBy (0.85f);
    if (powerAmpOn == 1)
        ChannelEngine::runPowerSection (*this, context);
    convolution.processPost (context, 1.0f);
    block.multiplyBy (4.0f);
    block.multiplyBy (outputGain);
}

//==============================================================================
OskerinProcessor::OskerinProcessor (const GearModel& model)
    : AmpGearFrame (model),
      channelSwitcher (&channelChangeFlag, { &channel }, 0, {}, {}, {})
{
    // A one-channel switcher with no layout, prefixes or knob ids; it signals through
    // channelChangeFlag instead of a panel rebuild request.
    useSwitcher (channelSwitcher, false);
    attachParameters();
}

OskerinProcessor::~OskerinProcessor()
{
    detachParameters();
}

SettingsPanelGroup OskerinProcessor::getSettingsItems()
{
    SettingsPanelGroup group;
    // The group holds just this label row.
    group.add (labelRow ("Tonestack Settings"));
    return group;
}
