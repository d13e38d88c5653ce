/*
 * Tests how the processor writes and restores its state. The state is a "Vessimov2" ValueTree with
 * a version, one XML text property per slot in a fixed order, a presetName and parameter children.
 * Getting and then setting the state restores gear, parameters, oversampling, automation numbers
 * and the name, and writing it again gives the same bytes. Further tests cover the rules for
 * empty, absent or unreadable slot text and which parameters the keep options preserve. They also
 * check that bad data changes nothing and that a preset file holds exactly the host-state bytes.
 * The fixture's helpers convert between state bytes and ValueTrees so tests can edit a state
 * before loading it.
 */
#include <gtest/gtest.h>
#include "core/PluginProcessor.h"
#include "base/DataFolders.h"
#include "tests/core/TestGear.h"
#include "tests/testkit/TestKit.h"

namespace
{
struct StateFixture : ::testing::Test
{
    // The destructor clears the extra gear maker so it does not reach later tests.
    StateFixture() { installTestGear(); }
    ~StateFixture() override { setExtraGearMaker (nullptr); }

    // prepareToPlay runs at 44100 Hz with 256-sample blocks before any state call.
    static std::unique_ptr<Vessimov2AudioProcessor> makeProcessor()
    {
        auto p = std::make_unique<Vessimov2AudioProcessor>();
        p->prepareToPlay (44100.0, 256);
        return p;
    }

    // Sets a processor-level parameter in real units through the host-notifying path; get reads it
    // back in the same units.
    static void set (Vessimov2AudioProcessor& p, const char* id, float realValue)
    {
        auto* parameter = p.parameters.valueTreeState.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (realValue));
    }

    static float get (Vessimov2AudioProcessor& p, const char* id)
    {
        auto* parameter = p.parameters.valueTreeState.getParameter (id);
        return parameter->convertFrom0to1 (parameter->getValue());
    }

    // Returns the bytes the host would store. treeOf parses them as a binary ValueTree, and
    // bytesOf turns an edited tree back into bytes for readState or setStateInformation.
    static juce::MemoryBlock stateOf (Vessimov2AudioProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    static juce::ValueTree treeOf (const juce::MemoryBlock& block)
    {
        return juce::ValueTree::readFromData (block.getData(), block.getSize());
    }

    static juce::MemoryBlock bytesOf (const juce::ValueTree& tree)
    {
        juce::MemoryOutputStream out;
        tree.writeToStream (out);
        return out.getMemoryBlock();
    }

    // Requires the slot's newest gear to be a TestGear, since only that type's parameters are
    // read.
    static float gainOf (Vessimov2::Vessimo& slot)
    {
        auto* gear = dynamic_cast<TestGear*> (slot.getNewestGear());
        auto* parameter = gear->parameters.valueTreeState.getParameter ("gain");
        return parameter->convertFrom0to1 (parameter->getValue());
    }

    static void setGain (Vessimov2::Vessimo& slot, float value)
    {
        auto* gear = dynamic_cast<TestGear*> (slot.getNewestGear());
        auto* parameter = gear->parameters.valueTreeState.getParameter ("gain");
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // Every slot's gear type, in state order.
    static juce::StringArray gearTypes (Vessimov2AudioProcessor& p)
    {
        juce::StringArray types;
        for (auto& name : Vessimov2AudioProcessor::slotNames())
            types.add (p.getSlot (name)->getGearType());
        return types;
    }
};
} // namespace

// A fresh processor's tree: version "1.2.0", name "PRESETS", a default amp and cab gear, an empty
// pedal slot stored as "", and 28 children. Its 15 properties must follow the listed order,
// because the byte comparisons elsewhere depend on it.
TEST_F (StateFixture, TreeLayoutAndFreshName)
{
    auto p = makeProcessor();
    auto tree = treeOf (stateOf (*p));
    EXPECT_TRUE (tree.hasType ("Vessimov2"));
    EXPECT_EQ (tree["version"].toString(), "1.2.0");
    EXPECT_EQ (tree["presetName"].toString(), "PRESETS");
    EXPECT_EQ (tree["amp"].toString(), p->ampSlot.getState());
    EXPECT_TRUE (tree["amp"].toString().contains ("<QuenlowHaldrun"));
    EXPECT_TRUE (tree["cab1"].toString().contains ("<CabLoader"));
    EXPECT_EQ (tree["pedal3"].toString(), "");
    EXPECT_EQ (tree.getNumChildren(), 28);

    // Properties in the order the state lists them.
    const juce::StringArray order { "version", "pedal0", "pedal1", "pedal2", "pedal3", "pedal4", "amp",       "fx0",
                                    "fx1",     "fx2",    "fx3",    "fx4",    "cab0",   "cab1",   "presetName" };
    ASSERT_EQ (tree.getNumProperties(), order.size());
    for (int i = 0; i < order.size(); ++i)
        EXPECT_EQ (tree.getPropertyName (i).toString(), order[i]);
}

TEST_F (StateFixture, GetThenSetRestoresEverything)
{
    auto source = makeProcessor();
    source->preSlots[0]->setGear ("Test:x2", nullptr, false);
    setGain (*source->preSlots[0], 7.5f);
    source->preSlots[3]->setGear ("TremoloVossel", nullptr, false);
    source->postSlots[4]->setGear ("Test:x3", nullptr, false);
    source->postSlots[4]->oversampling = 2;
    // Assigns automation number 6 to the gear's "gain"; getNumberForId reads it back after the
    // restore.
    dynamic_cast<TestGear*> (source->postSlots[4]->getNewestGear())->parameters.setAutomationSlot ({ "gain", 6 });
    source->ampSlot.setGear ("Saffel_Clean", nullptr, false);
    source->cabSlots[1]->setGear ("Test:x1", nullptr, false);
    set (*source, "routing", 4.0f);
    set (*source, "cabmix", 40.0f);
    set (*source, "inVolume", -8.0f);
    set (*source, "Automation5", 0.25f);
    juce::MemoryBlock named;
    // Only the name matters here: writeState stores "Crunchy" in the manager, and stateOf then
    // carries it. The named block itself is not used.
    source->presetManager.writeState (named, "Crunchy");
    const auto bytes = stateOf (*source);

    auto target = makeProcessor();
    target->setStateInformation (bytes.getData(), (int) bytes.getSize());

    EXPECT_EQ (gearTypes (*target), gearTypes (*source));
    EXPECT_FLOAT_EQ (gainOf (*target->preSlots[0]), 7.5f);
    EXPECT_EQ (target->postSlots[4]->oversampling.load(), 2);
    EXPECT_EQ (dynamic_cast<TestGear*> (target->postSlots[4]->getNewestGear())->parameters.getNumberForId ("gain"), 6);
    EXPECT_EQ (target->routing.load(), 4);
    // A cabmix of 40 is held by the cab section as 0.7.
    EXPECT_FLOAT_EQ (target->cabSection.mix.load(), 0.7f);
    EXPECT_NEAR (get (*target, "inVolume"), -8.0f, 1e-4f);
    EXPECT_NEAR (get (*target, "Automation5"), 0.25f, 1e-6f);
    EXPECT_EQ (target->presetManager.presetName, "Crunchy");
    // Written again, the state is the same bytes.
    EXPECT_EQ (stateOf (*target), bytes);
}

// writeState with an empty name keeps the previous name in the state. A tree without presetName
// loads as "PRESETS" even when readState is given the name "Ignored".
TEST_F (StateFixture, EmptyNameKeepsTheLastName)
{
    auto p = makeProcessor();
    juce::MemoryBlock block;
    p->presetManager.writeState (block, "First");
    p->presetManager.writeState (block, {});
    EXPECT_EQ (treeOf (block)["presetName"].toString(), "First");

    // A state without a name loads as "PRESETS".
    auto tree = treeOf (block);
    tree.removeProperty ("presetName", nullptr);
    const auto unnamed = bytesOf (tree);
    EXPECT_TRUE (p->presetManager.readState (unnamed.getData(), (int) unnamed.getSize(), "Ignored", {}));
    EXPECT_EQ (p->presetManager.presetName, "PRESETS");
}

// Shows how each kind of slot text is read. An empty pedal or rack text, or a missing property,
// empties the slot. An empty amp text keeps the current amp, and unreadable text leaves the slot
// unchanged. A cab loader without a cabinet file comes back fresh, and a missing cab text gives a
// fresh cab loader.
TEST_F (StateFixture, SlotTextRules)
{
    auto source = makeProcessor();
    for (auto* slot : source->preSlots)
        slot->setGear ("Test:x2", nullptr, false);
    source->ampSlot.setGear ("Test:x3", nullptr, false);
    source->cabSlots[0]->setGear ("IRLoader", nullptr, false);
    auto tree = treeOf (stateOf (*source));

    tree.setProperty ("pedal2", "", nullptr);         // empties the slot
    tree.removeProperty ("fx1", nullptr);             // absent: empties too
    tree.setProperty ("amp", "", nullptr);            // keeps the current amp
    tree.setProperty ("pedal4", "<not xml", nullptr); // unreadable: slot unchanged

    // Cab 1: a cabinet loader with changed parameters but no cabinet file comes back fresh.
    juce::ValueTree cab ("CabLoader");
    cab.appendChild (juce::ValueTree ("PARAM", { { "id", "power" }, { "value", 0.0 } }), nullptr);
    tree.setProperty ("cab1", cab.toXmlString(), nullptr);

    auto target = makeProcessor();
    // The target's gear in pedal slot 4, rack slot 1 and the amp slot is what the rules above must
    // keep or empty.
    target->preSlots[4]->setGear ("Test:x5", nullptr, false);
    target->postSlots[1]->setGear ("Test:x5", nullptr, false);
    target->ampSlot.setGear ("Test:x7", nullptr, false);
    const auto bytes = bytesOf (tree);
    ASSERT_TRUE (target->presetManager.readState (bytes.getData(), (int) bytes.getSize(), {}, {}));

    EXPECT_EQ (target->preSlots[0]->getGearType(), "Test:x2");
    EXPECT_EQ (target->preSlots[2]->getGearType(), "");
    EXPECT_EQ (target->preSlots[4]->getGearType(), "Test:x5");
    EXPECT_EQ (target->postSlots[1]->getGearType(), "");
    EXPECT_EQ (target->ampSlot.getGearType(), "Test:x7");
    EXPECT_EQ (target->cabSlots[0]->getGearType(), "IRLoader");
    auto* cabPower = target->cabSlots[1]->getNewestGear()->getParameterManager()->valueTreeState.getParameter ("power");
    // The fresh loader's power is 1.0 (normalized), not the stored 0.0, because the text had no
    // cabinet file.
    EXPECT_EQ (cabPower->getValue(), 1.0f);

    // With its cabinet file the same text is restored.
    cab.setProperty ("cabfile", "/cabs/a.kvcabnew", nullptr);
    tree.setProperty ("cab1", cab.toXmlString(), nullptr);
    const auto withFile = bytesOf (tree);
    ASSERT_TRUE (target->presetManager.readState (withFile.getData(), (int) withFile.getSize(), {}, {}));
    cabPower = target->cabSlots[1]->getNewestGear()->getParameterManager()->valueTreeState.getParameter ("power");
    EXPECT_EQ (cabPower->getValue(), 0.0f);
    // The cabinet loader saves the file relative to the cabinet folder it was found in.
    EXPECT_TRUE (target->cabSlots[1]->getState().contains ("cabfile=\"a.kvcabnew\""));

    // A missing cab text gives a fresh cabinet loader.
    tree.removeProperty ("cab0", nullptr);
    const auto noCab = bytesOf (tree);
    ASSERT_TRUE (target->presetManager.readState (noCab.getData(), (int) noCab.getSize(), {}, {}));
    EXPECT_EQ (target->cabSlots[0]->getGearType(), "CabLoader");
}

// Each StateKeepOptions flag keeps its own parameters at the target's values instead of the stored
// ones. The first flag covers input volume, output volume and gate, the second routing, the third
// doubleTracker; cabmix is never kept. For example, with the first flag set the target keeps -3,
// -6 and -100 while routing takes the stored 0.
TEST_F (StateFixture, KeepOptionsLeaveTheirParameters)
{
    auto source = makeProcessor();
    set (*source, "routing", 0.0f);
    set (*source, "inVolume", 10.0f);
    set (*source, "gate", -40.0f);
    set (*source, "doubleTracker", 1.0f);
    set (*source, "cabmix", -50.0f);
    auto tree = treeOf (stateOf (*source));
    // An entry missing from the state is kept as well.
    tree.removeChild (tree.getChildWithProperty ("id", "outVolume"), nullptr);
    const auto bytes = bytesOf (tree);

    struct Case
    {
        StateKeepOptions keep;
        float routing, inVolume, outVolume, gate, doubleTracker;
    };
    const Case cases[] = {
        { { false, false, false }, 0.0f, 10.0f, 0.0f, -40.0f, 1.0f },
        { { false, true, false }, 3.0f, 10.0f, 0.0f, -40.0f, 1.0f },
        { { true, false, false }, 0.0f, -3.0f, -6.0f, -100.0f, 1.0f },
        { { false, false, true }, 0.0f, 10.0f, 0.0f, -40.0f, 0.0f },
    };
    for (auto& c : cases)
    {
        auto target = makeProcessor();
        set (*target, "routing", 3.0f);
        set (*target, "inVolume", -3.0f);
        set (*target, "outVolume", -6.0f);
        set (*target, "gate", -100.0f);
        ASSERT_TRUE (target->presetManager.readState (bytes.getData(), (int) bytes.getSize(), "x", c.keep));
        EXPECT_FLOAT_EQ (get (*target, "routing"), c.routing);
        EXPECT_NEAR (get (*target, "inVolume"), c.inVolume, 1e-3f);
        // Without that flag, outVolume would come from a state that no longer contains it, so it
        // is only checked when kept.
        if (c.keep.keepInputOutputGate)
            EXPECT_NEAR (get (*target, "outVolume"), c.outVolume, 1e-3f);
        EXPECT_NEAR (get (*target, "gate"), c.gate, 1e-3f);
        EXPECT_FLOAT_EQ (get (*target, "doubleTracker"), c.doubleTracker);
        EXPECT_NEAR (get (*target, "cabmix"), -50.0f, 1e-3f); // never kept
        EXPECT_EQ (target->presetManager.keep.keepRouting, c.keep.keepRouting);
    }
}

// Each malformed state must make readState return false and leave the state bytes unchanged. Null,
// zero-size and negative-size calls to setStateInformation must also keep the state and the name
// "Current".
TEST_F (StateFixture, BadStateDataChangesNothing)
{
    auto p = makeProcessor();
    p->preSlots[1]->setGear ("Test:x2", nullptr, false);
    set (*p, "routing", 1.0f);
    juce::MemoryBlock named;
    p->presetManager.writeState (named, "Current");
    const auto before = stateOf (*p);

    juce::MemoryBlock otherTag;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("Vessimov2"), otherTag);
    juce::MemoryBlock deepXml;
    {
        // Built by hand as a four-byte header, the UTF-8 length plus one, the text and a closing
        // zero byte. The text opens 100000 nested elements.
        const auto text = "<Doravo2>" + juce::String::repeatedString ("<a>", 100000);
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt (text.getNumBytesAsUTF8() + 1);
        out << text;
        out.writeByte (0);
        deepXml = out.getMemoryBlock();
    }
    juce::ValueTree foreign ("Vessimov3");
    foreign.setProperty ("pedal1", "", nullptr);
    foreign.appendChild (juce::ValueTree ("PARAM", { { "id", "routing" }, { "value", 4 } }), nullptr);
    // A tree type followed only by a property count of 0x7fffffff, or of -5 in the next stream,
    // and no properties.
    juce::MemoryOutputStream hostile;
    hostile.writeString ("Vessimov2");
    hostile.writeCompressedInt (0x7fffffff);
    juce::MemoryOutputStream negative;
    negative.writeString ("Vessimov2");
    negative.writeCompressedInt (-5);
    const juce::MemoryBlock truncated (before.getData(), before.getSize() / 2);
    juce::MemoryBlock flipped (before);
    // XORs every seventh byte with 0x5a, so the length is kept but the content is garbled.
    for (size_t i = 0; i < flipped.getSize(); i += 7)
        flipped[i] = (char) (flipped[i] ^ 0x5a);

    const std::vector<std::pair<const char*, juce::MemoryBlock>> cases {
        { "other xml tag", otherTag },
        { "legacy xml nested too deep", deepXml },
        { "foreign tree", bytesOf (foreign) },
        { "huge count", hostile.getMemoryBlock() },
        { "negative count", negative.getMemoryBlock() },
        { "truncated", truncated },
        { "garbled", flipped },
        { "garbage", juce::MemoryBlock ("\x01\x02garbage\xff", 10) },
    };
    for (auto& [what, data] : cases)
    {
        EXPECT_FALSE (p->presetManager.readState (data.getData(), (int) data.getSize(), "New", {})) << what;
        EXPECT_EQ (stateOf (*p), before) << what;
    }

    p->setStateInformation (nullptr, 0);
    p->setStateInformation (before.getData(), -12);
    EXPECT_EQ (stateOf (*p), before);
    EXPECT_EQ (p->presetManager.presetName, "Current");
}

// savePresetFile writes exactly the host-state bytes and takes the preset name from the file name
// without its extension. Either path can then load the other's data. A missing file makes
// loadPresetFile return false.
TEST_F (StateFixture, PresetFilesHoldTheStateBytes)
{
    auto p = makeProcessor();
    p->preSlots[2]->setGear ("Test:x4", nullptr, false);
    auto file = testkit::freshFolder ("presets").getChildFile ("Lead Tone.kvpreset");
    ASSERT_TRUE (p->presetManager.savePresetFile (file));
    EXPECT_EQ (p->presetManager.presetName, "Lead Tone");

    // The host's state and the file are the same bytes, so either loads as the other.
    juce::MemoryBlock fileBytes;
    ASSERT_TRUE (file.loadFileAsData (fileBytes));
    EXPECT_EQ (fileBytes, stateOf (*p));

    auto other = makeProcessor();
    ASSERT_TRUE (other->presetManager.loadPresetFile (file, {}));
    EXPECT_EQ (other->preSlots[2]->getGearType(), "Test:x4");
    EXPECT_EQ (other->presetManager.presetName, "Lead Tone");
    other->setStateInformation (fileBytes.getData(), (int) fileBytes.getSize());
    EXPECT_EQ (stateOf (*other), fileBytes);

    EXPECT_FALSE (other->presetManager.loadPresetFile (file.getSiblingFile ("missing.kvpreset"), {}));
}
