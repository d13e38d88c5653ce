#include "gear/effects/Compressors.h"

using ModellingDSP::KorvaneDSP::AnalogCompressor;

namespace
{
using Kind = CompressorGear::Kind;

std::vector<PairRoute> routesOf (Kind kind)
{
    switch (kind)
    {
        case Kind::plevin: return { { "sensitivity", 0, 0, AnalogCompressor::thresholdIndex, -2.775f } };
        case Kind::hoxley:
            return { { "level", 0, 0, AnalogCompressor::thresholdIndex },
                     { "ratio", 0, 0, AnalogCompressor::ratioIndex },
                     { "attack", 0, 0, AnalogCompressor::attackIndex },
                     { "release", 0, 0, AnalogCompressor::releaseIndex } };
        case Kind::vad:
        case Kind::zir:
            return { { "threshold", 0, 0, AnalogCompressor::thresholdIndex },
                     { "ratio", 0, 0, AnalogCompressor::ratioIndex },
                     { "attack", 0, 0, AnalogCompressor::attackIndex },
                     { "release", 0, 0, AnalogCompressor::releaseIndex },
                     { "hold", 0, 0, AnalogCompressor::holdIndex },
                     { "knee", 0, 0, AnalogCompressor::kneeWidthIndex } };
    }
    return {};
}
} // namespace

CompressorGear::CompressorGear (const EffectModel& model, Kind k) : BlockPairGear (model, 1, routesOf (k)), kind (k)
{
    // Fixed settings: the pedals send the time-constant kind ahead of attack and release.
    switch (kind)
    {
        case Kind::plevin:
            sendToAll ({ { AnalogCompressor::thresholdIndex, 0 },
                         { AnalogCompressor::ratioIndex, 100 },
                         { AnalogCompressor::holdIndex, 0 },
                         { AnalogCompressor::kneeWidthIndex, 3.11f },
                         { AnalogCompressor::smoothingModeIndex, 0 },
                         { AnalogCompressor::timeConstantsIndex, 1 },
                         { AnalogCompressor::detectorIndex, 0 },
                         { AnalogCompressor::attackIndex, 0.9f },
                         { AnalogCompressor::releaseIndex, 23.61f },
                         { AnalogCompressor::detectorFilterIndex, 24 } });
            break;
        case Kind::hoxley:
            sendToAll ({ { AnalogCompressor::thresholdIndex, 0 },
                         { AnalogCompressor::ratioIndex, 4 },
                         { AnalogCompressor::holdIndex, 0 },
                         { AnalogCompressor::kneeWidthIndex, 2.11f },
                         { AnalogCompressor::smoothingModeIndex, 1 },
                         { AnalogCompressor::timeConstantsIndex, 1 },
                         { AnalogCompressor::detectorIndex, 0 },
                         { AnalogCompressor::attackIndex, 2 },
                         { AnalogCompressor::releaseIndex, 20 },
                         { AnalogCompressor::detectorFilterIndex, 80 } });
            break;
        case Kind::vad:
        case Kind::zir:
            sendToAll ({ { AnalogCompressor::thresholdIndex, 0 },
                         { AnalogCompressor::ratioIndex, 1 },
                         { AnalogCompressor::attackIndex, 1 },
                         { AnalogCompressor::releaseIndex, 100 },
                         { AnalogCompressor::holdIndex, 0 },
                         { AnalogCompressor::kneeWidthIndex, 1 },
                         { AnalogCompressor::smoothingModeIndex, kind == Kind::zir ? 1.0f : 0.0f },
                         { AnalogCompressor::timeConstantsIndex, 0 },
                         { AnalogCompressor::detectorIndex, 0 },
                         { AnalogCompressor::detectorFilterIndex, 0 } });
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
