/*
 * Models a distortion pedal. handleParameter turns 0..10 knob values into tone-stack settings, an
 * output gain and the clipper's gain. processEffect runs a fixed low-pass, the clipper, the stereo
 * tone stacks, EffectPath::scale with 0.22 and the smoothed level gain, in that order.
 * prepareEffect hands the sample rate to each of those stages before any block is processed.
 */
#include "gear/effects/Tollick.h"

using ModellingDSP::KorvaneDSP::filterGroups;
using ModellingDSP::KorvaneDSP::lowPassType;
using ModellingDSP::KorvaneDSP::ToneStack;
using ModellingDSP::KorvaneDSP::YallowerDistortion;

namespace
{
const juce::NormalisableRange<float> tollickDriveRange { 10.92f, 555.75f, 0.0f, 0.24202834f };
} // namespace

TollickProcessor::TollickProcessor (const EffectModel& model)
    : ClipperPedal (model, true),
      lowPassFilters (filterGroups ({ { lowPassType, 16900, 0.7f, 0 } }))
{
    setClipper ({ { YallowerDistortion::Setting::cleanBlend, 0.0f },
                  { YallowerDistortion::Setting::positiveScale, 0.5798f },
                  { YallowerDistortion::Setting::offset, 0.014543f },
                  { YallowerDistortion::Setting::biasAmount, 0.04f },
                  { YallowerDistortion::Setting::biasFilterFrequency, 5.0f },
                  { YallowerDistortion::Setting::knee, 0.1f } });
    toneStacks.setParameter (ToneStack::Setting::frequencyB, 90.91f);
    // Bass, mid and treble start at the stacks' own 0.5, which the knob default 5 gives.
    attachParameters ({ { "level", 5.0f }, { "drive", 5.0f } });
}

TollickProcessor::~TollickProcessor()
{
    detachParameters();
}

float TollickProcessor::driveFor (float value) noexcept
{
    // The knob's 0..10 is clamped to 0..1 and mapped onto a skewed range, so low settings move the
    // gain slowly: 0 gives 10.92, 10 gives 555.75 and 5 gives about 42.
    return tollickDriveRange.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, value / 10.0f));
}

void TollickProcessor::handleParameter (const juce::String& parameterId, float value)
{
    // Each id is tested on its own, and an id that none of these match changes nothing.
    if (parameterId == "bass")
        toneStacks.setParameter (ToneStack::Setting::bassUnlimited, value / 10.0f);
    if (parameterId == "mid")
        toneStacks.setParameter (ToneStack::Setting::midUnlimited, value / 10.0f);
    if (parameterId == "treble")
        toneStacks.setParameter (ToneStack::Setting::treble, value / 10.0f);
    if (parameterId == "level")
        levelGain.setTarget (2.0f * value / 10.0f);
    if (parameterId == "drive")
        setClipper (YallowerDistortion::Setting::gain, driveFor (value));
}

void TollickProcessor::processEffect (const juce::dsp::ProcessContextReplacing<float>& context)
{
    lowPassFilters.process (context);
    processClipper (context);
    toneStacks.process (context);
    EffectPath::scale (context, 0.22f);
    levelGain.process (context);
}

void TollickProcessor::prepareEffect (const juce::dsp::ProcessSpec& spec)
{
    lowPassFilters.prepare (spec);
    toneStacks.prepare ((float) spec.sampleRate);
    prepareClipper (spec);
    levelGain.prepare (spec.sampleRate, 0.02f);
}
