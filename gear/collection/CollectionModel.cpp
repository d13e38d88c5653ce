#include "gear/collection/CollectionModel.h"
#include "resources/tables/CharacterTables.h"

namespace Collection
{
juce::Array<Setting> parseSettings (const juce::String& text)
{
    juce::Array<Setting> settings;
    for (auto& pair : juce::StringArray::fromTokens (text, ";", {}))
    {
        auto tokens = juce::StringArray::fromTokens (pair.trim(), " ", {});
        tokens.removeEmptyStrings();
        jassert (tokens.size() == 2);
        if (tokens.size() == 2)
            settings.add ({ tokens[0].getIntValue(), tokens[1].getFloatValue() });
    }
    return settings;
}

namespace
{
template <typename Target>
void send (Target& target, const char* text)
{
    for (const auto& s : parseSettings (text))
        target.setParameter (s.index, s.value);
}

const float* tableOf (const ModelRow& row)
{
    // Models without a table build the engine with a neutral one that they never run.
    return CharacterTables::get (*row.table != 0 ? row.table : "CollectionPellsworth");
}

juce::NormalisableRange<float> makeRange (const KnobRange& r, const juce::NormalisableRange<float>& fallback)
{
    if (! r.set)
        return fallback;
    juce::NormalisableRange<float> range (r.start, r.end, fallback.interval, r.skew);
    return range;
}
} // namespace

CollectionModel::CollectionModel (const ModelRow& modelRow)
    : GenericAmpChannel (tableOf (modelRow), modelRow.firstLength, modelRow.tubeStages),
      row (modelRow)
{
    masterThreshold = row.masterBoostStart;
    masterBoostDb = row.masterBoostDb;
    toneStackMasterFactor = row.masterToneLink;
    gainStageOn = 0;
    toneStackOn = row.toneStackEnabled;
    powerAmpOn = row.powerAmpEnabled;
    inputGain = row.inputGain;
    postToneGain = row.interStageGain;
    outputGain = row.outputGain;

    for (const auto& s : parseSettings (row.tubeEveryStage))
        setTubeParameter (s.index, s.value);
    // "stage n: index value; ..." (after the every-stage values)
    for (auto& group : juce::StringArray::fromTokens (row.tubeSingleStages, "|", {}))
    {
        const auto stage =
            group.upToFirstOccurrenceOf (":", false, false).fromFirstOccurrenceOf ("stage", false, false).trim();
        if (stage.isEmpty())
            continue;
        for (const auto& s : parseSettings (group.fromFirstOccurrenceOf (":", false, false)))
            if (stage.getIntValue() < tubes.numStages)
                setTubeStageParameter (stage.getIntValue(), s.index, s.value);
    }
    send (toneStacks, row.toneStack);
    send (powerAmps, row.powerAmp);
    send (inputCaps, row.inputCap);

    gainRange = makeRange (row.ranges[Collection::gainRange], gainRange);
    gainStageRange = makeRange (row.ranges[Collection::gain2Range], gainStageRange);
    masterRange = makeRange (row.ranges[Collection::masterRange], masterRange);
    presenceRange = makeRange (row.ranges[Collection::presenceRange], presenceRange);
    depthRange = makeRange (row.ranges[Collection::depthRange], depthRange);
    bassRange = makeRange (row.ranges[Collection::bassRange], bassRange);
    midRange = makeRange (row.ranges[Collection::midRange], midRange);
    trebleRange = makeRange (row.ranges[Collection::trebleRange], trebleRange);

    applyInitialKnobs();
}

void CollectionModel::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    processChain (context, runsConvolution(), runsTubes());
}

void CollectionModel::parameterChanged (const juce::String& parameterId, float value)
{
    // The bent master: above mid travel the knob rises by masterBend per 5.
    if (row.masterBend > 0.0f && value > 5.0f && parameterId == "master")
        value = ((value - 5.0f) * row.masterBend) / 5.0f + 5.0f;
    GenericAmpChannel::parameterChanged (parameterId, value);
}

void CollectionModel::prepare (const juce::dsp::ProcessSpec& spec)
{
    prepareChain (spec, runsConvolution(), runsTubes());
}

void CollectionModel::setOversampling (int factorIndex)
{
    if (runsTubes())
        tubes.setFactor (factorIndex);
}
} // namespace Collection
