/*
 * Builds the graphic and parametric EQs as block pairs. Each constructor makes a route table from
 * knob ids to pair ranges and settings, fixes the settings that no knob moves, and then attaches.
 * The pedal graphic EQ adds an output gain that sits outside the routes.
 */
#include "gear/effects/Equalisers.h"

using ModellingDSP::KorvaneDSP::Filter;
using ModellingDSP::KorvaneDSP::ProportionalQ;

const float GraphicEQGear::bandFrequencies[numBands] = { 31, 63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000 };

namespace
{
const char* const bandIds[GraphicEQGear::numBands] = { "31", "63", "125", "250", "500", "1k", "2k", "4k", "8k", "16k" };

// Pedal: nine routes, with "63" spanning pairs 0 to 1 and each of "125" onward covering one pair;
// "31" gets no route and so reaches handleExtra. Rack: ten one-pair band routes plus "q", a flag
// route spanning all ten pairs.
std::vector<PairRoute<ProportionalQ>> graphicRoutes (bool pedal)
{
    std::vector<PairRoute<ProportionalQ>> routes;
    // On the pedal "31" is the output level and "63" moves both of the two lowest bands.
    for (int band = pedal ? 1 : 0; band < GraphicEQGear::numBands; ++band)
        routes.push_back ({ bandIds[band], pedal && band == 1 ? 0 : band, band, ProportionalQ::Setting::gain });
    if (! pedal)
        routes.push_back (
            { "q", 0, GraphicEQGear::numBands - 1, ProportionalQ::Setting::fixedQ, 1.0f, 0.0f, PairRouteForm::flag });
    return routes;
}

const char* const evrandIds[5][3] = { { "b1freq", "b1q", "b1gain" },
                                      { "b2freq", "b2q", "b2gain" },
                                      { "b3freq", "b3q", "b3gain" },
                                      { "lsfreq", "lsq", "lsgain" },
                                      { "hsfreq", "hsq", "hsgain" } };

// Frequency, Q and gain of each pair.
std::vector<PairRoute<Filter>> evrandRoutes()
{
    std::vector<PairRoute<Filter>> routes;
    const Filter::Setting settings[] = { Filter::Setting::frequency, Filter::Setting::q, Filter::Setting::gain };
    // Fifteen routes in all, and each pair's three knobs reach that pair alone.
    for (int p = 0; p < 5; ++p)
        for (int s = 0; s < 3; ++s)
            routes.push_back ({ evrandIds[p][s], p, p, settings[s] });
    return routes;
}
} // namespace

GraphicEQGear::GraphicEQGear (const EffectModel& model)
    : BlockPairGear (model, numBands, graphicRoutes (model.panel == PanelFormat::pedal)),
      pedal (model.panel == PanelFormat::pedal)
{
    // Band centres are fixed here because no knob route moves a frequency.
    for (int band = 0; band < numBands; ++band)
        send (band, band, Setting::frequency, bandFrequencies[band]);
    attachParameters ({});
}

GraphicEQGear::~GraphicEQGear()
{
    detachParameters();
}

void GraphicEQGear::handleExtra (const juce::String& parameterId, float value)
{
    if (pedal && parameterId == "31")
        outputGain.setTarget (value > -100.0f ? std::pow (10.0f, value / 20.0f) : 0.0f);
}

void GraphicEQGear::processExtra (const juce::dsp::ProcessContextReplacing<float>& context)
{
    if (pedal)
        outputGain.process (context);
}

void GraphicEQGear::prepareExtra (const juce::dsp::ProcessSpec& spec)
{
    // Also prepared on the rack, where the gain stays at 1 and processExtra never applies it.
    outputGain.prepare (spec.sampleRate, 0.02f);
}

EvrandProcessor::EvrandProcessor (const EffectModel& model) : BlockPairGear (model, 5, evrandRoutes())
{
    const float types[] = { 6, 6, 6, 7, 8 };
    const float frequencies[] = { 4000, 1000, 400, 100, 7000 };
    // Before attach, each of the five pairs gets Q 0.7 and its own type and frequency; no initial
    // calls follow.
    for (int p = 0; p < 5; ++p)
    {
        send (p, p, Setting::q, 0.7f);
        send (p, p, Setting::type, types[p]);
        send (p, p, Setting::frequency, frequencies[p]);
    }
    attachParameters ({});
}

EvrandProcessor::~EvrandProcessor()
{
    detachParameters();
}
