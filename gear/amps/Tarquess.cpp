#include "gear/amps/Tarquess.h"
#include "core/base/BuiltInParameters.h"
#include "gear/amps/ChannelAmpGear.h"
#include "dsp/DspMath.h"
#include "resources/tables/CharacterTables.h"

using ModellingDSP::KorvaneDSP::PowerAmp;
using ModellingDSP::KorvaneDSP::ToneStack;
using ModellingDSP::KorvaneDSP::Tube;

namespace
{
using ModellingDSP::KorvaneDSP::FilterType;
using ModellingDSP::KorvaneDSP::filterTypeSetting;
using ModellingDSP::KorvaneDSP::peakType;

const char* const tarquessParameters = BuiltInParameters::find ("Tarquess");

const juce::NormalisableRange<float> trebleRangeT { 0.0f, 1.0f, 0.0f, 0.36536813f };
const juce::NormalisableRange<float> depthRangeT { 0.0f, 2.0f, 0.0f, 1.0f };
const juce::NormalisableRange<float> presenceRangeT { 0.0f, 1.0f, 0.0f, 1.0f };
const juce::NormalisableRange<float> masterRangeT { 0.0f, 0.045f, 0.0f, 0.35824144f };

const juce::Array<float> tarquessBrightGroups { peakType, 5550.0f, 0.5f, 12.66f, 1 };
} // namespace

struct TarquessChannel::Mode
{
    const char* table;
    bool normalise;
    int stages;
    float gainExponent, gainScale; // input gain = gainScale x g^gainExponent
    float finalGain;
};

namespace
{
const TarquessChannel::Mode tarquessModes[] = {
    { "Tarquess1", false, 4, 1.66f, 33.0f, 0.1f },    // clean
    { "Tarquess0", true, 7, 2.43047f, 300.0f, 1.0f }, // drive
};

int tarquessUsableMode (int mode) noexcept
{
    return juce::jlimit (0, 1, mode);
}
} // namespace

//==============================================================================
TarquessChannel::TarquessChannel (int m)
    : GenericAmpChannel (CharacterTables::get (tarquessModes[tarquessUsableMode (m)].table), 1024,
                         tarquessModes[tarquessUsableMode (m)].stages),
      mode (tarquessUsableMode (m)),
      voicing (tarquessModes[mode]),
      brightChain (tarquessBrightGroups)
{
    convolution.normalise = voicing.normalise;
    trebleRange = trebleRangeT;
    depthRange = depthRangeT;
    presenceRange = presenceRangeT;
    masterRange = masterRangeT;

    parameterChanged ("gain", 5.0f);

    const std::pair<int, float> toneSettings[] = { { ToneStack::lowMidWeightIndex, 0.24f },
                                                   { ToneStack::trebleWeightIndex, 0.42f },
                                                   { ToneStack::midWeightIndex, 0.42f },
                                                   { ToneStack::frequencyAIndex, 1012.64f },
                                                   { ToneStack::frequencyBIndex, 9.497f },
                                                   { ToneStack::frequencyCDIndex, 285.179f },
                                                   { ToneStack::frequencyEIndex, 252.233f },
                                                   { ToneStack::qACDEIndex, 0.5f },
                                                   { ToneStack::qBIndex, 0.12f } };
    for (auto [index, value] : toneSettings)
        toneStacks.setParameter (index, value);

    const std::pair<int, float> tubeSettings[] = { { Tube::dcBlockerTime, 3.0f },
                                                   { Tube::dryGain, 0.04f },
                                                   { Tube::drive, 0.981953f },
                                                   { Tube::biasAmount, 0.9f },
                                                   { Tube::biasFilterFrequency, 3.0f },
                                                   { Tube::shelfFrequency, 20.0f },
                                                   { Tube::toneLowPassFrequency, 12550.3f },
                                                   { Tube::filterPlacement, 1.0f },
                                                   { Tube::knee, 1.75859f },
                                                   { Tube::inputGain1, 1.5f } };
    for (auto [index, value] : tubeSettings)
        setTubeParameter (index, value);
    setTubeStageParameter (1, Tube::inputGain2, 1.0f);

    const std::pair<int, float> powerSettings[] = { { PowerAmp::rectifiedFeedIndex, 0.0f },
                                                    { PowerAmp::presenceDepthModeIndex, 1.0f },
                                                    { PowerAmp::presenceFrequencyIndex, 7000.0f },
                                                    { PowerAmp::presenceQIndex, 0.35f },
                                                    { PowerAmp::presenceIndex, 0.5f },
                                                    { PowerAmp::depthFrequencyIndex, 70.0f },
                                                    { PowerAmp::depthQIndex, 0.73f },
                                                    { PowerAmp::depthIndex, 1.0f } };
    for (auto [index, value] : powerSettings)
        powerAmps.setParameter (index, value);

    toneStacks.setParameter (ToneStack::trebleIndex, 0.15f);
}

float TarquessChannel::inputGainFor (int m, float g) noexcept
{
    const auto& v = tarquessModes[tarquessUsableMode (m)];
    return std::pow (std::max (g, 0.0f), v.gainExponent) * v.gainScale;
}

float TarquessChannel::secondStageDriveFor (float g) noexcept
{
    return juce::jlimit (1.0f, 2.0f, 3.0f * juce::jlimit (0.0f, 1.0f, g));
}

void TarquessChannel::parameterChanged (const juce::String& id, float value)
{
    const float g = value / 10.0f;

    if (id == "bright")
        brightOn.store (ModellingDSP::KorvaneDSP::truncToInt (value) != 0, std::memory_order_relaxed);
    else if (id == "shift")
        toneStacks.setParameter (ToneStack::midWeightIndex, value == 1.0f ? 0.25f : 0.42f);
    else if (id == "boost")
    {
        if (tubes.stages.size() >= 2)
            setTubeStageParameter (1, Tube::inputGain2, value == 1.0f ? 3.0f : 1.0f);
    }
    else if (id == "bass")
        toneStacks.setParameter (ToneStack::bassIndex, g);
    else if (id == "mid")
        toneStacks.setParameter (ToneStack::midIndex, g);
    else if (id == "treble")
        toneStacks.setParameter (ToneStack::trebleIndex, ampkit::mapKnob (trebleRange, g));
    else if (id == "gain")
    {
        gainPosition.store (g, std::memory_order_relaxed);
        inputGainRamp.setTarget (inputGainFor (mode, g));
        if (tubes.stages.size() >= 2)
            setTubeStageParameter (1, Tube::inputGain1, secondStageDriveFor (g));
    }
    else if (id == "depth")
        powerAmps.setParameter (PowerAmp::depthIndex, ampkit::mapKnob (depthRange, g));
    else if (id == "presence")
        powerAmps.setParameter (PowerAmp::presenceIndex, ampkit::mapKnob (presenceRange, g));
    else if (id == "master")
    {
        masterValue.store (g, std::memory_order_relaxed);
        masterMapped.store (ampkit::mapKnob (masterRange, g), std::memory_order_relaxed);
    }
}

void TarquessChannel::prepare (const juce::dsp::ProcessSpec& spec)
{
    GenericAmpChannel::prepare (spec);
    brightChain.prepare (spec);
    inputGainRamp.prepare (spec);
}

void TarquessChannel::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    auto& block = context.getOutputBlock();

    inputGainRamp.process (context);
    convolution.processPre (context, 1.0f);
    if (brightOn.load (std::memory_order_relaxed))
        brightChain.process (context);
    block.multiplyBy (-1.0f);
    tubes.process (context);
    block.multiplyBy (-1.0f);
    toneStacks.process (context);
    ChannelEngine::runPowerSection (*this, context);
    convolution.processPost (context, 1.0f);
    block.multiplyBy (2.352941f);
    block.multiplyBy (0.1944f);
    if (voicing.finalGain != 1.0f)
        block.multiplyBy (voicing.finalGain);
}

//==============================================================================
const AmpGearFrame::Model TarquessProcessor::model { "Tarquess", "Tarquess", tarquessParameters, "Tarquess" };

TarquessProcessor::TarquessProcessor()
    : AmpGearFrame (model),
      channelSwitcher (&panelRebuildRequest, { &cleanChannel, &driveChannel }, 1, builtInLayout(), { "clean", "" },
                       { "gain", "bass", "mid", "treble", "depth", "presence", "master", "shift", "boost", "bright" })
{
    useSwitcher (channelSwitcher, true);
    attachParameters();
}

TarquessProcessor::~TarquessProcessor()
{
    detachParameters();
}
