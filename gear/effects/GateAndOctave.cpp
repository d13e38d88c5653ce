/*
 * Builds the gate and the octave fuzz as one-pair block gears whose knobs route straight to the
 * blocks' settings. The octave fuzz also has an "output" knob that no route covers. Its gain is
 * set in handleExtra, applied after the pair in processExtra, and given a ramp in prepareExtra.
 */
#include "gear/effects/GateAndOctave.h"

using ModellingDSP::KorvaneDSP::DunmarrowSingle;
using ModellingDSP::KorvaneDSP::SampleGate;

TheGateProcessor::TheGateProcessor (const EffectModel& model)
    : BlockPairGear (model, 1,
                     { { "threshold", 0, 0, SampleGate::Setting::threshold },
                       { "attack", 0, 0, SampleGate::Setting::attack },
                       { "release", 0, 0, SampleGate::Setting::release },
                       { "hold", 0, 0, SampleGate::Setting::hold } })
{
    // The initial calls put each gate setting at its default through the routes.
    attachParameters ({ { "threshold", -100.0f }, { "attack", 0.1f }, { "release", 100.0f }, { "hold", 0.0f } });
}

TheGateProcessor::~TheGateProcessor()
{
    detachParameters();
}

DunmarrowProcessor::DunmarrowProcessor (const EffectModel& model)
    : BlockPairGear (model, 1,
                     { { "drive", 0, 0, DunmarrowSingle::Setting::drive },
                       { "clean", 0, 0, DunmarrowSingle::Setting::dryLevel },
                       { "octup", 0, 0, DunmarrowSingle::Setting::upLevel },
                       { "octdown", 0, 0, DunmarrowSingle::Setting::downLevel } })
{
    // Every block starts with all four octave settings at 5, and attach then makes no calls.
    sendToAll ({ { DunmarrowSingle::Setting::drive, 5.0f },
                 { DunmarrowSingle::Setting::upLevel, 5.0f },
                 { DunmarrowSingle::Setting::downLevel, 5.0f },
                 { DunmarrowSingle::Setting::dryLevel, 5.0f } });
    attachParameters ({});
}

DunmarrowProcessor::~DunmarrowProcessor()
{
    detachParameters();
}

void DunmarrowProcessor::handleExtra (const juce::String& parameterId, float value)
{
    if (parameterId == "output")
        outputGain.setTarget (value / 10.0f);
}

void DunmarrowProcessor::processExtra (const juce::dsp::ProcessContextReplacing<float>& context)
{
    outputGain.process (context);
}

void DunmarrowProcessor::prepareExtra (const juce::dsp::ProcessSpec& spec)
{
    // A 20 ms ramp smooths changes to the output level.
    outputGain.prepare (spec.sampleRate, 0.02f);
}
