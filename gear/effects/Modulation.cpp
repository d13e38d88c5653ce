/*
 * Builds the tremolo and both choruses as one-pair modulation gears. A single chorus class serves
 * pedal and rack rows, choosing its routes and initial settings by panel format. Its "rate" knob
 * has no route and is mapped to hertz in handleExtra.
 */
#include "gear/effects/Modulation.h"

using ModellingDSP::KorvaneDSP::Chorus;
using ModellingDSP::KorvaneDSP::Tremolo;

TremoloProcessor::TremoloProcessor (const EffectModel& model)
    : BlockPairGear (model, 1,
                     { { "wave", 0, 0, Tremolo::Setting::shape, 0.1f },
                       { "rate", 0, 0, Tremolo::Setting::rate, 0.1f },
                       { "depth", 0, 0, Tremolo::Setting::depth, 0.1f } })
{
    // Wave and depth start at the blocks' own 0.5, their knob defaults.
    attachParameters ({ { "rate", 5.0f } });
}

TremoloProcessor::~TremoloProcessor()
{
    detachParameters();
}

namespace
{
const juce::NormalisableRange<float> chorusRateRange { 0.0f, 18.0f, 0.0f, 0.44791216f };

std::vector<PairRoute<Chorus>> chorusRoutes (bool rack)
{
    std::vector<PairRoute<Chorus>> routes { { "level", 0, 0, Chorus::Setting::mix, 0.1f },
                                            { "eq", 0, 0, Chorus::Setting::tone, 0.1f },
                                            { "depth", 0, 0, Chorus::Setting::depth, 0.1f } };
    // Rack rows add "width", which is routed to the pair's last block only, and "shape".
    if (rack)
    {
        routes.push_back ({ "width", 0, 0, Chorus::Setting::offset, 0.08f, 0.0f, PairRouteForm::lastOnly });
        routes.push_back ({ "shape", 0, 0, Chorus::Setting::shape, 0.1f });
    }
    return routes;
}
} // namespace

ChorusGear::ChorusGear (const EffectModel& model)
    : BlockPairGear (model, 1, chorusRoutes (model.panel == PanelFormat::rack))
{
    const bool rack = model.panel == PanelFormat::rack;
    // Feedback, base delay and width are fixed for both formats, and no knob reaches them.
    sendToAll ({ { Chorus::Setting::feedback, 0.12f },
                 { Chorus::Setting::baseDelay, 14.0f },
                 { Chorus::Setting::width, 25.0f } });
    if (rack)
    {
        attachParameters ({ { "level", 5.0f },
                            { "eq", 5.0f },
                            { "rate", 5.0f },
                            { "depth", 5.0f },
                            { "width", 5.0f },
                            { "shape", 5.0f } });
        // Runs after the initial calls, so this offset overrides whatever they left on the last
        // block.
        getPair (0).last().setParameter (Chorus::Setting::offset, 0.4f);
    }
    else
    {
        // On the pedal only "rate" gets an initial call, and the routed knobs get none.
        attachParameters ({ { "rate", 5.0f } });
    }
}

ChorusGear::~ChorusGear()
{
    detachParameters();
}

float ChorusGear::rateFor (float value) noexcept
{
    // The value is divided by 10, limited to 0..1 and passed through the skewed range, so 2.5
    // gives about 0.82 Hz and 10 gives 18 Hz.
    return chorusRateRange.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, value / 10.0f));
}

void ChorusGear::handleExtra (const juce::String& parameterId, float value)
{
    // The rate is sent to pair 0 only.
    if (parameterId == "rate")
        send (0, 0, Setting::rate, rateFor (value));
}
