/*
 * Drives one reverb engine from the panel knobs. Each change is looked up in a route table, mapped
 * onto the engine's scale and then set on the engine. Blocks and preparation pass straight to the
 * engine.
 */
#include "gear/effects/KVVerb.h"

using Engine = ModellingDSP::KorvaneDSP::ReverbEngine;

namespace
{
struct KnobRoute
{
    const char* parameterId;
    Engine::Setting setting;
    // Converts the knob value into the engine's value for that setting.
    float (*map) (float);
};

float plain (float v)
{
    return v;
}
float percent (float v)
{
    return v / 100.0f;
}
// Maps 0..100 to 0..0.9, so 25 gives 0.225 and 100 gives 0.9.
float decayFor (float v)
{
    return v / 100.0f * 0.9f;
}

// An id that is absent from this table changes nothing in the engine.
const KnobRoute knobRoutes[] = {
    { "predelay", Engine::Setting::preDelay, plain }, { "decay", Engine::Setting::decay, decayFor },
    { "tone", Engine::Setting::tone, percent },       { "size", Engine::Setting::size, KVVerbProcessor::sizeFor },
    { "hp", Engine::Setting::highPass, plain },       { "lp", Engine::Setting::lowPass, plain },
    { "width", Engine::Setting::width, plain },       { "blend", Engine::Setting::blend, KVVerbProcessor::blendFor },
};
} // namespace

KVVerbProcessor::KVVerbProcessor (const EffectModel& model) : EffectGear (model)
{
    attachParameters ({ { "predelay", 0.0f },
                        { "decay", 25.0f },
                        { "tone", 50.0f },
                        { "size", 40.0f },
                        { "hp", 22.0f },
                        { "lp", 22000.0f },
                        { "blend", 50.0f },
                        { "width", 100.0f },
                        { "size", 40.0f } });
}

KVVerbProcessor::~KVVerbProcessor()
{
    detachParameters();
}

float KVVerbProcessor::blendFor (float value) noexcept
{
    // The exponent is 1/0.30103, so a share of 0.5 maps to 0.1: 25 gives about 0.01 and 100 gives
    // 1.
    return std::pow (juce::jlimit (0.0f, 1.0f, value / 100.0f), 1.0f / 0.30103f);
}

float KVVerbProcessor::sizeFor (float value) noexcept
{
    // A value of 40 gives 0.392, and values below about 10.2 are raised to 0.1.
    return juce::jlimit (0.1f, 1.0f, value / 100.0f * 0.98f);
}

void KVVerbProcessor::handleParameter (const juce::String& parameterId, float value)
{
    for (const auto& r : knobRoutes)
        if (parameterId == r.parameterId)
            engine.setParameter (r.setting, r.map (value));
}

void KVVerbProcessor::processEffect (const juce::dsp::ProcessContextReplacing<float>& context)
{
    engine.process (context);
}

void KVVerbProcessor::prepareEffect (const juce::dsp::ProcessSpec& spec)
{
    // The engine is prepared from the sample rate alone.
    engine.prepare (spec.sampleRate);
}
