#include "gear/effects/Tollick.h"

namespace
{
const juce::NormalisableRange<float> driveRange { 10.92f, 555.75f, 0.0f, 0.24202834f };
} // namespace

TollickProcessor::TollickProcessor()
    : ClipperPedal ("TollickDistortion", true),
      lowPassFilters ({ 0, 16900, 0.7f, 0, 1 })
{
    setClipper ({ { 4, 0.0f }, { 3, 0.5798f }, { 2, 0.014543f }, { 7, 0.04f }, { 6, 5.0f }, { 8, 0.1f } });
    toneStacks.setParameter (4, 90.91f);
    // Bass, mid and treble start at the stacks' own 0.5, which the knob default 5 gives.
    attachParameters ({ { "level", 5.0f }, { "drive", 5.0f } });
}

TollickProcessor::~TollickProcessor()
{
    detachParameters();
}

float TollickProcessor::driveFor (float value) noexcept
{
    return driveRange.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, value / 10.0f));
}

void TollickProcessor::handleParameter (const juce::String& parameterId, float value)
{
    if (parameterId == "bass")
        toneStacks.setParameter (12, value / 10.0f);
    if (parameterId == "mid")
        toneStacks.setParameter (13, value / 10.0f);
    if (parameterId == "treble")
        toneStacks.setParameter (11, value / 10.0f);
    if (parameterId == "level")
        levelGain.setTarget (2.0f * value / 10.0f);
    if (parameterId == "drive")
        setClipper (0, driveFor (value));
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
