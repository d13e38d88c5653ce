// rig_presetgen <output folder>
// Writes the factory presets of the shared data folder ("Presets/", one subfolder per kind): full
// processor states built from the gear registry, a rig per preset. Every run writes the same bytes.
#include "core/PluginProcessor.h"
#include "base/GearRegistry.h"
#include <juce_events/juce_events.h>
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <vector>

namespace
{
// A parameter and its knob position (0 to 1 over the parameter's range; switches: 0 off, 1 on).
struct Knob
{
    const char* id;
    float position;
};

// The gear of one slot ("pedal0".."pedal4", "amp", "fx0".."fx4") and its knobs.
struct SlotGear
{
    const char* slot;
    const char* model;
    std::vector<Knob> knobs;
};

struct FactoryPreset
{
    const char* folder;
    const char* name;
    std::vector<SlotGear> gear;
    std::vector<Knob> rig; // the processor's own parameters
    // The rig's level against the others, set in the chain by a rack compressor at ratio 1 (a
    // level stage) after the rack effects. The stages are balanced on the riffs of picked electric
    // guitars in tests/testkit/GuitarSignal.h, from a neck humbucker to a bright bridge single coil,
    // each peaking at -3 dBFS on input 1, and on its darker check riff: each stage, to 0.1 dB, keeps
    // its rig's RMS level nearest the median rig's on every riff, with no output sample over full
    // scale; the medians lie about 2 dB below the DI's RMS level (headroom for clean rigs). The
    // factory preset level test (tests/state) prints each rig's level and peak on each riff; a new
    // rig's stage starts from its level there. A rig whose player is empty has none: the model the
    // user loads sets its level. The input and output volumes stay at their defaults: the header's
    // arrows keep the current ones, so a preset that balanced its level with them would play at
    // another level when stepped to.
    std::optional<float> levelDb {};
};

const std::vector<Knob> noKnobs;

// The rack gear that sets a preset's level, and the player that starts empty (the model the user
// loads into it sets its level).
constexpr const char* levelStageModel = "Compressor";
constexpr const char* emptyPlayerModel = "NAMPlayer";

// Rack effects often used together.
SlotGear room (const char* slot, float blend)
{
    return { slot, "KVVerb", { { "blend", blend }, { "decay", 0.4f } } };
}
SlotGear echo (const char* slot, float mix)
{
    return { slot, "Delay", { { "mix", mix }, { "feedback", 0.3f } } };
}
SlotGear gate (const char* slot)
{
    return { slot, "TheGate", { { "threshold", 0.35f } } };
}

const std::vector<FactoryPreset> presets = {
    // Clean
    { "Clean",
      "Quenlow Clean Room",
      { { "amp", "QuenlowHaldrun", { { "gain", 0.2f }, { "bass", 0.55f }, { "treble", 0.6f }, { "master", 0.5f } } },
        room ("fx0", 0.3f) },
      noKnobs,
      -2.1f },
    { "Clean",
      "Oskerin Glass",
      { { "amp", "Oskerin", { { "chan", 0.0f }, { "gainClean", 0.3f }, { "masterClean", 0.6f } } },
        { "fx0", "Chorus", { { "rate", 0.3f }, { "depth", 0.4f } } },
        room ("fx1", 0.25f) },
      noKnobs,
      -4.0f },
    { "Clean",
      "Tarquess Clean Comp",
      { { "pedal0", "Plevin", {} },
        { "amp", "Tarquess", { { "channel", 0.0f }, { "cleangain", 0.35f }, { "cleanmaster", 0.6f } } },
        echo ("fx0", 0.2f) },
      noKnobs,
      -15.7f },
    { "Clean",
      "Pindlewick Shimmer",
      { { "pedal0", "ChorusMurrin", { { "rate", 0.4f }, { "depth", 0.5f } } },
        { "amp", "Pindlewick", { { "chan", 0.0f }, { "gainClean", 0.3f } } },
        room ("fx0", 0.35f) },
      noKnobs,
      -9.9f },

    // Crunch
    { "Crunch",
      "Seltharn Crunch",
      { { "amp", "Seltharn", { { "gain", 0.55f }, { "master", 0.5f } } } },
      noKnobs,
      -4.0f },
    { "Crunch",
      "Ammerlin Crunch",
      { { "amp", "Ammerlin", { { "channel", 0.5f }, { "_CR_gain", 0.6f } } } },
      noKnobs,
      -3.5f },
    { "Crunch",
      "Quenlow Pushed",
      { { "pedal0", "Ossiter", { { "drive", 0.3f }, { "level", 0.7f } } },
        { "amp", "QuenlowHaldrun", { { "gain", 0.6f } } } },
      noKnobs,
      -5.0f },
    { "Crunch",
      "Kettrix Crunch",
      { { "amp", "Kettrix", { { "ld", 0.0f }, { "cr", 1.0f }, { "_CR_gain", 0.55f } } } },
      noKnobs,
      -4.5f },
    { "Crunch", "Torbek Green", { { "amp", "_Torbek", { { "ch", 0.0f }, { "preGreen", 0.6f } } } }, noKnobs, -4.6f },

    // High gain
    { "High Gain",
      "Carvash Lead",
      { { "pedal0", "TheGate", { { "threshold", 0.35f } } },
        { "amp", "Carvash", { { "channel", 1.0f }, { "gainlead", 0.7f } } },
        echo ("fx0", 0.15f) },
      noKnobs,
      -8.0f },
    { "High Gain",
      "Zentor Rhythm",
      { gate ("pedal0"), { "amp", "Zentor", { { "gain1rhythm", 0.6f } } } },
      noKnobs,
      -2.4f },
    { "High Gain",
      "Vaylith Lead",
      { { "amp", "Vaylith", { { "_LD_gain", 0.7f } } }, echo ("fx0", 0.2f) },
      noKnobs,
      -0.7f },
    { "High Gain", "Dravok Chug", { gate ("pedal0"), { "amp", "Dravok", { { "gain", 0.65f } } } }, noKnobs, -2.8f },
    { "High Gain", "Rudoda Red", { { "amp", "Rudoda", { { "redGain", 0.7f } } } }, noKnobs, -5.7f },
    { "High Gain",
      "Sybrand Lead",
      { { "amp", "Sybrand", { { "_LD_gain", 0.65f } } }, room ("fx0", 0.15f) },
      noKnobs,
      0.3f },
    { "High Gain", "Yolvek Wall", { { "amp", "Yolvek", { { "_LD_gain", 0.6f } } } }, noKnobs, -3.5f },
    { "High Gain",
      "Brindor Metal",
      { { "pedal0", "OssiterX", { { "drive", 0.1f }, { "level", 0.8f } } },
        { "amp", "Brindor", { { "gain", 0.7f } } } },
      noKnobs,
      -4.8f },
    { "High Gain", "Grallow Lead", { { "amp", "Grallow", { { "gain", 0.7f } } } }, noKnobs, -4.8f },
    { "High Gain", "Thrennic Drive", { { "amp", "Thrennic", { { "gain", 0.6f } } } }, noKnobs, -1.1f },

    // Capture players and the capture amps
    { "Captures", "Mirabold Default Capture", { { "amp", "Mirabold", {} }, room ("fx0", 0.15f) }, noKnobs, -9.4f },
    { "Captures",
      "Neural Player Empty",
      { { "pedal0", "Dorrit", {} }, { "amp", "NAMPlayer", {} }, room ("fx0", 0.2f) },
      noKnobs },
    { "Captures", "Wembrin Capture", { { "amp", "Wembrin", {} } }, noKnobs, -2.6f },
    { "Captures", "Cadrow Capture", { { "amp", "Cadrow", {} } }, noKnobs, -3.9f },
    { "Captures", "Imbrel Capture", { { "amp", "Imbrel", {} } }, noKnobs, -4.3f },
    { "Captures", "Prosk Capture", { { "amp", "Prosk", {} } }, noKnobs, -5.7f },
    { "Captures", "Faldric Capture", { { "amp", "Faldric", {} } }, noKnobs, -4.8f },

    // The collection
    { "Collection",
      "Marrowby Clean",
      { { "amp", "Marrowby", { { "gain", 0.3f } } }, room ("fx0", 0.2f) },
      noKnobs,
      2.1f },
    { "Collection",
      "Harrowmel Crunch",
      { { "pedal0", "Fentrim", {} }, { "amp", "Harrowmel", { { "gain", 0.6f } } } },
      noKnobs,
      -4.1f },
    { "Collection",
      "Irrimoth High Gain",
      { { "pedal0", "Ratchel", {} }, { "amp", "Irrimoth", { { "gain", 0.7f } } } },
      noKnobs,
      -3.7f },

    // Pedals and rack effects
    { "Effects",
      "Ambient Wash",
      { { "pedal0", "ChorusMurrin", { { "depth", 0.6f } } },
        { "pedal1", "TremoloVossel", {} },
        { "amp", "QuenlowHaldrun", { { "gain", 0.25f } } },
        echo ("fx0", 0.35f),
        room ("fx1", 0.5f) },
      { { "doubleTracker", 1.0f } },
      -1.9f },
    { "Effects",
      "Funk Wah",
      { { "pedal0", "Hoxley", {} }, { "pedal1", "Wah", {} }, { "amp", "Oskerin", { { "chan", 0.0f } } } },
      noKnobs,
      -3.7f },
    { "Effects",
      "Octave Fuzz",
      { { "pedal0", "Dunmarrow", {} }, { "pedal1", "Gaddle", {} }, { "amp", "Seltharn", { { "gain", 0.4f } } } },
      noKnobs,
      -2.7f },
    { "Effects",
      "Brumhal Stack",
      { { "pedal0", "BRUMHALBoost", {} },
        { "pedal1", "BRUMHALOverdrive", {} },
        { "amp", "Kettrix", { { "ld", 0.0f }, { "cr", 1.0f } } },
        { "fx0", "Z-IV", {} },
        { "fx1", "Compressor", {} } },
      noKnobs,
      -6.3f },
    { "Effects",
      "Delay Lead",
      { { "pedal0", "Spindrel", {} },
        { "amp", "Carvash", { { "channel", 1.0f } } },
        { "fx0", "Evrand", {} },
        { "fx1", "CompressorRed", {} },
        room ("fx2", 0.2f) },
      noKnobs,
      -8.3f },

    // Scenes: one rig in three settings, for switching by MIDI program changes (the Ammerlin's
    // channel positions: 0 lead, 0.5 crunch, 1 clean); each has the level stage, so that a
    // change of scene swaps no rack gear
    { "Scenes",
      "Scene 1 Clean",
      { { "pedal0", "Ossiter", { { "power", 0.0f } } },
        { "amp", "Ammerlin", { { "channel", 1.0f }, { "_CL_master", 0.48f } } },
        echo ("fx0", 0.1f),
        room ("fx1", 0.25f) },
      noKnobs,
      -3.8f },
    { "Scenes",
      "Scene 2 Rhythm",
      { { "pedal0", "Ossiter", { { "power", 0.0f } } },
        { "amp", "Ammerlin", { { "channel", 0.5f } } },
        echo ("fx0", 0.1f),
        room ("fx1", 0.15f) },
      noKnobs,
      -3.5f },
    { "Scenes",
      "Scene 3 Lead",
      { { "pedal0", "Ossiter", { { "power", 1.0f }, { "drive", 0.2f } } },
        { "amp", "Ammerlin", { { "channel", 0.0f } } },
        echo ("fx0", 0.25f),
        room ("fx1", 0.2f) },
      noKnobs,
      -4.6f },
};

bool setKnobs (juce::AudioProcessorValueTreeState& state, const std::vector<Knob>& knobs, const juce::String& where)
{
    for (const auto& knob : knobs)
    {
        auto* parameter = state.getParameter (knob.id);
        if (parameter == nullptr)
        {
            std::cerr << "rig_presetgen: no parameter \"" << knob.id << "\" in " << where << "\n";
            return false;
        }
        parameter->setValueNotifyingHost (knob.position);
    }
    return true;
}

// Every preset starts from the state of a fresh processor: empty pedal and rack slots, default
// parameters.
// The registry row of a slot's model, which must fit the slot's row; else null with a message.
const GearModel* modelFor (const SlotGear& g)
{
    const auto* model = GearRegistry::resolve (g.model);
    if (model == nullptr || ! GearRegistry::fitsSlot (g.model, g.slot))
    {
        std::cerr << "rig_presetgen: \"" << g.model << "\" is no registry model for " << g.slot << "\n";
        return nullptr;
    }
    return model;
}

// The rack compressor at its defaults (ratio 1) with its output level: in the first rack slot
// after the last one in use, or that slot itself when it holds the rack compressor already.
bool addLevelStage (Vessimov2AudioProcessor& processor, float db)
{
    auto isEmpty = [] (Vessimov2::Vessimo& slot)
    {
        auto* gear = slot.getNewestGear();
        return gear == nullptr || gear->getName() == "None";
    };
    int free = processor.postSlots.size();
    while (free > 0 && isEmpty (*processor.postSlots[free - 1]))
        --free;
    const auto* levelStage = GearRegistry::resolve (levelStageModel);
    auto* last = free > 0 ? processor.postSlots[free - 1]->getNewestGear() : nullptr;
    const bool reuse = last != nullptr && levelStage != nullptr && last->getName() == levelStage->displayName;
    if (! reuse && free >= processor.postSlots.size())
        return false;
    auto& slot = *processor.postSlots[reuse ? free - 1 : free];
    if (! reuse)
        slot.setGear (levelStageModel, nullptr, false);
    auto* gear = slot.getNewestGear();
    auto* level = gear != nullptr && gear->getParameterManager() != nullptr
                      ? gear->getParameterManager()->valueTreeState.getParameter ("level")
                      : nullptr;
    if (level == nullptr)
        return false;
    level->setValueNotifyingHost (level->convertTo0to1 (db));
    return true;
}

bool writePreset (Vessimov2AudioProcessor& processor, const juce::MemoryBlock& fresh, const FactoryPreset& preset,
                  const juce::File& root)
{
    if (! processor.presetManager.readState (fresh.getData(), (int) fresh.getSize(), {}, {}))
        return false;

    for (const auto& g : preset.gear)
    {
        auto* slot = processor.getSlot (g.slot);
        if (slot == nullptr)
        {
            std::cerr << "rig_presetgen: no slot " << g.slot << "\n";
            return false;
        }
        if (modelFor (g) == nullptr)
            return false;
        slot->setGear (g.model, nullptr, false);
        auto* gear = slot->getNewestGear();
        auto* manager = gear != nullptr ? gear->getParameterManager() : nullptr;
        if (manager == nullptr || gear->getName().isEmpty())
        {
            std::cerr << "rig_presetgen: no gear \"" << g.model << "\"\n";
            return false;
        }
        if (! setKnobs (manager->valueTreeState, g.knobs, g.model))
            return false;
    }
    if (! setKnobs (processor.parameters.valueTreeState, preset.rig, "the rig"))
        return false;
    if (preset.levelDb.has_value()
        && std::any_of (preset.gear.begin(), preset.gear.end(),
                        [] (const SlotGear& g) { return juce::String (g.model) == emptyPlayerModel; }))
    {
        std::cerr << "rig_presetgen: " << preset.name << " has an empty player: the model loaded sets its level\n";
        return false;
    }
    if (preset.levelDb.has_value() && ! addLevelStage (processor, *preset.levelDb))
    {
        std::cerr << "rig_presetgen: no free rack slot for the level of " << preset.name << "\n";
        return false;
    }

    const auto file = root.getChildFile (preset.folder).getChildFile (juce::String (preset.name) + ".kvpreset");
    file.getParentDirectory().createDirectory();
    return processor.presetManager.savePresetFile (file);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: rig_presetgen <output folder>\n";
        return 2;
    }
    const juce::File root (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));

    // The processor reads and writes its settings and lists in the data folders: a scratch home
    // keeps the user's own folders out of the build.
    const auto scratch =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("rig_presetgen", {}, false);
    if (! scratch.createDirectory())
    {
        std::cerr << "rig_presetgen: cannot make " << scratch.getFullPathName() << "\n";
        return 1;
    }
    setenv ("XDG_CONFIG_HOME", scratch.getChildFile ("config").getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DATA_HOME", scratch.getChildFile ("data").getFullPathName().toRawUTF8(), 1);

    bool ok = true;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        root.deleteRecursively();
        if (! root.createDirectory())
        {
            std::cerr << "rig_presetgen: cannot make " << root.getFullPathName() << "\n";
            ok = false;
        }
        Vessimov2AudioProcessor processor;
        juce::MemoryBlock fresh;
        processor.presetManager.writeState (fresh, {});
        for (const auto& preset : presets)
        {
            if (ok && ! writePreset (processor, fresh, preset, root))
            {
                std::cerr << "rig_presetgen: cannot write " << preset.name << "\n";
                ok = false;
            }
        }
        processor.pool.removeAllJobs (true, 30000);
    }
    scratch.deleteRecursively();
    return ok ? 0 : 1;
}
