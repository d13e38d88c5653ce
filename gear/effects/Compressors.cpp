#include "gear/effects/Compressors.h"

namespace
{
using Kind = CompressorGear::Kind;

const char* modelIdOf (Kind kind)
{
    switch (kind)
    {
        case Kind::plevin: return "Plevin";
        case Kind::hoxley: return "Hoxley";
        case Kind::zir:    return "CompressorRed";
        case Kind::vad:    break;
    }
    return "Compressor";
}

std::vector<PairRoute> routesOf (Kind kind)
{
    switch (kind)
    {
        case Kind::plevin:
            return { { "sensitivity", 0, 0, 0, -2.775f } };
        case Kind::hoxley:
            return { { "level", 0, 0, 0 }, { "ratio", 0, 0, 1 }, { "attack", 0, 0, 2 }, { "release", 0, 0, 3 } };
        case Kind::vad:
        case Kind::zir:
            return { { "threshold", 0, 0, 0 }, { "ratio", 0, 0, 1 }, { "attack", 0, 0, 2 },
                     { "release", 0, 0, 3 }, { "hold", 0, 0, 4 }, { "knee", 0, 0, 5 } };
    }
    return {};
}
} // namespace

CompressorGear::CompressorGear (Kind k) : BlockPairGear (modelIdOf (k), 1, routesOf (k)), kind (k)
{
    // Fixed settings: the pedals send the time-constant kind ahead of attack and release.
    switch (kind)
    {
        case Kind::plevin:
            sendToAll ({ { 0, 0 }, { 1, 100 }, { 4, 0 }, { 5, 3.11f }, { 6, 0 }, { 7, 1 }, { 8, 0 }, { 2, 0.9f },
                         { 3, 23.61f }, { 9, 24 } });
            break;
        case Kind::hoxley:
            sendToAll ({ { 0, 0 }, { 1, 4 }, { 4, 0 }, { 5, 2.11f }, { 6, 1 }, { 7, 1 }, { 8, 0 }, { 2, 2 }, { 3, 20 },
                         { 9, 80 } });
            break;
        case Kind::vad:
        case Kind::zir:
            sendToAll ({ { 0, 0 }, { 1, 1 }, { 2, 1 }, { 3, 100 }, { 4, 0 }, { 5, 1 }, { 6, kind == Kind::zir ? 1.0f : 0.0f },
                         { 7, 0 }, { 8, 0 }, { 9, 0 } });
            break;
    }

    if (kind == Kind::plevin)
        attachParameters ({ { "sensitivity", 5.0f }, { "output", 10.0f } });
    else
        attachParameters ({});
}

CompressorGear::~CompressorGear()
{
    detachParameters();
}

float CompressorGear::decibelsToGain (float decibels) noexcept
{
    return decibels > -100.0f ? std::pow (10.0f, decibels / 20.0f) : 0.0f;
}

void CompressorGear::handleExtra (const juce::String& parameterId, float value)
{
    if (kind == Kind::plevin)
    {
        if (parameterId == "sensitivity")
            makeUpGain.setTarget (decibelsToGain (15.0f * value / 10.0f));
        if (parameterId == "output")
            outputGain.setTarget (value / 10.0f);
    }
    else if (kind != Kind::hoxley && parameterId == "level")
    {
        outputGain.setTarget (decibelsToGain (value));
    }
}

void CompressorGear::processExtra (const juce::dsp::ProcessContextReplacing<float>& context)
{
    if (kind == Kind::plevin)
        makeUpGain.process (context);
    if (kind != Kind::hoxley)
        outputGain.process (context);
}

void CompressorGear::prepareExtra (const juce::dsp::ProcessSpec& spec)
{
    const bool rack = kind == Kind::vad || kind == Kind::zir;
    makeUpGain.prepare (spec.sampleRate, 0.02f);
    outputGain.prepare (spec.sampleRate, rack ? 0.2f : 0.02f);
}
