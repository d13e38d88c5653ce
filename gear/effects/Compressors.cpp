/*
 * Implements the compressor gear as a single AnalogCompressor pair. The kind picks the route
 * table, the settings sent once in the constructor and the extra gain stages. The plevin routes
 * "sensitivity" to threshold and also to make-up gain, with "output" as a linear gain; the hoxley
 * routes four knobs and runs no extra gain; vad and zir route six knobs, take "level" in decibels
 * as output gain and differ only in smoothing mode.
 */
#include "gear/effects/Compressors.h"

using ModellingDSP::KorvaneDSP::AnalogCompressor;

namespace
{
using Kind = CompressorGear::Kind;

std::vector<PairRoute<AnalogCompressor>> routesOf (Kind kind)
{
    switch (kind)
    {
        // Threshold is sensitivity times -2.775 with no offset: 5 gives -13.875 and 10 gives
        // -27.75. Each route names pairs 0 to 0, the only pair this gear builds.
        case Kind::plevin: return { { "sensitivity", 0, 0, AnalogCompressor::Setting::threshold, -2.775f } };
        case Kind::hoxley:
            return { { "level", 0, 0, AnalogCompressor::Setting::threshold },
                     { "ratio", 0, 0, AnalogCompressor::Setting::ratio },
                     { "attack", 0, 0, AnalogCompressor::Setting::attack },
                     { "release", 0, 0, AnalogCompressor::Setting::release } };
        case Kind::vad:
        case Kind::zir:
            return { { "threshold", 0, 0, AnalogCompressor::Setting::threshold },
                     { "ratio", 0, 0, AnalogCompressor::Setting::ratio },
                     { "attack", 0, 0, AnalogCompressor::Setting::attack },
                     { "release", 0, 0, AnalogCompressor::Setting::release },
                     { "hold", 0, 0, AnalogCompressor::Setting::hold },
                     { "knee", 0, 0, AnalogCompressor::Setting::kneeWidth } };
    }
    // Reached only by a kind outside the enum, which then gets no routes.
    return {};
}
} // namespace

CompressorGear::CompressorGear (const EffectModel& model, Kind k) : BlockPairGear (model, 1, routesOf (k)), kind (k)
{
    // Fixed settings: the pedals send the time-constant kind ahead of attack and release.
    switch (kind)
    {
        case Kind::plevin:
            sendToAll ({ { AnalogCompressor::Setting::threshold, 0 },
                         { AnalogCompressor::Setting::ratio, 100 },
                         { AnalogCompressor::Setting::hold, 0 },
                         { AnalogCompressor::Setting::kneeWidth, 3.11f },
                         { AnalogCompressor::Setting::smoothingMode, 0 },
                         { AnalogCompressor::Setting::timeConstants, 1 },
                         { AnalogCompressor::Setting::detector, 0 },
                         { AnalogCompressor::Setting::attack, 0.9f },
                         { AnalogCompressor::Setting::release, 23.61f },
                         { AnalogCompressor::Setting::detectorFilter, 24 } });
            break;
        case Kind::hoxley:
            sendToAll ({ { AnalogCompressor::Setting::threshold, 0 },
                         { AnalogCompressor::Setting::ratio, 4 },
                         { AnalogCompressor::Setting::hold, 0 },
                         { AnalogCompressor::Setting::kneeWidth, 2.11f },
                         { AnalogCompressor::Setting::smoothingMode, 1 },
                         { AnalogCompressor::Setting::timeConstants, 1 },
                         { AnalogCompressor::Setting::detector, 0 },
                         { AnalogCompressor::Setting::attack, 2 },
                         { AnalogCompressor::Setting::release, 20 },
                         { AnalogCompressor::Setting::detectorFilter, 80 } });
            break;
        case Kind::vad:
        case Kind::zir:
            sendToAll ({ { AnalogCompressor::Setting::threshold, 0 },
                         { AnalogCompressor::Setting::ratio, 1 },
                         { AnalogCompressor::Setting::attack, 1 },
                         { AnalogCompressor::Setting::release, 100 },
                         { AnalogCompressor::Setting::hold, 0 },
                         { AnalogCompressor::Setting::kneeWidth, 1 },
                         { AnalogCompressor::Setting::smoothingMode, kind == Kind::zir ? 1.0f : 0.0f },
                         { AnalogCompressor::Setting::timeConstants, 0 },
                         { AnalogCompressor::Setting::detector, 0 },
                         { AnalogCompressor::Setting::detectorFilter, 0 } });
            break;
    }

    // Only the plevin gives its knobs defaults: sensitivity 5 and output 10, the latter a unity
    // output gain.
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
    // Anything at or below -100 dB is treated as silence; for example -6 dB gives about 0.501.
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
        // Not a route for vad and zir, so this is the only place their "level" takes effect; the
        // hoxley's "level" goes to threshold through its route instead.
        outputGain.setTarget (decibelsToGain (value));
    }
}

void CompressorGear::processExtra (const juce::dsp::ProcessContextReplacing<float>& context)
{
    // The make-up gain is prepared for every kind but runs only on the plevin, after the
    // compressor pair.
    if (kind == Kind::plevin)
        makeUpGain.process (context);
    if (kind != Kind::hoxley)
        outputGain.process (context);
}

void CompressorGear::prepareExtra (const juce::dsp::ProcessSpec& spec)
{
    const bool rack = kind == Kind::vad || kind == Kind::zir;
    makeUpGain.prepare (spec.sampleRate, 0.02f);
    // The vad and zir glide to a new output level over 0.2 seconds, the others over 0.02.
    outputGain.prepare (spec.sampleRate, rack ? 0.2f : 0.02f);
}
