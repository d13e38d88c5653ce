#pragma once
#include "core/Vessimo.h"
#include "base/ParameterManager.h"
#include <atomic>
#include <memory>

class Vessimov2AudioProcessor;

// Processor parameters that a state load leaves at their current values.
struct StateKeepOptions
{
    bool keepInputOutputGate = false; // "inVolume", "outVolume", "gate"
    bool keepRouting = false;         // "routing"
    bool keepDoubleTracker = false;   // "doubleTracker"

    bool any() const { return keepInputOutputGate || keepRouting || keepDoubleTracker; }
};

// What a slot's menu calls: 0 saves a module preset, 1 loads one, 2 resets the gear.
class PresetManagerHelper
{
public:
    virtual ~PresetManagerHelper() = default;
    virtual void doAction (juce::Component* slotComponent, int action) = 0;
};

// Reading and writing the system's preset and text files.
namespace PresetFiles
{
// Largest preset file read (full presets carry impulse responses).
constexpr juce::int64 maxPresetBytes = 64 * 1024 * 1024;
// Largest MIDI map or scene list read.
constexpr juce::int64 maxListBytes = 1024 * 1024;

// Reads a whole file that exists and holds at most maxBytes; false otherwise.
bool readFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& data);
// Reads a whole preset file: empty when read, else why not in FileFaults' words (an empty file
// is one of them).
juce::String readPresetFile (const juce::File& file, juce::MemoryBlock& data);
// Text files are read as UTF-8 (a byte-order mark skipped; malformed bytes become U+FFFD, as
// SafeText::textFromUtf8 does), or as UTF-16 when they start with its byte-order mark.
bool readTextFile (const juce::File& file, juce::int64 maxBytes, juce::String& text);
juce::String textFromBytes (const juce::MemoryBlock& data);

// Writes text as 8-bit text without byte-order mark, every line ended by "\r\n". The file is
// replaced only when the whole text was written; on failure the previous file stays and the
// result says why.
juce::Result writeTextFile (const juce::File& file, const juce::String& text);

// Parses XML text; null for text that is not XML, declares a document type (entity
// expansion) or nests deeper than any state does (the parser recurses per level).
std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text);
juce::ValueTree treeFromXml (const juce::String& text);
} // namespace PresetFiles

// Saves and loads the processor state, full presets and module presets; keeps the preset name.
class PresetManager : public PresetManagerHelper
{
public:
    PresetManager (KorvaneBase::ParameterManager& parameters, Vessimov2::Vessimo& ampSlot,
                   juce::OwnedArray<Vessimov2::Vessimo>& preSlots, juce::OwnedArray<Vessimov2::Vessimo>& postSlots,
                   juce::OwnedArray<Vessimov2::Vessimo>& cabSlots);
    ~PresetManager() override;

    static constexpr const char* stateType = "Vessimov2";
    static constexpr const char* stateVersion = "1.2.0";
    static constexpr const char* defaultPresetName = "PRESETS";

    // Message thread. Fills the block with the processor state; a non-empty name becomes the
    // preset name first.
    void writeState (juce::MemoryBlock& destination, const juce::String& name);

    // Message thread. Applies a stored state (tree stream, or the older XML form). Returns
    // false, changing nothing, for data that is neither or a tree of another type.
    bool readState (const void* data, int size, const juce::String& name, StateKeepOptions keepOptions);
    bool loadStateTree (juce::ValueTree state);

    // The older XML state ("Doravo2"); converted by the legacy importer.
    bool importLegacyState (juce::ValueTree legacy, const juce::String& name);

    // Full preset files (".kvpreset"): the state bytes, written whole or not at all. The file's
    // name becomes the preset name only when the save worked.
    juce::Result savePresetFile (const juce::File& file);
    // Refused, the state unchanged and the reason given: a file that cannot be read, a gear
    // preset, or a file that is no preset.
    juce::Result loadPresetFile (const juce::File& file, StateKeepOptions keepOptions);

    void doAction (juce::Component* slotComponent, int action) override;

    // The slot menu's file work, without the choosers.
    static juce::File getModulePresetFolder (GearProcessor& gear);
    static juce::Result saveModulePreset (Vessimov2::Vessimo& slot, const juce::File& file);
    // Loads a gear preset into the slot the state names slotName ("pedal0", "amp", "fx1", "cab0").
    // Refused, the slot unchanged and the reason given: a file that cannot be read, is no gear
    // preset, holds a whole-rig preset, or holds gear that does not go in a slot of that kind.
    static juce::Result loadModulePreset (Vessimov2::Vessimo& slot, const juce::File& file,
                                          const juce::String& slotName);
    // How a message names the slot: "pedal slot 1", "the amp slot", "rack slot 2", "cab slot 1".
    static juce::String shownSlotName (const juce::String& slotName);
    static bool resetGear (Vessimov2::Vessimo& slot);

    // Message thread; called after a full preset file was written.
    std::function<void()> onPresetSaved;
    juce::String presetName { defaultPresetName };
    // The full preset file presetName was last loaded from or saved to; none while the name came
    // another way (a state without a file, a name set since).
    juce::File getPresetFile() const { return presetName == presetFileName ? presetFile : juce::File(); }
    KorvaneBase::ParameterManager& parameters;
    Vessimov2::Vessimo& ampSlot;
    juce::OwnedArray<Vessimov2::Vessimo>& preSlots;
    juce::OwnedArray<Vessimov2::Vessimo>& postSlots;
    juce::OwnedArray<Vessimov2::Vessimo>& cabSlots;
    StateKeepOptions keep;
    // The roots of the preset browser's "Factory Presets" and "User Presets", whose files the
    // header's arrows step through.
    juce::String factoryPresetFolder, userPresetFolder;
    // Kept here for the editor so that they outlive it: the shown view and the preset
    // browser's last folder.
    int currentView = 1;
    juce::String browserFolder;

private:
    void applyKeepOptions (juce::ValueTree& state) const;
    void rememberPresetFile (const juce::File& file);
    // The state's name of one of the rig's slots; empty for another component.
    juce::String slotNameOf (const Vessimov2::Vessimo& slot) const;

    juce::File presetFile;
    juce::String presetFileName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};

// Lists the full presets below the folders, in folder order; stops (returning false) as soon
// as `running` is false. Folders named like presets, anything but regular files, hidden files and
// hidden folders are skipped; each real folder is read once (FolderWalk).
bool scanPresetFolders (const juce::Array<juce::File>& folders, const std::atomic<bool>& running,
                        juce::Array<juce::File>& files, juce::StringArray& names);

// The processor's start-up scan: user presets, then factory presets; fills the processor's
// lists and raises presetListReady when both folders were read.
void scanPresetFolders (Vessimov2AudioProcessor& processor);

// Message thread: reads the preset lists again (a preset was saved). While the start-up scan
// runs it only asks that scan to read the folders once more before it hands its lists over.
void rescanPresetFolders (Vessimov2AudioProcessor& processor);
