/*
 * Sets up the Dorrit overdrive: a ramped drive gain, fixed filters, a drive-tied high shelf and
 * the clipper, then the tone section, an optional low-shelf stage and the output level. Parameters
 * only set targets and flags; processEffect runs the chain in a fixed order each block, and
 * prepareEffect must run first so the filters and ramps know the rate.
 */
#include "gear/effects/Dorrit.h"

using ModellingDSP::KorvaneDSP::filterGroups;
using ModellingDSP::KorvaneDSP::highShelfType;
using ModellingDSP::KorvaneDSP::lowPassType;
using ModellingDSP::KorvaneDSP::lowShelfDirectType;
using ModellingDSP::KorvaneDSP::lowShelfType;
using ModellingDSP::KorvaneDSP::peakType;
using ModellingDSP::KorvaneDSP::svfHighPassType;
using ModellingDSP::KorvaneDSP::svfLowPassType;
using ModellingDSP::KorvaneDSP::YallowerDistortion;

namespace
{
// With skew 0.32576 the middle of the knob lands on 142: 0.5^(1/0.32576) = 0.119, and 10.92 +
// 0.119 x 1100.58 = 142.0, which is driveGain's starting value.
const juce::NormalisableRange<float> dorritDriveRange { 10.92f, 1111.5f, 0.0f, 0.32576f };
} // namespace

HarnetPedalProcessor::HarnetPedalProcessor (const EffectModel& model)
    : ClipperPedal (model, true),
      toneSection (filterGroups ({
                       { highShelfType, 738.715f, 0.55285347f, 3.9073203f },
                       { peakType, 111.115f, 0.39435413f, -1.1750857f },
                   }),
                   filterGroups ({ { highShelfType, 4378.527f, 0.44353434f, -29.447775f } })),
      driveToneSection (filterGroups ({ { highShelfType, 1207.335f, 0.5434985f, -6 } }),
                        filterGroups ({ { highShelfType, 1207.335f, 0.5434985f, 6 } })),
      preFilters (filterGroups ({
          { svfLowPassType, 8307.657f, 0.41012388f, 2.1575344f },
          { svfHighPassType, 25.237f, 0.02603703f, 0 },
      })),
      postFilters (filterGroups ({
          { svfLowPassType, 6949.201f, 0.5584664f, 2.1575344f },
          { lowShelfDirectType, 16.502f, 0.62475276f, -21.434074f },
          { highShelfType, 497.65f, 0.48790348f, -10.559717f },
          { lowPassType, 18107.66f, 0.8024965f, 0 },
      })),
      hplpFilters (filterGroups ({ { lowShelfType, 142.543f, 0.5007331f, 5.673159f } }))
{
    setClipper ({ { YallowerDistortion::Setting::cleanBlend, 0.0f },
                  { YallowerDistortion::Setting::positiveScale, 0.98f },
                  { YallowerDistortion::Setting::offset, 0.04543f },
                  { YallowerDistortion::Setting::biasAmount, 0.04f },
                  { YallowerDistortion::Setting::biasFilterFrequency, 5.0f },
                  { YallowerDistortion::Setting::knee, 0.03f } });
    attachParameters ({ { "tone", 5.0f }, { "level", 5.0f }, { "drive", 5.0f } });
}

HarnetPedalProcessor::~HarnetPedalProcessor()
{
    detachParameters();
}

float HarnetPedalProcessor::driveGainFor (float value) noexcept
{
    // Knob values 0..10 are clamped to 0..1 first, so 0 gives 10.92 and 10 gives 1111.5.
    return dorritDriveRange.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, value / 10.0f));
}

void HarnetPedalProcessor::handleParameter (const juce::String& parameterId, float value)
{
    // The ids are tested one after another rather than as an else chain; only one can match.
    if (parameterId == "tone")
        toneSection.setTone (value / 10.0f);
    if (parameterId == "level")
        levelGain.setTarget (2.0f * value / 10.0f);
    if (parameterId == "drive")
    {
        // The drive knob moves two things at once: the gain ramp and the drive tone section's
        // shelf, between the cut and boost tables.
        driveGain.setTarget (driveGainFor (value));
        driveToneSection.setTone (value / 10.0f);
    }
    // Any value other than 1 turns the low shelf stage on.
    if (parameterId == "hplp")
        hplpActive.store (value != 1.0f, std::memory_order_relaxed);
}

void HarnetPedalProcessor::processEffect (const juce::dsp::ProcessContextReplacing<float>& context)
{
    EffectPath::scale (context, 2.0f);
    driveGain.process (context);
    preFilters.process (context);
    driveToneSection.process (context);
    processClipper (context);
    postFilters.process (context);
    toneSection.process (context);
    // The extra stage's 0.86 trim offsets the shelf boost, and it is skipped entirely when the
    // switch is at 1.
    if (hplpActive.load (std::memory_order_relaxed))
    {
        hplpFilters.process (context);
        EffectPath::scale (context, 0.86f);
    }
    levelGain.process (context);
    EffectPath::scale (context, 0.3f);
}

void HarnetPedalProcessor::prepareEffect (const juce::dsp::ProcessSpec& spec)
{
    hplpFilters.prepare (spec);
    driveToneSection.prepare (spec);
    preFilters.prepare (spec);
    postFilters.prepare (spec);
    toneSection.prepare (spec);
    prepareClipper (spec);
    // The level ramps over 0.02 s and the drive over 0.2 s.
    levelGain.prepare (spec.sampleRate, 0.02f);
    driveGain.prepare (spec.sampleRate, 0.2f);
}
