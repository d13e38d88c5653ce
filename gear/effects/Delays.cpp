/*
 * Builds the delay gear's parameter routes and turns the tempo-synced taps' division indexes into
 * tap times in milliseconds. DelayGear routes every knob except "mix" straight to the pair of
 * SimpleDelay blocks and maps "mix" itself. TempoDelayGear keeps the three division indexes in
 * atomics written by handleExtra, and sendTapTimes turns them and the tempo into tap times. Before
 * prepare those times are sent at once; from prepare on, processEffect sends them at the start of
 * each block, and only for taps whose tempo or division changed.
 */
#include "gear/effects/Delays.h"
#include "dsp/DspMath.h"

namespace TempoDivisions
{
// Index order goes plain, "*", "T" within each note length: each "*" entry is 1.5 times the plain
// one and each "T" entry two thirds of it, for example 4, 6 and 8/3 beats.
const TempoDivision table[count] = {
    { 4.0f, " 1/1 " },          { 6.0f, " 1/1 * " },        { 8.0f / 3.0f, " 1/1 T " },  { 2.0f, " 1/2 " },
    { 3.0f, " 1/2 * " },        { 4.0f / 3.0f, " 1/2 T " }, { 1.0f, " 1/4 " },           { 1.5f, " 1/4 * " },
    { 2.0f / 3.0f, " 1/4 T " }, { 0.5f, " 1/8 " },          { 0.75f, " 1/8 * " },        { 1.0f / 3.0f, " 1/8 T " },
    { 0.25f, " 1/16 " },        { 0.375f, " 1/16 * " },     { 1.0f / 6.0f, " 1/16 T " }, { 0.125f, " 1/32 " },
};

float beatsFor (int index) noexcept
{
    // Out-of-range indexes are clamped rather than rejected: 20 reads entry 15 (0.125 beats), and
    // -3 reads entry 0 (4 beats).
    return table[juce::jlimit (0, count - 1, index)].beats;
}
} // namespace TempoDivisions

namespace
{
using ModellingDSP::KorvaneDSP::SimpleDelay;

// The tempo-synced rows leave the three tap times out of the routes, because their values are
// division indexes that TempoDelayGear::handleExtra turns into milliseconds itself.
std::vector<PairRoute<SimpleDelay>> delayRoutes (bool tempoSynced)
{
    std::vector<PairRoute<SimpleDelay>> routes {
        { "level2", 0, 0, SimpleDelay::Setting::level2, 0.01f },
        { "level3", 0, 0, SimpleDelay::Setting::level3, 0.01f },
        { "width", 0, 0, SimpleDelay::Setting::offset, 0.1f, 0.0f, PairRouteForm::lastOnly },
        { "feedback", 0, 0, SimpleDelay::Setting::feedback, 0.0099f },
        { "tone", 0, 0, SimpleDelay::Setting::tone, 0.01f },
    };
    if (! tempoSynced)
    {
        routes.push_back ({ "delay", 0, 0, SimpleDelay::Setting::tap1 });
        routes.push_back ({ "delay2", 0, 0, SimpleDelay::Setting::tap2 });
        routes.push_back ({ "delay3", 0, 0, SimpleDelay::Setting::tap3 });
    }
    return routes;
}
} // namespace

//==============================================================================
DelayGear::DelayGear (const EffectModel& model) : BlockPairGear (model, 1, delayRoutes (model.tempoSynced))
{
    // A tempo delay attaches in its own constructor. Any virtual call made here would still reach
    // only DelayGear's handlers, since the TempoDelayGear part is not yet built.
    if (! model.tempoSynced)
        attachParameters ({ { "delay", 190.0f },
                            { "delay2", 50.0f },
                            { "delay3", 300.0f },
                            { "level2", 0.0f },
                            { "level3", 0.0f },
                            { "feedback", 20.0f },
                            { "width", 0.0f },
                            { "mix", 50.0f },
                            { "tone", 50.0f } });
}

DelayGear::~DelayGear()
{
    detachParameters();
}

float DelayGear::mixFor (float value) noexcept
{
    constexpr float skew = 0.32691556f;
    const float m = value / 100.0f;
    // Below the middle the curve is 0.5 x (2m)^(1/skew), which meets the linear part at m = 0.5:
    // 25 gives 0.5 x 0.5^3.06 = 0.06. Negative values are floored to 0.
    if (m < 0.5f)
        return 0.5f * std::pow (juce::jmax (0.0f, 2.0f * m), 1.0f / skew);
    return m;
}

void DelayGear::handleExtra (const juce::String& parameterId, float value)
{
    // Every other id reaches the blocks through the routes, so only "mix" needs handling here.
    if (parameterId == "mix")
        send (0, 0, Setting::mix, mixFor (value));
}

//==============================================================================
TempoDelayGear::TempoDelayGear (const EffectModel& model) : DelayGear (model)
{
    // Indexes 0, 2 and 4 are whole, half and quarter notes (4, 2 and 1 beats), matching the
    // defaults attached below.
    divisions[0] = 0;
    divisions[1] = 2;
    divisions[2] = 4;
    // Sized once (at prepare) for the longest tap, so that no tempo or division ever grows the
    // line, which would empty it.
    send (0, 0, Setting::capacity, longestTapMs);
    // Attached only after the divisions and the capacity are set, so the parameters' first values
    // meet an initialised gear.
    attachParameters ({ { "delay", 0.0f },
                        { "delay2", 2.0f },
                        { "delay3", 4.0f },
                        { "level2", 0.0f },
                        { "level3", 0.0f },
                        { "feedback", 20.0f },
                        { "width", 0.0f },
                        { "mix", 50.0f },
                        { "tone", 50.0f } });
}

TempoDelayGear::~TempoDelayGear()
{
    detachParameters();
}

float TempoDelayGear::tapMsFor (int division, int tempo, float rate) noexcept
{
    // Traced: at 48000 Hz and 120 bpm a beat is 24000 samples; division 6 (1 beat) gives 24000 /
    // 48 = 500 ms.
    const float beat = 60.0f * rate / (float) limitTempo (tempo);
    const float samples = beat * TempoDivisions::beatsFor (division);
    return samples / (rate / 1000.0f);
}

void TempoDelayGear::handleExtra (const juce::String& parameterId, float value)
{
    const int tap = parameterId == "delay" ? 0 : parameterId == "delay2" ? 1 : parameterId == "delay3" ? 2 : -1;
    if (tap < 0)
    {
        DelayGear::handleExtra (parameterId, value);
        return;
    }

    // The float value is truncated to an int index; beatsFor later clamps it to the table.
    divisions[(size_t) tap].store ((int) value, std::memory_order_relaxed);
    // Before prepare no audio thread runs: the blocks take the time at once. Afterwards the
    // next block sends it, so that only the audio thread ever sends tap times.
    if (! prepared.load (std::memory_order_acquire))
        sendTapTimes (false);
}

void TempoDelayGear::sendTapTimes (bool force) noexcept
{
    const Setting taps[] = { Setting::tap1, Setting::tap2, Setting::tap3 };
    const int tempo = getTempo();
    for (int tap = 0; tap < 3; ++tap)
    {
        const int division = getDivision (tap);
        // sentDivisions starts at -1 and sentTempo at 0, below any limited tempo, so the first
        // unforced call sends all three taps.
        if (force || tempo != sentTempo || division != sentDivisions[(size_t) tap])
        {
            send (0, 0, taps[tap], tapMsFor (division, tempo, sampleRate));
            sentDivisions[(size_t) tap] = division;
        }
    }
    sentTempo = tempo;
}

void TempoDelayGear::prepareEffect (const juce::dsp::ProcessSpec& spec)
{
    // Cleared first so that processEffect stops sending while the sample rate and the blocks are
    // being reset.
    prepared.store (false, std::memory_order_release);
    sampleRate = (float) ModellingDSP::KorvaneDSP::usableRate (spec.sampleRate);
    // Sent before the blocks prepare, so that they start at these times without a glide.
    sendTapTimes (true);
    // The forced send above has already been made, so the blocks prepare with the new rate's tap
    // times.
    DelayGear::prepareEffect (spec);
    // The release store publishes sampleRate and the sent values to the audio thread's later load.
    prepared.store (true, std::memory_order_release);
}

void TempoDelayGear::processEffect (const juce::dsp::ProcessContextReplacing<float>& context)
{
    if (prepared.load (std::memory_order_relaxed))
        sendTapTimes (false);
    DelayGear::processEffect (context);
}
