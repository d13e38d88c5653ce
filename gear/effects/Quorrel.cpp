/*
 * Runs the Lumbard drive pedal in this order: input gains, drive- and attack-controlled filter
 * chains, fixed pre filters, the clipper, post filters, the tone section and output gains. The
 * knobs move the clipper gain, the amounts of the three controlled chains, the tone and a smoothed
 * level gain. setAmount stores each controlled chain's amount and applies it in one call.
 */
#include "gear/effects/Quorrel.h"

using ModellingDSP::KorvaneDSP::filterGroups;
using ModellingDSP::KorvaneDSP::highShelfType;
using ModellingDSP::KorvaneDSP::lowShelfDirectType;
using ModellingDSP::KorvaneDSP::lowShelfType;
using ModellingDSP::KorvaneDSP::peakType;
using ModellingDSP::KorvaneDSP::YallowerDistortion;

namespace
{
const juce::NormalisableRange<float> quorrelDriveRange { 0.15f, 7.1049995f, 0.0f, 0.3445012f };
} // namespace

LumbardProcessor::LumbardProcessor (const EffectModel& model)
    : ClipperPedal (model, true),
      toneSection (filterGroups ({ { highShelfType, 1000, 0.38927573f, 17.680864f } }),
                   filterGroups ({
                       { highShelfType, 395.599f, 0.45689854f, -13.006207f },
                       { highShelfType, 4725.612f, 0.47026274f, 5.3617296f },
                       { peakType, 2267.743f, 0.7f, -1.6470462f },
                   })),
      preFilters (filterGroups ({
          { lowShelfType, 67.196f, 0.3253949f, -38.761772f },
          { highShelfType, 9679.037f, 0.53173804f, -29.142765f },
          { highShelfType, 8381, 0.80998045f, 26.462114f },
      })),
      postFilters (filterGroups ({
          { highShelfType, 5302.808f, 0.46946087f, -26.118364f },
          { highShelfType, 17544.336f, 1.2290815f, -8.492081f },
          { peakType, 65.785f, 0.65148115f, -5.05351f },
          { lowShelfDirectType, 107.248f, 0.4395251f, -2.3084333f },
          { peakType, 61.07f, 0.9115483f, 3.22988f },
          { peakType, 414.62f, 0.9425532f, 0.59396404f },
          { peakType, 2239.067f, 0.7f, -0.46232876f },
          { peakType, 141.083f, 1.2969716f, -0.90860444f },
          { peakType, 11624.06f, 0.7f, 2.6455479f },
      })),
      attackLowFilters (filterGroups ({ { peakType, 300.095f, 0.3390264f, -6.183647f } })),
      attackHighFilters (filterGroups ({ { peakType, 947.682f, 0.3256622f, -6.4822345f } })),
      driveFilters (filterGroups ({
          { lowShelfType, 54.5f, 0.1f, -6.6f },
          { highShelfType, 9141.735f, 0.42241892f, -20.962114f },
      }))
{
    // These settings fix the clipper's shape, and "drive" later moves only its gain.
    setClipper ({ { YallowerDistortion::Setting::gain, 0.5f },
                  { YallowerDistortion::Setting::gainMultiplier, 536.0f },
                  { YallowerDistortion::Setting::offset, 0.0f },
                  { YallowerDistortion::Setting::positiveScale, 0.8f },
                  { YallowerDistortion::Setting::cleanBlend, 0.117555f },
                  { YallowerDistortion::Setting::curve, 1.0f } });
    // The three controlled chains start at amount 0 until the initial calls set them from the
    // knobs.
    setAmount (attackLowFilters, 0.0f);
    setAmount (attackHighFilters, 0.0f);
    setAmount (driveFilters, 0.0f);
    attachParameters ({ { "tone", 5.0f }, { "level", 5.0f }, { "drive", 5.0f }, { "attack", 5.0f } });
}

LumbardProcessor::~LumbardProcessor()
{
    detachParameters();
}

void LumbardProcessor::setAmount (ModellingDSP::KorvaneDSP::FilterChain& chain, float amount) noexcept
{
    chain.amount = amount;
    chain.applyAmount();
}

float LumbardProcessor::driveFor (float value) noexcept
{
    // The knob is divided by 10, limited to 0..1, passed through the skewed range and divided by
    // 10 again. So 5 gives about 0.108 and 10 gives about 0.71, while 0 gives 0.015, which is
    // raised to the 0.035 floor.
    return juce::jlimit (0.035f, 30.0f,
                         quorrelDriveRange.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, value / 10.0f)) / 10.0f);
}

void LumbardProcessor::handleParameter (const juce::String& parameterId, float value)
{
    if (parameterId == "tone")
        toneSection.setTone (value / 10.0f);
    if (parameterId == "level")
        levelGain.setTarget (2.0f * value / 10.0f);
    if (parameterId == "attack")
    {
        const float a = value / 10.0f;
        // The low chain fills over the first half of travel and the high chain over the second. A
        // knob value of 2.5 gives 0.5 and 0, 7.5 gives 1 and 0.5, and 10 gives 1 and 1.
        setAmount (attackLowFilters, a < 0.0f ? 0.0f : 2.0f * juce::jmin (a, 0.5f));
        setAmount (attackHighFilters, a < 0.5f ? 0.0f : 2.0f * (juce::jmin (a, 1.0f) - 0.5f));
    }
    if (parameterId == "drive")
    {
        const float d = value / 10.0f;
        setClipper (YallowerDistortion::Setting::gain, driveFor (value));
        // The drive filters stay off up to a knob value of 4 and rise to 1 at 10, so 7 gives 0.5
        // and 5 about 0.17.
        setAmount (driveFilters, d < 0.4f ? 0.0f : (juce::jmin (d, 1.0f) - 0.4f) / 0.6f);
    }
}

void LumbardProcessor::processEffect (const juce::dsp::ProcessContextReplacing<float>& context)
{
    // The two input gains multiply to about 13.4.
    EffectPath::scale (context, 4.897788f);
    EffectPath::scale (context, 2.74f);
    // The controlled chains run ahead of the fixed pre filters and the clipper, so they shape what
    // the clipper sees.
    driveFilters.process (context);
    attackLowFilters.process (context);
    attackHighFilters.process (context);
    preFilters.process (context);
    processClipper (context);
    postFilters.process (context);
    toneSection.process (context);
    // A fixed trim comes after the tone section and before the level gain.
    EffectPath::scale (context, 0.56234133f);
    levelGain.process (context);
    EffectPath::scale (context, 0.1f);
}

void LumbardProcessor::prepareEffect (const juce::dsp::ProcessSpec& spec)
{
    // Every chain, the tone section, the clipper and the 20 ms level ramp are prepared, since
    // processEffect runs all of them.
    attackLowFilters.prepare (spec);
    attackHighFilters.prepare (spec);
    driveFilters.prepare (spec);
    preFilters.prepare (spec);
    postFilters.prepare (spec);
    toneSection.prepare (spec);
    prepareClipper (spec);
    levelGain.prepare (spec.sampleRate, 0.02f);
}
