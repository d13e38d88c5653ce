/*
 * Saves, loads and checks the rig's presets. PresetFiles reads files with size caps, turns bytes
 * into text by their byte-order mark, writes CRLF text through replaceFileSafely and parses XML
 * within byte and depth limits. PresetManager writes the rig as one tree: the parameter state plus
 * each slot's gear state as a text property. It reads that tree back, or converts JUCE's older XML
 * block form first. It saves and loads whole-rig files and single-gear module presets, refusing
 * each kind in the other's place with a message. The scanPresetFolders functions list *.kvpreset
 * files, with presetListLock and presetRescanWanted settling which scan hands its lists to the
 * processor.
 */
#include "core/LegacyImport.h"
#include "core/GearFactory.h"
#include "base/SafeText.h"
#include "core/PresetManager.h"
#include "core/PluginProcessor.h"
#include "base/DataFolders.h"
#include "base/FileFaults.h"
#include "base/MessageWaker.h"
#include "base/FolderWalk.h"
#include "base/NativePaths.h"
#include "base/SafeValueTree.h"
#include "base/GearRegistry.h"
#include "toolkit/FileChoosers.h"
#include <cstring>
#include <limits>
#include <utility>

namespace PresetFiles
{
namespace
{
// Deeper than any state the system writes, far below what the recursive parser survives.
constexpr int maxXmlDepth = 128;

} // namespace

bool readFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& data)
{
    return NativePaths::readRegularFile (file, maxBytes, data);
}

// The empty string means success; a file that reads but holds no bytes is reported as
// FileFaults::empty.
juce::String readPresetFile (const juce::File& file, juce::MemoryBlock& data)
{
    const auto why = FileFaults::readWhole (file, maxPresetBytes, "preset", data);
    return why.isEmpty() && data.isEmpty() ? juce::String (FileFaults::empty) : why;
}

// On failure the text argument is left untouched.
bool readTextFile (const juce::File& file, juce::int64 maxBytes, juce::String& text)
{
    juce::MemoryBlock data;
    if (! readFile (file, maxBytes, data))
        return false;
    text = textFromBytes (data);
    return true;
}

juce::String textFromBytes (const juce::MemoryBlock& data)
{
    const auto* bytes = static_cast<const juce::uint8*> (data.getData());
    const auto size = data.getSize();
    // A first byte of 0xfe or 0xff whose XOR with the second is 1 marks UTF-16 in either byte
    // order; createStringFromData reads the order from that mark.
    if (size >= 2 && (bytes[0] == 0xfe || bytes[0] == 0xff) && (bytes[0] ^ bytes[1]) == 0x01)
        return juce::String::createStringFromData (bytes, (int) size); // UTF-16 with its byte-order mark
    // A UTF-8 byte-order mark is skipped; text without any mark is read as UTF-8 as well.
    if (size >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
        return SafeText::textFromUtf8 (bytes + 3, size - 3);
    return SafeText::textFromUtf8 (bytes, size);
}

juce::Result writeTextFile (const juce::File& file, const juce::String& text)
{
    juce::MemoryOutputStream out;
    // Written as UTF-8 with no byte-order mark, with every line ending as CRLF.
    out.writeText (text, false, false, "\r\n");
    return DataFolders::replaceFileSafely (file, out.getData(), out.getDataSize());
}

// Every preset parse takes these limits: no text over maxPresetBytes and no nesting deeper than
// 128.
std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text)
{
    SafeText::XmlLimits limits;
    limits.maxBytes = (size_t) maxPresetBytes;
    limits.maxDepth = maxXmlDepth;
    return SafeText::parseXml (text, limits);
}

juce::ValueTree treeFromXml (const juce::String& text)
{
    // Unparsable or oversized text gives an invalid tree, which callers test with isValid.
    if (auto xml = parseXml (text))
        return juce::ValueTree::fromXml (*xml);
    return {};
}
} // namespace PresetFiles

namespace
{
// JUCE's XML block form: magic number, text length, UTF-8 text.
std::unique_ptr<juce::XmlElement> xmlFromBinary (const void* data, int size)
{
    constexpr juce::uint32 magic = 0x21324356;
    // The 8-byte header must be followed by text, so 8 bytes or fewer are refused, as is a
    // different magic number.
    if (size <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        return {};
    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    // A zero or negative length is refused, including header values above int's range that the
    // cast turns negative.
    if (length <= 0)
        return {};
    // The length is clamped to the bytes present: 100 bytes with a stated length of 500 read 92
    // bytes of text.
    return PresetFiles::parseXml (
        SafeText::textFromUtf8 (static_cast<const char*> (data) + 8, (size_t) juce::jmin (size - 8, length)));
}

juce::String slotProperty (const char* word, int index)
{
    // Example: ("fx", 2) gives "fx2", the property and slot name of the third post slot.
    return word + juce::String (index);
}

// The slots a model's rows name, as a message says it: "the amp slot", "a pedal slot or a rack slot".
juce::String slotRowsText (unsigned slotRows)
{
    // Example: a model allowed in the pedal and rack rows gives "a pedal slot or a rack slot", in
    // this table's order.
    const std::pair<unsigned, const char*> texts[] = { { SlotRows::pedal, "a pedal slot" },
                                                       { SlotRows::amp, "the amp slot" },
                                                       { SlotRows::rack, "a rack slot" },
                                                       { SlotRows::cab, "a cab slot" } };
    juce::StringArray named;
    for (const auto& [bit, text] : texts)
        if ((slotRows & bit) != 0)
            named.add (text);
    return named.joinIntoString (" or ");
}

// A pre or post slot: an empty text empties the slot, text that is not a gear state leaves it.
void restorePedalOrRack (Vessimov2::Vessimo& slot, const juce::String& text)
{
    // "none" is the gear id that leaves the slot empty.
    if (text.isEmpty())
        slot.setGear ("none", nullptr, false);
    else
        slot.setFromState (text);
}

// A cab slot: a cabinet loader without a cabinet file comes back fresh.
void restoreCab (Vessimov2::Vessimo& slot, const juce::String& text)
{
    // An empty cab entry gets a fresh cabinet loader, not an empty slot.
    if (text.isEmpty())
    {
        slot.setGear ("CabLoader", nullptr, false);
        return;
    }
    auto tree = PresetFiles::treeFromXml (text);
    // Text that is not XML leaves the slot's current gear in place.
    if (! tree.isValid())
        return;
    // Any other gear id is set up from the tree as its state.
    if (tree.hasType ("CabLoader") && tree.getProperty ("cabfile").toString().isEmpty())
        slot.setGear ("CabLoader", nullptr, false);
    else
        slot.setGear (tree.getType().toString(), &tree, false);
}

// A whole rig's state: the tree stream or the older XML block form of a preset file.
bool isWholeRigState (const juce::MemoryBlock& data)
{
    // Data larger than int's range cannot pass the int size that xmlFromBinary takes.
    if (data.getSize() > (size_t) std::numeric_limits<int>::max())
        return false;
    // Data in the XML block form counts only with the legacy tag; anything else must read as a
    // tree stream of stateType.
    if (auto xml = xmlFromBinary (data.getData(), (int) data.getSize()))
        return xml->hasTagName (LegacyImport::legacyStateTag);
    return readValueTreeChecked (data.getData(), data.getSize()).hasType (PresetManager::stateType);
}

// The properties writeState sets itself; they are removed from the parameter state's copy first,
// so only the values written here end up in the state.
const char* const ownedStateProperties[] = { "version", "pedal0", "pedal1", "pedal2", "pedal3",
                                             "pedal4",  "amp",    "fx0",    "fx1",    "fx2",
                                             "fx3",     "fx4",    "cab0",   "cab1",   "presetName" };
} // namespace

// The folders are fixed at construction, and the browser opens at the factory folder; every slot's
// presetHelper points here.
PresetManager::PresetManager (KorvaneBase::ParameterManager& p, Vessimov2::Vessimo& amp,
                              juce::OwnedArray<Vessimov2::Vessimo>& pre, juce::OwnedArray<Vessimov2::Vessimo>& post,
                              juce::OwnedArray<Vessimov2::Vessimo>& cab)
    : parameters (p),
      ampSlot (amp),
      preSlots (pre),
      postSlots (post),
      cabSlots (cab)
{
    factoryPresetFolder = getSharedDataFolder() + "/" + "Presets/";
    userPresetFolder = getUserPresetFolder();
    browserFolder = factoryPresetFolder;

    ampSlot.presetHelper = this;
    for (auto* s : preSlots)
        s->presetHelper = this;
    for (auto* s : postSlots)
        s->presetHelper = this;
    for (auto* s : cabSlots)
        s->presetHelper = this;
}

PresetManager::~PresetManager()
{
    // Only pointers still aimed at this manager are cleared, so a slot handed to another helper
    // keeps it.
    auto detach = [this] (Vessimov2::Vessimo& s)
    {
        if (s.presetHelper == this)
            s.presetHelper = nullptr;
    };
    detach (ampSlot);
    for (auto* s : preSlots)
        detach (*s);
    for (auto* s : postSlots)
        detach (*s);
    for (auto* s : cabSlots)
        detach (*s);
}

void PresetManager::writeState (juce::MemoryBlock& destination, const juce::String& name)
{
    // A copy of the parameter state with the values the parameters hold right now.
    auto state = parameters.valueTreeState.copyState();
    for (auto* key : ownedStateProperties)
        state.removeProperty (key, nullptr);

    state.setProperty ("version", stateVersion, nullptr);
    for (int i = 0; i < preSlots.size(); ++i)
        state.setProperty (slotProperty ("pedal", i), preSlots[i]->getState(), nullptr);
    state.setProperty ("amp", ampSlot.getState(), nullptr);
    for (int i = 0; i < postSlots.size(); ++i)
        state.setProperty (slotProperty ("fx", i), postSlots[i]->getState(), nullptr);
    for (int i = 0; i < cabSlots.size(); ++i)
        state.setProperty (slotProperty ("cab", i), cabSlots[i]->getState(), nullptr);
    // An empty name, or the current one, keeps presetName; a new one replaces it and wakes the
    // message thread.
    if (name.isNotEmpty() && name != presetName)
    {
        presetName = name;
        KorvaneBase::MessageWaker::post(); // the header shows the name
    }
    state.setProperty ("presetName", presetName, nullptr);

    destination.reset();
    juce::MemoryOutputStream out (destination, false);
    state.writeToStream (out);
}

bool PresetManager::readState (const void* data, int size, const juce::String& name, StateKeepOptions keepOptions)
{
    // Stored before the checks, so loadStateTree uses this call's options; they stay in place
    // until the next readState.
    keep = keepOptions;
    if (data == nullptr || size <= 0)
        return false;

    // Data in JUCE's XML block form is imported only when its root has the tag tested here; any
    // other XML block is refused without touching the rig.
    if (auto xml = xmlFromBinary (data, size))
    {
        if (xml->hasTagName ("Doravo2"))
            return importLegacyState (juce::ValueTree::fromXml (*xml), name);
        return false;
    }
    // Anything else must read as a binary tree stream; an unreadable stream gives an invalid tree,
    // which loadStateTree refuses.
    return loadStateTree (readValueTreeChecked (data, (size_t) size));
}

void PresetManager::applyKeepOptions (juce::ValueTree& state) const
{
    // Example: with keepRouting set, a preset holding routing 0 loads with routing 3 while the rig
    // plays routing 3; every other parameter comes from the preset.
    juce::StringArray kept;
    if (keep.keepInputOutputGate)
        kept.addArray ({ "inVolume", "outVolume", "gate" });
    if (keep.keepRouting)
        kept.add ("routing");
    if (keep.keepDoubleTracker)
        kept.add ("doubleTracker");

    for (auto& id : kept)
    {
        auto* parameter = parameters.valueTreeState.getParameter (id);
        if (parameter == nullptr)
            continue;
        // The parameter object holds the newest value; the state tree catches up later.
        const float current = parameter->convertFrom0to1 (parameter->getValue());
        bool found = false;
        // Every matching PARAM child is set, so duplicates of one id all get the kept value.
        for (auto child : state)
        {
            if (child.hasType ("PARAM") && child.getProperty ("id").toString() == id)
            {
                child.setProperty ("value", current, nullptr);
                found = true;
            }
        }
        // Without its entry the parameter would fall back to its default.
        if (! found)
            state.appendChild (juce::ValueTree ("PARAM", { { "id", id }, { "value", current } }), nullptr);
    }
}

bool PresetManager::loadStateTree (juce::ValueTree state)
{
    if (! state.isValid())
        return false;
    // Kept values go into the tree before anything is applied, so replaceState below sets them
    // with the rest.
    if (keep.any())
        applyKeepOptions (state);
    // A tree of another type is refused before any slot changes.
    if (! state.hasType (stateType))
        return false;

    for (int i = 0; i < preSlots.size(); ++i)
        restorePedalOrRack (*preSlots[i], state.getProperty (slotProperty ("pedal", i)).toString());

    const auto ampText = state.getProperty ("amp").toString();
    // An empty amp entry keeps the current amp rather than emptying the slot.
    if (ampText.isNotEmpty())
        ampSlot.setFromState (ampText);

    for (int i = 0; i < postSlots.size(); ++i)
        restorePedalOrRack (*postSlots[i], state.getProperty (slotProperty ("fx", i)).toString());

    for (int i = 0; i < cabSlots.size(); ++i)
        restoreCab (*cabSlots[i], state.getProperty (slotProperty ("cab", i)).toString());

    // The parameters are replaced after every slot has received its own state.
    parameters.valueTreeState.replaceState (state);
    // A state without a name shows defaultPresetName.
    presetName = state.getProperty ("presetName", defaultPresetName).toString();
    // State from the host or a MIDI scene is tied to no file; loadPresetFile names the file after
    // this returns.
    rememberPresetFile ({});
    KorvaneBase::MessageWaker::post(); // the header shows the name
    return true;
}

bool PresetManager::importLegacyState (juce::ValueTree legacy, const juce::String& name)
{
    // The name goes to the converter together with the old tree.
    return loadStateTree (LegacyImport::convertState (legacy, name));
}

juce::Result PresetManager::savePresetFile (const juce::File& file)
{
    const auto previousName = presetName;
    juce::MemoryBlock data;
    // The file's name without its extension becomes the preset name written into the file.
    writeState (data, file.getFileNameWithoutExtension());
    const auto written = DataFolders::replaceFileSafely (file, data.getData(), data.getSize());
    if (written.failed())
    {
        // The header keeps the name of what is still the last saved or loaded preset.
        if (presetName != previousName)
        {
            presetName = previousName;
            KorvaneBase::MessageWaker::post();
        }
        return written;
    }
    rememberPresetFile (file);
    // Called only after a successful write, so the preset list is rescanned only when the file
    // exists.
    if (onPresetSaved)
        onPresetSaved();
    return written;
}

juce::Result PresetManager::loadPresetFile (const juce::File& file, StateKeepOptions keepOptions)
{
    juce::MemoryBlock data;
    // Read faults come back with their reason, and an empty file comes back as FileFaults::empty.
    if (const auto why = PresetFiles::readPresetFile (file, data); why.isNotEmpty())
        return juce::Result::fail (why);
    if (! readState (data.getData(), (int) data.getSize(),
                     NativePaths::displayName (file.getFileNameWithoutExtension()), keepOptions))
    {
        // A gear preset is the XML text of one gear's state, its type the gear's id.
        if (! isWholeRigState (data))
            if (const auto* model = GearRegistry::resolve (
                    PresetFiles::treeFromXml (PresetFiles::textFromBytes (data)).getType().toString()))
                return juce::Result::fail ("it is a gear preset of " + juce::String (model->displayName)
                                           + "; load it with \"Load " + model->displayName
                                           + " Preset ...\" in the menu of a slot that holds it");
        return juce::Result::fail ("it is not a preset (or it is cut short)");
    }
    // The file is remembered only after the rig has taken its state.
    rememberPresetFile (file);
    return juce::Result::ok();
}

// presetFileName keeps the name in force at the moment the file was remembered.
void PresetManager::rememberPresetFile (const juce::File& file)
{
    presetFile = file;
    presetFileName = presetName;
}

// Each gear's module presets have their own folder below "Module Presets".
juce::File PresetManager::getModulePresetFolder (GearProcessor& gear)
{
    // The display name of a cabinet comes from a user's file: one safe path component only.
    const juce::File folder (getUserDataFolder() + "Module Presets/"
                             + DataFolders::safePathComponent (gear.getModulePresetName()));
    folder.createDirectory();
    return folder;
}

juce::Result PresetManager::saveModulePreset (Vessimov2::Vessimo& slot, const juce::File& file)
{
    // The slot's state text is written as it is; an empty state means the slot holds no gear.
    const auto text = slot.getState();
    if (text.isEmpty())
        return juce::Result::fail ("the slot holds no gear");
    return PresetFiles::writeTextFile (file, text);
}

juce::Result PresetManager::loadModulePreset (Vessimov2::Vessimo& slot, const juce::File& file,
                                              const juce::String& slotName)
{
    juce::MemoryBlock data;
    if (const auto why = PresetFiles::readPresetFile (file, data); why.isNotEmpty())
        return juce::Result::fail (why);
    // Checks run in this order: read faults, whole-rig data, unparsable text or a cabinet name,
    // whole-rig tags in the XML text, unknown gear, and gear that does not fit the slot. Only
    // after all of them is the slot changed.
    const auto wholeRig = juce::Result::fail (
        "it is a whole-rig preset; load it from the preset browser (click the preset name in the header)");
    if (isWholeRigState (data))
        return wholeRig;
    auto tree = PresetFiles::treeFromXml (PresetFiles::textFromBytes (data));
    const auto gearId = tree.getType().toString();
    // A cabinet name ("CAB:") is the cab menu's, never the type of a gear's state.
    const auto notAGearPreset = juce::Result::fail ("it is not a gear preset (or it is cut short)");
    if (! tree.isValid() || gearId.contains ("CAB:"))
        return notAGearPreset;
    if (tree.hasType (stateType) || tree.hasType (LegacyImport::legacyStateTag))
        return wholeRig;
    // A tree of no known gear would empty the slot: a file the user picks never does that.
    if (! namesGear (gearId))
        return notAGearPreset;
    // The failure message names the rows the model may go in, through slotRowsText.
    if (! GearRegistry::fitsSlot (gearId, slotName))
    {
        const auto* model = GearRegistry::resolve (gearId);
        return juce::Result::fail ("it holds " + juce::String (model->displayName) + ", which goes only in "
                                   + slotRowsText (model->slots));
    }
    // The gear is rebuilt from the tree, replacing whatever the slot held.
    slot.setGear (gearId, &tree, false);
    return juce::Result::ok();
}

juce::String PresetManager::shownSlotName (const juce::String& slotName)
{
    if (slotName == "amp")
        return "the amp slot";
    // The trailing number is shown counting from one, so "pedal0" shows as 1; a row that slotRowOf
    // does not match shows "this slot".
    const auto number = juce::String (slotName.getTrailingIntValue() + 1);
    switch (GearRegistry::slotRowOf (slotName))
    {
        case SlotRows::pedal: return "pedal slot " + number;
        case SlotRows::rack: return "rack slot " + number;
        case SlotRows::cab: return "cab slot " + number;
        default: return "this slot";
    }
}

juce::String PresetManager::slotNameOf (const Vessimov2::Vessimo& slot) const
{
    if (&slot == &ampSlot)
        return "amp";
    // Slots are found by address, so only this manager's own slots have names; any other slot
    // gives an empty string.
    const std::pair<const char*, const juce::OwnedArray<Vessimov2::Vessimo>*> rows[] = { { "pedal", &preSlots },
                                                                                         { "fx", &postSlots },
                                                                                         { "cab", &cabSlots } };
    for (const auto& [word, slots] : rows)
        for (int i = 0; i < slots->size(); ++i)
            if ((*slots)[i] == &slot)
                return slotProperty (word, i);
    return {};
}

bool PresetManager::resetGear (Vessimov2::Vessimo& slot)
{
    // Fails when the slot holds no gear, or when its gear has no parameter manager.
    auto* gear = slot.getNewestGear();
    auto* manager = gear != nullptr ? gear->getParameterManager() : nullptr;
    if (manager == nullptr)
        return false;
    // The same gear id is set again with no state tree, as fillEmptySlots loads new gear.
    slot.setGear (manager->valueTreeState.state.getType().toString(), nullptr, false);
    return true;
}

void PresetManager::doAction (juce::Component* slotComponent, int action)
{
    // Only a Vessimo that holds gear takes an action; actions other than 0 (save), 1 (load) and 2
    // (reset) do nothing.
    auto* slot = dynamic_cast<Vessimov2::Vessimo*> (slotComponent);
    if (slot == nullptr || slot->getNewestGear() == nullptr)
        return;

    const auto folder = getModulePresetFolder (*slot->getNewestGear());
    // The load callback runs after the dialog closes, when the slot may be gone; the safe pointer
    // then reads null.
    juce::Component::SafePointer<Vessimov2::Vessimo> safeSlot (slot);

    if (action == 0)
    {
        openSaveDialog ({ "Save Preset",
                          folder.getFullPathName(),
                          ".kvpreset",
                          "preset",
                          slot,
                          [slot] (const juce::File& file) { return saveModulePreset (*slot, file); },
                          {} });
    }
    else if (action == 1)
    {
        chooseFileToOpen ("Load Preset", folder.getFullPathName(), "*.kvpreset",
                          [safeSlot, slotName = slotNameOf (*slot)] (juce::String path)
                          {
                              // A relative or empty path is ignored.
                              if (safeSlot == nullptr || ! juce::File::isAbsolutePath (path))
                                  return;
                              const juce::File file (path);
                              const auto loaded = loadModulePreset (*safeSlot, file, slotName);
                              if (loaded.failed())
                                  showFailure ("Preset Not Loaded",
                                               "\"" + file.getFileName() + "\" was not loaded into "
                                                   + shownSlotName (slotName),
                                               loaded.getErrorMessage(), {}, safeSlot.getComponent());
                          });
    }
    else if (action == 2)
    {
        resetGear (*slot);
    }
}

// Appends to files and names in pairs. Returns false as soon as running is false or a walk reports
// it stopped, and true once every folder has been walked.
bool scanPresetFolders (const juce::Array<juce::File>& folders, const std::atomic<bool>& running,
                        juce::Array<juce::File>& files, juce::StringArray& names)
{
    for (auto& folder : folders)
    {
        if (! running.load())
            return false;
        FolderWalk::Options options;
        options.skipHidden = true;
        bool ended = true;
        try
        {
            ended = FolderWalk::forEachFile (
                folder, options,
                [&] (const juce::File& file)
                {
                    // Matching is case-insensitive where the platform's file names are, so
                    // "A.KVPRESET" is listed on such systems.
                    if (file.getFileName().matchesWildcard ("*.kvpreset", ! juce::File::areFileNamesCaseSensitive()))
                    {
                        names.add (NativePaths::displayName (file.getFileNameWithoutExtension()));
                        files.add (file);
                    }
                },
                [&running] { return running.load(); });
        }
        catch (const std::exception&)
        {
            // The list keeps what was found before.
            names.removeRange (files.size(), names.size());
        }
        if (! ended)
            return false;
    }
    return true;
}

namespace
{
juce::Array<juce::File> presetFolders()
{
    // User presets are listed before factory presets.
    return { juce::File (getUserPresetFolder()), juce::File (getSharedDataFolder() + "/" + "Presets/") };
}
} // namespace

void scanPresetFolders (Vessimov2AudioProcessor& processor)
{
    // Repeats until a scan ends with no rescan asked for meanwhile, or until the processor stops.
    for (;;)
    {
        juce::Array<juce::File> files;
        juce::StringArray names;
        if (! scanPresetFolders (presetFolders(), processor.running, files, names))
            return;
        // Held while checking the flag and swapping, so rescanPresetFolders cannot slip in between
        // the two.
        const juce::ScopedLock lock (processor.presetListLock);
        // A preset saved during the scan may lie in a folder already read.
        if (std::exchange (processor.presetRescanWanted, false))
            continue;
        processor.presetFiles.swapWith (files);
        processor.presetNames.swapWith (names);
        // Set under the lock, so any later rescan takes the direct path below.
        processor.presetListReady = true;
        KorvaneBase::MessageWaker::post(); // the header reads the list
        return;
    }
}

void rescanPresetFolders (Vessimov2AudioProcessor& processor)
{
    {
        const juce::ScopedLock lock (processor.presetListLock);
        // Before the start-up scan has published, a save only asks for a repeat, and that scan
        // then starts over and picks up the new file.
        if (! processor.presetListReady.load())
        {
            processor.presetRescanWanted = true;
            return;
        }
    }
    // The start-up scan is over: the lists are the message thread's alone.
    juce::Array<juce::File> files;
    juce::StringArray names;
    // Scanned on the caller's thread; a stopped scan leaves the old lists in place.
    if (! scanPresetFolders (presetFolders(), processor.running, files, names))
        return;
    processor.presetFiles.swapWith (files);
    processor.presetNames.swapWith (names);
}
