/*
 * Implements the three BRUMHAL pedals on ClipperPedal. The constructor fixes the four shelf
 * sections, the 1024-tap convolution and the clipper's settings; handleParameter maps 0..10 knob
 * values onto those blocks; processEffect runs them in a fixed order around the clipper and ends
 * with fixed output scaling and the smoothed level.
 */
#include "gear/effects/Brumhal.h"
#include "resources/tables/CharacterTables.h"

using ModellingDSP::KorvaneDSP::filterGroups;
using ModellingDSP::KorvaneDSP::highShelfType;
using ModellingDSP::KorvaneDSP::lowShelfType;
using ModellingDSP::KorvaneDSP::peakType;
using ModellingDSP::KorvaneDSP::YallowerDistortion;

namespace
{
const juce::NormalisableRange<float> driveRange { 10.92f, 333.44998f, 0.0f, 0.2962634f };
} // namespace

BrumhalPedal::BrumhalPedal (const EffectModel& model, Kind k)
    : ClipperPedal (model, k != Kind::boost),
      kind (k),
      tightSection (filterGroups ({ { lowShelfType, 568, 0.5f, -10.35f } }),
                    filterGroups ({ { lowShelfType, 568, 0.5f, 13.385862f } })),
      presenceSection (filterGroups ({ { highShelfType, 11510.334f, 0.4133605f, 19.412943f } }),
                       filterGroups ({ { highShelfType, 5475.197f, 0.7957727f, -10.568647f } })),
      bassSection (filterGroups ({ { peakType, 80, 1, 6 } }), filterGroups ({ { peakType, 80, 1, -6 } })),
      trebleSection (filterGroups ({ { highShelfType, 483.663f, 0.5f, 8.268491f } }),
                     filterGroups ({ { highShelfType, 483.663f, 0.5f, -8.268491f } })),
      convolution (CharacterTables::get ("BrumhalCharacterTable"), 1024)
{
    // The Boost has no clipper, so these settings only reach the Distortion and the Overdrive; the
    // Overdrive starts with a clean blend of 0.25, which its "pres" knob reproduces at 5.
    setClipper ({ { YallowerDistortion::Setting::cleanBlend, kind == Kind::overdrive ? 0.25f : 0.0f },
                  { YallowerDistortion::Setting::positiveScale, 0.85798f },
                  { YallowerDistortion::Setting::offset, 0.0114543f },
                  { YallowerDistortion::Setting::biasAmount, 0.04f },
                  { YallowerDistortion::Setting::biasFilterFrequency, 5.0f },
                  { YallowerDistortion::Setting::knee, 0.1f } });
    attachParameters ({ { "level", 5.0f }, { "drive", 5.0f } });
}

BrumhalPedal::~BrumhalPedal()
{
    detachParameters();
}

float BrumhalPedal::driveFor (float value) noexcept
{
    // Knob values are clamped to 0..10 first, so 0 gives 10.92 and 10 or more gives 333.45.
    return driveRange.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, value / 10.0f));
}

void BrumhalPedal::handleParameter (const juce::String& parameterId, float value)
{
    const float k = value / 10.0f;
    if (parameterId == "level")
        levelGain.setTarget (2.0f * k);
    if (parameterId == "drive" && kind != Kind::boost)
        setClipper (YallowerDistortion::Setting::gain, driveFor (value));
    if (parameterId == "tight")
        tightSection.setTone (k);
    if (parameterId == "pres")
    {
        if (kind == Kind::overdrive)
            setClipper (YallowerDistortion::Setting::cleanBlend, k * 0.5f);
        else
            presenceSection.setTone (k);
    }
    if (parameterId == "bass")
        bassSection.setTone (k);
    if (parameterId == "treble")
        trebleSection.setTone (k);
}

void BrumhalPedal::processEffect (const juce::dsp::ProcessContextReplacing<float>& context)
{
    // The Boost multiplies its input by 17.6 and then 9.6, about 169 in all.
    EffectPath::scale (context, 17.6f);
    if (kind == Kind::boost)
        EffectPath::scale (context, 9.6f);
    convolution.processPre (context, 1.0f);
    tightSection.process (context);
    processClipper (context);
    convolution.processPost (context, 1.0f);
    if (kind != Kind::overdrive)
        presenceSection.process (context);
    bassSection.process (context);
    trebleSection.process (context);
    // Together these two scale the output by 9 before the level gain.
    EffectPath::scale (context, 2.0f);
    EffectPath::scale (context, 4.5f);
    levelGain.process (context);
}

void BrumhalPedal::prepareEffect (const juce::dsp::ProcessSpec& spec)
{
    prepareClipper (spec);
    convolution.prepare (spec);
    tightSection.prepare (spec);
    presenceSection.prepare (spec);
    bassSection.prepare (spec);
    trebleSection.prepare (spec);
    // The level gain glides to each new target over 0.02 seconds.
    levelGain.prepare (spec.sampleRate, 0.02f);
}
