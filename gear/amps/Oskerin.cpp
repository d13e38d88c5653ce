#include "gear/amps/Oskerin.h"
#include "gear/amps/AmpEngineKit.h"
#include "gear/amps/ChannelAmpGear.h"
#include "dsp/DspMath.h"
#include "resources/tables/CharacterTables.h"

using ModellingDSP::KorvaneDSP::Filter;
using ModellingDSP::KorvaneDSP::InputCap;
using ModellingDSP::KorvaneDSP::PowerAmp;
using ModellingDSP::KorvaneDSP::ToneStack;
using ModellingDSP::KorvaneDSP::Tube;

namespace
{
const juce::NormalisableRange<float> frequencyRange = ampkit::centredRange (2782.0f, 7416.0f, 4706.54f);
const juce::NormalisableRange<float> qRange = ampkit::centredRange (0.15f, 1.4f, 0.55f);
const juce::NormalisableRange<float> boostRange = ampkit::centredRange (0.0f, 28.161036f, 22.5288f);

// Knob position as -1..1 around its centre.
float oskerinSignedPosition (float v) noexcept
{
    return 2.0f * v - 1.0f;
}

// A value that moves from `centre` by `below` per unit left of the centre and by `above`
// per unit right of it.
float splitMapping (float v, float centre, float below, float above) noexcept
{
    const float s = oskerinSignedPosition (v);
    return s <= 0.0f ? centre - below * std::abs (s) : centre + above * std::abs (s);
}
} // namespace

//==============================================================================
OskerinInput::OskerinInput() = default;

void OskerinInput::prepare (float sampleRate)
{
    deliverSettings();
    bandPass.prepare (sampleRate);
    brightDip.prepare (sampleRate);
    boostShelf.prepare (sampleRate);
}

float OskerinInput::processSample (float x)
{
    deliverSettings();
    float y = bandPass.processSample (x);
    if (brightOn)
        y = brightDip.processSample (y);
    if (boostOn)
        y = boostShelf.processSample (y) * boostCompensation;
    return y;
}

float OskerinInput::boostDbFor (float gainPosition) noexcept
{
    const float p = gainPosition < 0.5f ? 0.0f : (std::min (gainPosition, 1.0f) - 0.5f) * 2.0f;
    return ampkit::mapKnob (boostRange, p);
}

void OskerinInput::applyParameter (int index, float value)
{
    switch (index)
    {
        case 0: bandPass.setParameter (Filter::frequencyIndex, ampkit::mapKnob (frequencyRange, value)); break;
        case 1: bandPass.setParameter (Filter::qIndex, ampkit::mapKnob (qRange, value)); break;
        case 2: boostOn = value == 1.0f; break;
        case 3:
        {
            const float g = boostDbFor (value);
            boostShelf.setParameter (Filter::gainIndex, g);
            boostCompensation = ModellingDSP::KorvaneDSP::dbToGain (-g / 2.0f);
            break;
        }
        case 4: brightOn = value == 1.0f; break;
        default: break;
    }
}

//==============================================================================
Oskerin::Oskerin() : GenericAmpChannel (CharacterTables::get ("Oskerin"), 1024, 8)
{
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
    tubes.numStages = runningStages.load();

    const std::pair<int, float> tubeSettings[] = {
        { Tube::inputGain1, 1.5f },          { Tube::inputGain2, 1.0f }, { Tube::drive, 0.75f },
        { Tube::dcBlockerTime, 3.0f },       { Tube::knee, 1.11f },      { Tube::biasAmount, 0.16f },
        { Tube::biasFilterFrequency, 3.0f }, { Tube::upperLimit, 8.0f }
    };
    for (auto [index, value] : tubeSettings)
        setTubeParameter (index, value);
    setTubeStageParameter (1, Tube::inputGain2, 5.14f);

    const std::pair<int, float> toneSettings[] = { { ToneStack::lowMidWeightIndex, 0.12f },
                                                   { ToneStack::trebleWeightIndex, 0.6f },
                                                   { ToneStack::midWeightIndex, 0.4f },
                                                   { ToneStack::frequencyAIndex, 1649.15f },
                                                   { ToneStack::frequencyBIndex, 8.0f },
                                                   { ToneStack::frequencyCDIndex, 242.635f },
                                                   { ToneStack::frequencyEIndex, 213.211f },
                                                   { ToneStack::qACDEIndex, 0.5f },
                                                   { ToneStack::qBIndex, 0.5f } };
    for (auto [index, value] : toneSettings)
        toneStacks.setParameter (index, value);

    const std::pair<int, float> powerSettings[] = {
        { PowerAmp::presenceDepthModeIndex, 2.0f },    { PowerAmp::rectifiedFeedIndex, 0.0f },
        { PowerAmp::presenceFrequencyIndex, 4750.0f }, { PowerAmp::presenceQIndex, 0.35f },
        { PowerAmp::depthFrequencyIndex, 124.0f },     { PowerAmp::depthQIndex, 0.7f }
    };
    for (auto [index, value] : powerSettings)
        powerAmps.setParameter (index, value);

    inputCaps.setParameter (InputCap::enabledIndex, 0.0f);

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
    const float on = value == 1.0f ? 1.0f : 0.0f;

    if (id == "lead")
    {
        leadOn.store (on == 1.0f, std::memory_order_relaxed);
        runningStages.store (on == 1.0f ? 8 : 5, std::memory_order_relaxed);
    }
    else if (id == "_boost")
        inputBlocks.setParameter (OskerinInput::boostOnIndex, on);
    else if (id == "bright")
        inputBlocks.setParameter (OskerinInput::brightOnIndex, on);
    else if (id == "shape")
        setTubeParameter (Tube::upperLimit, shapeLimitFor (v));
    else if (id == "gain")
    {
        inputCaps.setParameter (InputCap::gainIndex, ampkit::mapKnob (gainRange, v));
        inputBlocks.setParameter (OskerinInput::boostIndex, v);
    }
    else if (id == "attack")
        inputBlocks.setParameter (OskerinInput::frequencyIndex, v);
    else if (id == "clarity")
        inputBlocks.setParameter (OskerinInput::qIndex, v);
    else if (id == "ride")
        setTubeParameter (Tube::knee, ampkit::mapKnob (rideRange, v));
    else if (id == "shift")
    {
        shiftOn.store (on == 1.0f, std::memory_order_relaxed);
        setTubeParameter (Tube::shaperMode, on == 1.0f ? 3.0f : 0.0f);
    }
    else if (id == "mids")
        toneStacks.setParameter (ToneStack::midWeightIndex, midWeightFor (v));
    else if (id == "highs")
        toneStacks.setParameter (ToneStack::frequencyAIndex, trebleCornerFor (v));
    else if (id == "bias")
        powerAmps.setParameter (PowerAmp::rationalDryIndex, 3.6f * v - 1.8f);
    else
        GenericAmpChannel::parameterChanged (id, value); // bass, mid, treble, depth, presence, master
}

void Oskerin::prepare (const juce::dsp::ProcessSpec& spec)
{
    GenericAmpChannel::prepare (spec);
    inputBlocks.prepare ((float) spec.sampleRate);
}

void Oskerin::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    auto& block = context.getOutputBlock();
    const bool lead = leadOn.load (std::memory_order_relaxed);
    tubes.numStages = runningStages.load (std::memory_order_relaxed);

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
    group.add (labelRow ("Tonestack Settings"));
    return group;
}
