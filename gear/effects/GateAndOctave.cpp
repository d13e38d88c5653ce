#include "gear/effects/GateAndOctave.h"

using ModellingDSP::KorvaneDSP::DunmarrowSingle;
using ModellingDSP::KorvaneDSP::SampleGate;

TheGateProcessor::TheGateProcessor (const EffectModel& model)
    : BlockPairGear (model, 1,
                     { { "threshold", 0, 0, SampleGate::thresholdIndex },
                       { "attack", 0, 0, SampleGate::attackIndex },
                       { "release", 0, 0, SampleGate::releaseIndex },
                       { "hold", 0, 0, SampleGate::holdIndex } })
{
    attachParameters ({ { "threshold", -100.0f }, { "attack", 0.1f }, { "release", 100.0f }, { "hold", 0.0f } });
}

TheGateProcessor::~TheGateProcessor()
{
    detachParameters();
}

DunmarrowProcessor::DunmarrowProcessor (const EffectModel& model)
    : BlockPairGear (model, 1,
                     { { "drive", 0, 0, DunmarrowSingle::driveIndex },
                       { "clean", 0, 0, DunmarrowSingle::dryLevelIndex },
                       { "octup", 0, 0, DunmarrowSingle::upLevelIndex },
                       { "octdown", 0, 0, DunmarrowSingle::downLevelIndex } })
{
    sendToAll ({ { DunmarrowSingle::driveIndex, 5.0f },
                 { DunmarrowSingle::upLevelIndex, 5.0f },
                 { DunmarrowSingle::downLevelIndex, 5.0f },
                 { DunmarrowSingle::dryLevelIndex, 5.0f } });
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
    outputGain.prepare (spec.sampleRate, 0.02f);
}
