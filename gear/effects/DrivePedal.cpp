/*
 * Runs seven drive pedals through one class, each described by a DriveVoicing row looked up by
 * model id. The row supplies the gains, the clipper settings, the filter tables and two switches,
 * Drive and Tone, that choose how the knobs map. The constructor builds the filters from the row,
 * applies its clipper settings and attaches the knobs. handleParameter turns knob values into
 * clipper gain, tone and level targets. processEffect then runs one of two chains: level into the
 * clipper with a dB boost after it, or the usual pre, clip, post, tone and level order.
 */
#include "gear/effects/DrivePedal.h"
#include <cmath>

using ModellingDSP::KorvaneDSP::filterGroups;
using ModellingDSP::KorvaneDSP::highShelfDirectType;
using ModellingDSP::KorvaneDSP::highShelfType;
using ModellingDSP::KorvaneDSP::lowPassType;
using ModellingDSP::KorvaneDSP::lowShelfType;
using ModellingDSP::KorvaneDSP::peakType;
using ModellingDSP::KorvaneDSP::svfHighPassType;
using ModellingDSP::KorvaneDSP::svfLowPassType;
using ModellingDSP::KorvaneDSP::YallowerDistortion;

namespace
{
using Drive = DriveVoicing::Drive;
using Tone = DriveVoicing::Tone;

using ClipperSettings = std::vector<ClipperPedal::ClipperSetting>;

// The models' clipper settings and filter chains (one filter a row: type, frequency (Hz), Q, gain (dB)).
ClipperSettings ossiterClipper (float cleanBlend)
{
    // Shared by two models that differ only in the clean blend passed in.
    return { { YallowerDistortion::Setting::gain, 0.5f },
             { YallowerDistortion::Setting::gainMultiplier, 268.0f },
             { YallowerDistortion::Setting::offset, 0.0f },
             { YallowerDistortion::Setting::positiveScale, 0.3294f },
             { YallowerDistortion::Setting::cleanBlend, cleanBlend } };
}
// Scorrin reuses this pre table with its own post table.
const FilterTable ossiterPre = filterGroups ({
    { lowShelfType, 103.772f, 0.29614404f, -34.700344f },
    { lowPassType, 11614.46f, 0.5f, 0 },
});
const FilterTable ossiterPost = filterGroups ({ { lowPassType, 5148, 0.19f, 0 } });
const FilterTable ossiterToneBoost = filterGroups ({
    { peakType, 5611.626f, 0.107825875f, 8.581978f },
    { peakType, 5776, 0.5539226f, 1.5282534f },
});
const FilterTable ossiterToneCut = filterGroups ({
    { peakType, 3330.897f, 0.1684993f, -7.8050084f },
    { peakType, 2099.881f, 0.5539226f, -0.88291955f },
});

const ClipperSettings yallowerClipper {
    { YallowerDistortion::Setting::gain, 0.5f },
    { YallowerDistortion::Setting::gainMultiplier, 536.0f },
    { YallowerDistortion::Setting::positiveScale, 1.0f },
    { YallowerDistortion::Setting::cleanBlend, 0.461f },
};
const FilterTable yallowerPre = filterGroups ({
    { lowShelfType, 67.196f, 0.3253949f, -38.761772f },
    { highShelfType, 9679.037f, 0.53173804f, -29.142765f },
    { highShelfType, 8381, 0.80998045f, 26.462114f },
});
const FilterTable yallowerPost = filterGroups ({
    { highShelfType, 4338.901f, 0.3866029f, -30.62607f },
    { lowShelfType, 16.324f, 0.60230094f, -11.384846f },
});
const FilterTable yallowerToneBoost = filterGroups ({
    { highShelfType, 1697.998f, 0.41921154f, 15.433434f },
    { peakType, 18.445f, 1.4825301f, 2.6268032f },
});
const FilterTable yallowerToneCut = filterGroups ({
    { highShelfType, 410.426f, 0.47186643f, -8.947988f },
    { highShelfType, 6275.982f, 0.47320285f, 4.963613f },
    { peakType, 1336.008f, 0.7f, -1.2296661f },
    { peakType, 99.988f, 0.56274295f, -2.9922945f },
});

const ClipperSettings scorrinClipper {
    { YallowerDistortion::Setting::gain, 0.5f },        { YallowerDistortion::Setting::gainMultiplier, 268.0f },
    { YallowerDistortion::Setting::offset, 0.0f },      { YallowerDistortion::Setting::positiveScale, 0.3294f },
    { YallowerDistortion::Setting::cleanBlend, 0.15f }, { YallowerDistortion::Setting::curve, 2.0f },
};
const FilterTable scorrinPost = filterGroups ({
    { lowShelfType, 38.397f, 0.94709706f, -36.125854f },
    { highShelfType, 2336.992f, 0.42883375f, -16.19756f },
    { lowPassType, 13000, 0.5f, 0 },
});
const FilterTable scorrinToneBoost = filterGroups ({ { highShelfType, 1461.266f, 0.49912938f, 14.027184f } });
const FilterTable scorrinToneCut = filterGroups ({ { highShelfType, 528.308f, 0.49912938f, -6.202911f } });

const ClipperSettings gimbralClipper {
    { YallowerDistortion::Setting::gain, 0.5f },       { YallowerDistortion::Setting::gainMultiplier, 268.0f },
    { YallowerDistortion::Setting::offset, 0.02f },    { YallowerDistortion::Setting::positiveScale, 0.83294f },
    { YallowerDistortion::Setting::cleanBlend, 0.0f }, { YallowerDistortion::Setting::curve, 2.0f },
};
const FilterTable gimbralPre = filterGroups ({
    { lowShelfType, 23.845f, 0.2182141f, -40.900043f },
    { highShelfType, 6807.528f, 0.8987187f, -11.012414f },
});
const FilterTable gimbralPost = filterGroups ({
    { lowShelfType, 18.056f, 0.6097849f, -18.660103f },
    { highShelfType, 202.116f, 0.62395096f, -9.628638f },
    { lowPassType, 3704.159f, 0.4887053f, 0 },
});
const FilterTable gimbralToneBoost = filterGroups ({
    { lowShelfType, 124, 0.6f, -6.4f },
    { highShelfType, 2440, 0.6f, 8.1f },
    { peakType, 296, 0.6f, 2.5f },
    { peakType, 785, 0.6f, -6.6f },
});
// The same four filters as the boost table, with every gain negated.
const FilterTable gimbralToneCut = filterGroups ({
    { lowShelfType, 124, 0.6f, 6.4f },
    { highShelfType, 2440, 0.6f, -8.1f },
    { peakType, 296, 0.6f, -2.5f },
    { peakType, 785, 0.6f, 6.6f },
});

const ClipperSettings plaskettClipper {
    { YallowerDistortion::Setting::gain, 1.0f },       { YallowerDistortion::Setting::gainMultiplier, 10.0f },
    { YallowerDistortion::Setting::offset, 0.0f },     { YallowerDistortion::Setting::positiveScale, 1.0f },
    { YallowerDistortion::Setting::cleanBlend, 0.0f }, { YallowerDistortion::Setting::curve, 2.0f },
};
// Plaskett has no post or tone tables; its row passes an empty post table and leaves the tone ones
// at their defaults.
const FilterTable plaskettPre = filterGroups ({
    { lowShelfType, 295.261f, 0.5362818f, -23.270548f },
    { peakType, 877.734f, 0.82387924f, 1.1622431f },
    { svfHighPassType, 10.331f, 0.7f, -14.088185f },
    { highShelfDirectType, 1732.438f, 0.47480655f, -4.831978f },
    { peakType, 4809.774f, 1.1261772f, 0.28253424f },
});

const ClipperSettings gaddleClipper {
    { YallowerDistortion::Setting::cleanBlend, 0.0f },
    { YallowerDistortion::Setting::positiveScale, 0.65f },
    { YallowerDistortion::Setting::offset, 0.01104f },
    { YallowerDistortion::Setting::biasAmount, 8.6258f },
    { YallowerDistortion::Setting::biasFilterFrequency, 23.21f },
    { YallowerDistortion::Setting::knee, 5.0f },
    { YallowerDistortion::Setting::curve, 1.0f },
    { YallowerDistortion::Setting::gainMultiplier, 3673.07f },
};
const FilterTable gaddlePre = filterGroups ({
    { highShelfType, 5780.942f, 0.3769807f, -17.879923f },
    { highShelfType, 18085.979f, 0.7763027f, -13.539169f },
    { lowShelfType, 28.911f, 0.4790831f, -19.809504f },
});
const FilterTable gaddlePost = filterGroups ({
    { lowShelfType, 39.681f, 0.5838584f, 4.1256423f },
    { peakType, 171.27f, 0.56942505f, 2.4079623f },
    { svfLowPassType, 15723.705f, 0.7f, 11.317423f },
    { peakType, 5310.648f, 0.31096157f, 1.1815069f },
    { peakType, 68.072f, 1.6214541f, -2.0933218f },
    { peakType, 1000, 0.7f, -0.51369864f },
});
const FilterTable gaddleToneBoost = filterGroups ({
    { highShelfType, 678.697f, 0.6322367f, 11.09589f },
    { peakType, 64.933f, 1.0216693f, 2.151113f },
});
const FilterTable gaddleToneCut = filterGroups ({ { highShelfType, 4633.967f, 0.41226214f, -30.542595f } });

// A voicing read by name; what a row leaves out keeps DriveVoicing's defaults.
struct VoicingRow
{
    // Builder used only to write the table below: each setter fills some fields of v and returns
    // the row so the calls chain.
    VoicingRow (const char* modelId, Drive drive, Tone tone)
    {
        v.modelId = modelId;
        v.drive = drive;
        v.tone = tone;
    }
    VoicingRow& gains (float input, float trim, float output)
    {
        v.inputGain = input;
        v.trim = trim;
        v.outputScale = output;
        return *this;
    }
    VoicingRow& clipper (const ClipperSettings& settings)
    {
        v.clipperSettings = settings;
        return *this;
    }
    VoicingRow& filters (const FilterTable& pre, const FilterTable& post)
    {
        v.pre = pre;
        v.post = post;
        return *this;
    }
    VoicingRow& toneFilters (const FilterTable& boost, const FilterTable& cut)
    {
        v.toneBoost = boost;
        v.toneCut = cut;
        return *this;
    }
    VoicingRow& range (float start, float end, float interval, float centre)
    {
        v.rangeStart = start;
        v.rangeEnd = end;
        v.rangeInterval = interval;
        v.rangeCentre = centre;
        return *this;
    }
    VoicingRow& levelIntoClipper()
    {
        v.levelIntoClipper = true;
        return *this;
    }
    VoicingRow& zSwitch()
    {
        v.zSwitch = true;
        return *this;
    }
    // Lets each chained row stand directly in the vector's initializer list.
    operator DriveVoicing() const { return v; }

    // Value-initialised, so any field a row does not set keeps DriveVoicing's default.
    DriveVoicing v {};
};

// Voicing data, one row per model.
const std::vector<DriveVoicing>& voicings()
{
    // A function-local static, built once on first call; find returns pointers into it, which stay
    // valid for the program's life.
    static const std::vector<DriveVoicing> table {
        VoicingRow ("Ossiter", Drive::linear, Tone::plain)
            .gains (1.9952624f, 0.94841844f, 0.1f)
            .clipper (ossiterClipper (0.326f))
            .filters (ossiterPre, ossiterPost)
            .toneFilters (ossiterToneBoost, ossiterToneCut),
        VoicingRow ("OssiterX", Drive::linear, Tone::plain)
            .gains (1.9952624f, 0.94841844f, 0.1f)
            .clipper (ossiterClipper (0.0f))
            .filters (ossiterPre, ossiterPost)
            .toneFilters (ossiterToneBoost, ossiterToneCut),
        VoicingRow ("Yallower", Drive::yallower, Tone::plain)
            .gains (1.9952624f, 0.56234133f, 0.1f)
            .clipper (yallowerClipper)
            .filters (yallowerPre, yallowerPost)
            .toneFilters (yallowerToneBoost, yallowerToneCut),
        VoicingRow ("ScorrinDrive", Drive::scaledRange, Tone::plain)
            .gains (3.981072f, 0.94841844f, 0.1f)
            .clipper (scorrinClipper)
            .filters (ossiterPre, scorrinPost)
            .toneFilters (scorrinToneBoost, scorrinToneCut)
            .range (0.4f, 6.0f, 0.001f, 0.9f),
        VoicingRow ("Gimbral1", Drive::range, Tone::stretchedBoost)
            .gains (3.981072f, 0.94841844f, 0.1f)
            .clipper (gimbralClipper)
            .filters (gimbralPre, gimbralPost)
            .toneFilters (gimbralToneBoost, gimbralToneCut)
            .range (0.01f, 1.54f, 0.001f, 0.29f),
        VoicingRow ("Plaskett", Drive::fixed, Tone::none)
            .gains (0.25f, 1.0f, 1.0f)
            .clipper (plaskettClipper)
            .filters (plaskettPre, {})
            .range (0.0f, 1.68f, 0.001f, 0.9f)
            .levelIntoClipper(),
        VoicingRow ("Gaddle", Drive::gaddle, Tone::compensated)
            .gains (1.0f, 1.0f, 0.07f)
            .clipper (gaddleClipper)
            .filters (gaddlePre, gaddlePost)
            .toneFilters (gaddleToneBoost, gaddleToneCut)
            .range (0.0f, 10.0f, 0.0f, 0.0f)
            .zSwitch(),
    };
    return table;
}

// Ranges given by start, end and skew (no centre).
const juce::NormalisableRange<float> yallowerRange { 0.15f, 3.15f, 0.0f, 0.591835141f };
const juce::NormalisableRange<float> gaddleRange { 0.0f, 10.0f, 0.0f, 0.478636682f };
} // namespace

const DriveVoicing* DriveVoicing::find (const juce::String& modelId) noexcept
{
    // Exact string match in table order; an unknown id yields nullptr, which the caller must
    // check.
    for (const auto& v : voicings())
        if (modelId == v.modelId)
            return &v;
    return nullptr;
}

DrivePedal::DrivePedal (const EffectModel& model, const DriveVoicing& v)
    : ClipperPedal (model, true),
      voicing (v),
      range (v.rangeStart, v.rangeEnd, v.rangeInterval),
      toneSection (v.toneBoost, v.toneCut),
      preFilters (v.pre),
      postFilters (v.post)
{
    // The clipper takes the row's settings in order, so a setting listed twice would end on the
    // later value.
    for (const auto& s : voicing.clipperSettings)
        setClipper (s.setting, s.value);
    // Only these three Drive kinds read range's skewed curve. Gaddle sets a range too, but its
    // drive uses gaddleRange, and its range is never skewed here.
    if (voicing.drive == Drive::scaledRange || voicing.drive == Drive::range || voicing.drive == Drive::fixed)
        range.setSkewForCentre (voicing.rangeCentre);

    attachParameters ({ { "tone", 5.0f }, { "level", 5.0f }, { "drive", 5.0f } });
}

DrivePedal::~DrivePedal()
{
    detachParameters();
}

float DrivePedal::driveFor (float value) const noexcept
{
    const float t = value / 10.0f;
    switch (voicing.drive)
    {
        // The floor keeps a little gain at knob 0: 0 gives 0.035, 5 gives 0.5.
        case Drive::linear: return juce::jlimit (0.035f, 1.0f, t);
        // Knob 5: 0.5^(1/0.5918) = 0.31, and 0.15 + 0.31 x 3 = 1.08, divided by 10 gives 0.108.
        // Knob 10 gives 0.315, and knob 0 gives 0.015, floored to 0.035.
        case Drive::yallower: return juce::jlimit (0.035f, 1.0f, yallowerRange.convertFrom0to1 (t) / 10.0f);
        // The centre 0.9 puts knob 5 at 0.9, giving 0.09; knob 0 gives 0.04 and knob 10 gives 0.6.
        case Drive::scaledRange: return juce::jlimit (0.005f, 1.0f, range.convertFrom0to1 (t) / 10.0f);
        // Not divided by 10 or clamped: for Gimbral1, knob 5 gives the centre 0.29 and knob 10
        // gives 1.54.
        case Drive::range: return range.convertFrom0to1 (t);
        case Drive::gaddle:
        {
            const float g = gaddleRange.convertFrom0to1 (t);
            // The range's lower part is held at 0.1: g reaches 1 at knob 10 x 0.1^0.4787 = 3.32,
            // so the curve joins without a step. Knob 5 gives g = 2.35, which returns 0.235.
            return g < 1.0f ? 0.1f : juce::jmin (g, 10.0f) / 10.0f;
        }
        // Never reached from handleParameter, which skips "drive" for fixed voicings, so the
        // clipper keeps its table gain.
        case Drive::fixed: break;
    }
    return 1.0f;
}

void DrivePedal::handleParameter (const juce::String& parameterId, float value)
{
    const float k = value / 10.0f;

    if (parameterId == "tone")
    {
        switch (voicing.tone)
        {
            case Tone::plain: toneSection.setTone (k); break;
            case Tone::stretchedBoost:
            {
                // Above 5 the tone is compressed into 5..8.3: 7.5 gives 6.65 and 10 gives 8.3.
                const float w = value <= 5.0f ? value : (value - 5.0f) * 3.3000002f / 5.0f + 5.0f;
                toneSection.setTone (w / 10.0f);
                break;
            }
            case Tone::compensated:
            {
                toneSection.setTone (k);
                const float c = juce::jlimit (0.0f, 1.0f, k);
                // The gain falls linearly as the tone rises: 1.5 at tone 0, 1 at 5, 0.5 at 10,
                // against the tone section's boost.
                toneGain.setTarget (c < 0.5f ? 1.0f + (1.0f - 2.0f * c) * 0.5f : 1.0f - (c - 0.5f) * 2.0f * 0.5f);
                break;
            }
            case Tone::none: break;
        }
    }

    if (parameterId == "level")
    {
        if (voicing.levelIntoClipper)
        {
            // No boost up to the middle, then up to 16 dB at 10: level 7.5 gives 8 dB.
            boostDecibels.store (k >= 0.5f ? (k - 0.5f) * 2.0f * 16.0f : 0.0f, std::memory_order_relaxed);
            // With Plaskett's range (0..1.68, centre 0.9), level 5 gives 0.9 / 10 x 12 = 1.08 and
            // level 10 gives 2.016.
            levelGain.setTarget (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, k)) / 10.0f * 12.0f);
        }
        else
        {
            // Level 5 is unity and 10 doubles.
            levelGain.setTarget (2.0f * k);
        }
    }

    if (parameterId == "drive" && voicing.drive != Drive::fixed)
        setClipper (YallowerDistortion::Setting::gain, driveFor (value));

    if (parameterId == "z" && voicing.zSwitch)
    {
        // Only Gaddle has the z switch; value 1 sets the pre filters' amount to 0.35, any other
        // value to 1. applyAmount must follow for the change to take effect.
        preFilters.amount = value == 1.0f ? 0.35f : 1.0f;
        preFilters.applyAmount();
    }
}

void DrivePedal::processEffect (const juce::dsp::ProcessContextReplacing<float>& context)
{
    // This path returns early, so post filters, tone, trim and output scale never apply to it.
    if (voicing.levelIntoClipper)
    {
        EffectPath::scale (context, voicing.inputGain);
        preFilters.process (context);
        levelGain.process (context);
        processClipper (context);
        const float boost = boostDecibels.load (std::memory_order_relaxed);
        // The stored boost is 0..16 dB, so the gain runs from 1 to 10^0.8, about 6.31.
        EffectPath::scale (context, boost > -100.0f ? std::pow (10.0f, boost / 20.0f) : 0.0f);
        return;
    }

    // Unity scalings are skipped to save a pass over the block.
    if (voicing.inputGain != 1.0f)
        EffectPath::scale (context, voicing.inputGain);
    preFilters.process (context);
    processClipper (context);
    postFilters.process (context);
    toneSection.process (context);
    if (voicing.trim != 1.0f)
        EffectPath::scale (context, voicing.trim);
    levelGain.process (context);
    // Only compensated voicings use toneGain; it is still prepared below for every voicing.
    if (voicing.tone == Tone::compensated)
        toneGain.process (context);
    EffectPath::scale (context, voicing.outputScale);
}

void DrivePedal::prepareEffect (const juce::dsp::ProcessSpec& spec)
{
    preFilters.prepare (spec);
    postFilters.prepare (spec);
    toneSection.prepare (spec);
    prepareClipper (spec);
    levelGain.prepare (spec.sampleRate, 0.02f);
    // Both ramps glide over 0.02 s, so a level or tone move reaches its target within that time.
    toneGain.prepare (spec.sampleRate, 0.02f);
}
