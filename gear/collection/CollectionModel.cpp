/*
 * Builds one collection model's channel from its table row. The constructor picks a character
 * table, copies the row's gains and switches into the generic engine, writes the tube, tone-stack,
 * power-amp and input-cap lists, and swaps in any knob ranges the row sets before setting the
 * initial knobs. process, prepare and setOversampling pass the row's form on, so reduced forms
 * skip convolution or tube work. parameterChanged bends the master knob before the engine sees it.
 */
#include "gear/collection/CollectionModel.h"
#include "resources/tables/CharacterTables.h"

namespace Collection
{
namespace
{
// Writes a block list's settings in list order, so a later entry for the same setting would win;
// an empty list changes nothing.
template <typename Target, typename Block>
void send (Target& target, const BlockSettings<Block>& settings)
{
    for (const auto& s : settings)
        target.setParameter (s.setting, s.value);
}

// Runs from the constructor's initialiser list, before the row member exists, so it reads the row
// passed in.
const float* tableOf (const ModelRow& row)
{
    // Models without a table build the engine with a neutral one that they never run.
    const auto name = tableName (row);
    return CharacterTables::get (name.isNotEmpty() ? name.toRawUTF8() : "CollectionPellsworth");
}

// An unset range returns the engine's own range unchanged; a set one takes start, end and skew
// from the row but keeps that engine range's interval.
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

    for (const auto& s : row.tubeEveryStage)
        setTubeParameter (s.setting, s.value);
    // A stage's own values after the every-stage ones, which they override.
    for (int i = 0; i < row.numTubeSingleStages; ++i)
    {
        const auto& s = row.tubeSingleStages[i];
        // A stage at or past the engine's stage count is skipped rather than written out of range.
        if (s.stage < tubes.numStages)
            setTubeStageParameter (s.stage, s.setting, s.value);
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
