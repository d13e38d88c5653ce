/*
 * Builds the capture-based amps from a fixed table of models. The factory matches a registry row's
 * model id against the table, finds that model's embedded capture by filename and constructs the
 * processor with the capture, its trim and its five-value tone band. The processor listens to
 * every knob parameter. parameterChanged writes each change into the player or into atomics that
 * process reads at the start of each block. Both prepare calls must run before process: the
 * player, then the trim and then the tone band.
 */
#include "players/DoravoExtra.h"
#include "base/BuiltInLayouts.h"
#include "toolkit/EmbeddedResources.h"

#include <cmath>
#include <cstring>

namespace
{
// Knob document of every capture-based amp (the automation slots are appended by the manager).
const char* const parameterDocument = R"(<Parameters>
  <parameter id="power" label="Pawerewrameter 2" type="int" min="0" max="1" default="1"/>
  <parameter id="gain" label="Pawerewrameter 2" type="float" min="0" max="10" default="5"/>
  <parameter id="presence" label="Pawerewrameter 2" type="float" min="0" max="10" default="5"/>
  <parameter id="depth" label="Pawerewrameter 2" type="float" min="0" max="10" default="5"/>
  <parameter id="master" label="Pawerewrameter 2" type="float" min="0" max="10" default="5"/>
  <parameter id="bass" label="Pawerewrameter 2" type="float" min="0" max="10" default="5"/>
  <parameter id="mid" label="Pawerewrameter 2" type="float" min="0" max="10" default="5"/>
  <parameter id="treble" label="Pawerewrameter 2" type="float" min="0" max="10" default="5"/>
  <parameter id="tone" label="Pawerewrameter 2" type="float" min="0" max="10" default="5"/>
</Parameters>)";

// One table row per amp model. The band holds one group of (type, Hz, Q, dB, on) values.
struct Model
{
    const char* id;
    const char* capture;
    float trimDb;
    float band[5];
};

// Compared in this order.
const Model models[] = {
    { "Wembrin", "Wembrin.dv2", -2.0f, { 6.0f, 600.0f, 0.7f, 0.0f, 0.0f } },
    { "Cadrow", "Cadrow.dv2", -5.0f, { 6.0f, 97.896f, 0.4187312f, -9.164002f, 1.0f } },
    { "Imbrel", "Imbrel.dv2", -7.0f, { 6.0f, 100.464f, 0.4460402f, -7.077703f, 1.0f } },
    { "Prosk", "Prosk.dv2", -10.0f, { 6.0f, 52.06f, 0.42f, -9.2f, 1.0f } },
    { "Faldric", "Faldric.dv2", -12.0f, { 1.0f, 110.163f, 0.4460402f, -7.047303f, 1.0f } },
};

float gainOfDb (float db) noexcept
{
    // Values at or below -100 dB give exactly 0, where the formula would give 1e-5. For example,
    // -2 dB gives about 0.794 and -5 dB about 0.562.
    return db <= -100.0f ? 0.0f : std::pow (10.0f, db / 20.0f);
}
} // namespace

DoravoExtraProcessor::DoravoExtraProcessor (const juce::String& name, const juce::String& layout,
                                            const void* captureData, size_t captureSize, float trimDb,
                                            juce::Array<float> band)
    : parameterXml (parameterDocument),
      modelName (name),
      parameters (*this, name, parameterXml),
      toneBand (std::move (band))
{
    // A null captureData yields an empty block whatever captureSize says.
    const juce::MemoryBlock image (captureData, captureData != nullptr ? captureSize : 0);
    ProfilingPlayer::DescriptionHolder description;
    juce::Image picture;
    // A refused image leaves the player unloaded: the gear then plays trim and tone band only.
    ProfilingPlayer::readSnapshotFromMemory (image, description, picture, player, {}, false);

    // Every knob id is registered here. The destructor removes the same set, so no callback
    // reaches a destroyed object.
    for (const auto& id : parameters.parameterIds)
        parameters.valueTreeState.addParameterListener (id, this);
    // The trim is fixed at construction and is never changed by a parameter.
    trimGain = gainOfDb (trimDb);
    layoutText = layout;
}

DoravoExtraProcessor::~DoravoExtraProcessor()
{
    for (const auto& id : parameters.parameterIds)
        parameters.valueTreeState.removeParameterListener (id, this);
}

float DoravoExtraProcessor::bandGain (float p, float maxDb) noexcept
{
    // With p in 0..1, values below the middle scale linearly: 0.25 gives 0.5. Both branches give
    // 1.0 at p = 0.5, so the law is continuous there.
    if (p < 0.5f)
        return 2.0f * p;
    // For example, p = 0.75 with maxDb 12 gives 6 dB, about 1.995.
    return gainOfDb (2.0f * (p - 0.5f) * maxDb);
}

void DoravoExtraProcessor::prepare (const juce::dsp::ProcessSpec& spec)
{
    toneBand.prepare (spec);
    player.prepare (spec);
}

void DoravoExtraProcessor::process (juce::dsp::ProcessContextReplacing<float>& context)
{
    // While powered off the block is left untouched, so the signal passes through dry.
    if (! on.load())
        return;

    auto& stages = player.getGainStages().stages;
    // Both values are loaded once, so every stage gets the same values for the whole block.
    const float presence = presenceGain.load(), depth = depthGain.load();
    for (auto& stage : stages)
    {
        // A negative value is still the initial -1, meaning the knob has not moved since
        // construction.
        if (presence >= 0.0f)
            stage.highSplitGain = presence;
        if (depth >= 0.0f)
            stage.lowSplitGain = depth;
    }

    player.process (context);
    // The trim comes after the capture and before the tone band.
    context.getOutputBlock().multiplyBy (trimGain);
    toneBand.process (context);
}

void DoravoExtraProcessor::parameterChanged (const juce::String& id, float value)
{
    // Knobs run 0..10, so p runs 0..1; for example, 7.5 becomes 0.75.
    const float p = value / 10.0f;
    const auto& owner = player.getSettings().ownerValues;
    // Power is an int parameter, so only exactly 1 turns the gear on.
    if (id == "power")
        on.store (value == 1.0f);
    else if (id == "gain")
        player.setGain (p);
    else if (id == "master")
        player.setMaster (p);
    else if (id == "bass" || id == "mid" || id == "treble")
    {
        // The matching tone position is chosen by id and stored atomically.
        auto& g = player.getGainStages();
        (id == "bass" ? g.bassPosition : id == "mid" ? g.midPosition : g.treblePosition).store (p);
    }
    else if (id == "presence")
        presenceGain.store (bandGain (p, owner[ProfilingPlayer::CaptureFormat::presMax]));
    else if (id == "depth")
        depthGain.store (bandGain (p, owner[ProfilingPlayer::CaptureFormat::depthMax]));
}

std::unique_ptr<GearProcessor> createDoravoExtraGear (const GearModel& model)
{
    // The table is scanned in order and the first id match wins.
    for (const auto& m : models)
        if (std::strcmp (model.modelId, m.id) == 0)
        {
            // entry.first is the capture's data and entry.second its size. A null pointer gives
            // size 0, and a negative size is clamped to 0.
            const auto entry = EmbeddedResources::findByFilename (m.capture);
            return std::make_unique<DoravoExtraProcessor> (model.modelId, BuiltInLayouts::find (model.layout),
                                                           entry.first,
                                                           entry.first != nullptr
                                                               ? (size_t) juce::jmax (0, entry.second)
                                                               : 0,
                                                           m.trimDb, juce::Array<float> (m.band, 5));
        }
    // A model id not in the table yields null.
    return nullptr;
}
