/*
 * Tests that a legacy state, built with LegacyState and converted, loads into the processor's
 * slots and parameters through presetManager, setStateInformation or a preset file. The fixture
 * installs the test gear and prepares a processor. It offers get and set in each parameter's own
 * units, gainOf for a slot's TestGear, and gearTypes, which lists each slot's type in slotNames
 * order for comparing whole layouts. Hostile inputs (deep nesting, entity expansion, many
 * attributes, text ending inside a UTF-8 sequence) must finish quickly and leave gear, parameters
 * and the preset name as they were.
 */
#include <gtest/gtest.h>
#include "core/PluginProcessor.h"
#include "tests/core/TestGear.h"
#include "tests/legacy/LegacyHelpers.h"
#include "tests/testkit/TestKit.h"
#include <chrono>

namespace
{
struct LegacyStateFixture : ::testing::Test
{
    LegacyStateFixture()
    {
        installTestGear();
        processor = std::make_unique<Vessimov2AudioProcessor>();
        processor->prepareToPlay (44100.0, 256);
    }
    ~LegacyStateFixture() override
    {
        // The processor is destroyed before the extra gear maker is cleared, so its slots go while
        // the maker is still set.
        processor.reset();
        setExtraGearMaker (nullptr);
    }

    float get (const char* id) const
    {
        // getParameter gives null for an unknown id, so ids passed here must exist.
        auto* parameter = processor->parameters.valueTreeState.getParameter (id);
        // getValue is normalised to 0..1; convertFrom0to1 maps it back to the parameter's range,
        // so tests compare real values such as -7.19.
        return parameter->convertFrom0to1 (parameter->getValue());
    }

    void set (const char* id, float value)
    {
        auto* parameter = processor->parameters.valueTreeState.getParameter (id);
        // setValueNotifyingHost takes a normalised value, hence convertTo0to1.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    static float gainOf (Vessimov2::Vessimo& slot)
    {
        // Returns -1 when the slot holds no gear or gear of another type, a value that no gain in
        // these tests uses.
        auto* gear = dynamic_cast<TestGear*> (slot.getNewestGear());
        if (gear == nullptr)
            return -1.0f;
        auto* parameter = gear->parameters.valueTreeState.getParameter ("gain");
        return parameter->convertFrom0to1 (parameter->getValue());
    }

    juce::StringArray gearTypes() const
    {
        juce::StringArray types;
        // One entry per slot, empty for an empty slot, which gives the comma-joined strings that
        // the tests compare.
        for (auto& name : Vessimov2AudioProcessor::slotNames())
            types.add (processor->getSlot (name)->getGearType());
        return types;
    }

    // A legacy state touching every kind of slot and parameter.
    static LegacyState typicalLegacyState (const juce::String& impulseFile)
    {
        LegacyState legacy;
        // Fills a pre slot, the amp with oversampling 2, an FX slot and both cabinets; "null" for
        // PedalData1 leaves that slot empty.
        legacy.set ("AmpData", "<Test:x3><PARAM id=\"gain\" value=\"7\"/></Test:x3>")
            .set ("AmpOS", "2")
            .set ("PedalData0", "<Test:x2><PARAM id=\"gain\" value=\"2.5\"/></Test:x2>")
            .set ("PedalData1", "null")
            .set ("FXData2", "<Test:x4/>")
            .set ("CabL", "/packs/Studio.kvcabpack;*_ZGreen")
            .set ("MicL", "SC-57")
            .set ("CabR", impulseFile)
            .set ("pedalsOn", "1")
            .set ("fxOn", "1")
            .set ("cabOn", "1")
            .set ("input", "3")
            .param ("outVolume", "0")
            .param ("inVolume", "4")
            .param ("cabMix", "0.5")
            .param ("cabLDistance", "0.3");
        return legacy;
    }

    // JUCE's XML block form of any text.
    static juce::MemoryBlock xmlBlock (const juce::String& text)
    {
        juce::MemoryOutputStream out;
        // A magic int, then the UTF-8 byte count, the text and a terminating zero that the count
        // leaves out; the tests cut or corrupt this layout directly.
        out.writeInt (0x21324356);
        out.writeInt ((int) text.getNumBytesAsUTF8());
        out << text;
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    std::unique_ptr<Vessimov2AudioProcessor> processor;
};
} // namespace

TEST_F (LegacyStateFixture, ConvertedStateLoadsIntoEverySlot)
{
    const auto folder = testkit::freshFolder ("legacy-load");
    const auto impulse = folder.getChildFile ("Hall.wav");
    {
        juce::AudioBuffer<float> ir (1, 100);
        ir.clear();
        ir.setSample (0, 0, 1.0f);
        auto out = impulse.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (
            juce::WavAudioFormat().createWriterFor (out.get(), 48000.0, 1, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        out.release();
        writer->writeFromAudioSampleBuffer (ir, 0, 100);
    }

    // Gear and switches set beforehand show that the load replaces them: these slots end empty,
    // routing becomes 3 and amp 0.
    processor->preSlots[4]->setGear ("Test:x5", nullptr, false);
    processor->postSlots[0]->setGear ("Test:x5", nullptr, false);
    set ("routing", 1.0f);
    set ("amp", 1.0f);

    auto state = typicalLegacyState (impulse.getFullPathName()).convert ("From File");
    ASSERT_TRUE (processor->presetManager.loadStateTree (state));

    EXPECT_EQ (gearTypes().joinIntoString (","), "Test:x2,,,,,Test:x3,,,Test:x4,,,CabLoader,IRLoader");
    EXPECT_FLOAT_EQ (gainOf (*processor->preSlots[0]), 2.5f);
    EXPECT_FLOAT_EQ (gainOf (processor->ampSlot), 7.0f);
    EXPECT_EQ (processor->ampSlot.oversampling.load(), 2);

    const auto cab0 = juce::ValueTree::fromXml (processor->cabSlots[0]->getState());
    // Looked up in the cabinet folders, then saved relative to the one it was found in.
    EXPECT_EQ (cab0["cabfile"].toString(), "Studio.kvcabpack.kvcabpack_Green");
    const auto cab1 = juce::ValueTree::fromXml (processor->cabSlots[1]->getState());
    EXPECT_EQ (cab1["filename"].toString(), "Hall");
    ASSERT_NE (cab1["data"].getBinaryData(), nullptr);
    // The image holds a header plus 0.2 s at the file's 48000 Hz, 9600 samples of 4 bytes each, so
    // it exceeds 38400 bytes.
    EXPECT_GT (cab1["data"].getBinaryData()->getSize(), (size_t) 9600 * 4);

    EXPECT_NEAR (get ("outVolume"), -7.19f, 1.0e-4f);
    EXPECT_NEAR (get ("inVolume"), 4.0f, 1.0e-4f);
    EXPECT_NEAR (get ("cabmix"), 0.0f, 1.0e-4f);
    EXPECT_NEAR (get ("routing"), 3.0f, 1.0e-4f);
    EXPECT_NEAR (get ("amp"), 0.0f, 1.0e-4f); // "ampOn" missing: the amp section is off
    EXPECT_NEAR (get ("pre"), 1.0f, 1.0e-4f);
    EXPECT_EQ (processor->presetManager.presetName, "From File");
}

// Through the processor's state reader: a host state in JUCE's XML block form, and a preset
// file holding the same bytes.
TEST_F (LegacyStateFixture, HostStatesAndPresetFilesInTheOlderFormAreImported)
{
    auto legacy = typicalLegacyState ("/no/such.wav");
    // The same bytes serve as a host state here and as a preset file below.
    const auto block = legacy.block();

    processor->preSlots[4]->setGear ("Test:x5", nullptr, false);
    // preSlots[4] was given gear just before, so its empty entry in the list shows that the load
    // cleared it.
    processor->setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (gearTypes().joinIntoString (","), "Test:x2,,,,,Test:x3,,,Test:x4,,,CabLoader,IRLoader");
    EXPECT_NEAR (get ("outVolume"), -7.19f, 1.0e-4f);
    EXPECT_EQ (processor->presetManager.presetName, "PRESETS");

    // A preset file without a stored name takes the file's name; keep options apply.
    const auto file = testkit::freshFolder ("legacy-file").getChildFile ("Old Lead.kvpreset");
    ASSERT_TRUE (file.replaceWithData (block.getData(), block.getSize()));
    set ("outVolume", 2.0f);
    set ("routing", 1.0f);
    StateKeepOptions keep;
    keep.keepInputOutputGate = true;
    // keepInputOutputGate keeps outVolume at 2, while routing, which it does not cover, is still
    // loaded as 3.
    ASSERT_TRUE (processor->presetManager.loadPresetFile (file, keep));
    EXPECT_EQ (processor->presetManager.presetName, "Old Lead");
    EXPECT_NEAR (get ("outVolume"), 2.0f, 1.0e-4f);
    EXPECT_NEAR (get ("routing"), 3.0f, 1.0e-4f);
}

TEST_F (LegacyStateFixture, HostileOlderStatesChangeNothing)
{
    processor->ampSlot.setGear ("Test:x7", nullptr, false);
    processor->preSlots[2]->setGear ("Test:x5", nullptr, false);
    processor->preSlots[3]->setGear ("Test:x5", nullptr, false);
    set ("outVolume", 1.5f);
    const auto before = gearTypes();

    // 100000 nested elements, none of them closed.
    const auto deep = "<Doravo2>" + juce::String::repeatedString ("<e>", 100000);
    // Ten entities, each but a made of 20 references to the one before, so j expands to 20 * 20^9,
    // about 10^13 characters.
    juce::String laughs = "<!DOCTYPE d [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaa\">";
    for (char c = 'b'; c <= 'j'; ++c)
        laughs << "<!ENTITY " << c << " \""
               << juce::String::repeatedString ("&" + juce::String::charToString (c - 1) + ";", 20) << "\">";
    laughs << "]><Doravo2 presetName=\"&j;\"/>";
    juce::MemoryOutputStream names;
    names << "<Doravo2>";
    // 150000 elements, each with a distinct attribute name.
    for (int i = 0; i < 150000; ++i)
        names << "<p n" << i << "=\"\"/>";
    names << "</Doravo2>";

    const juce::MemoryBlock blocks[] = { xmlBlock (deep), xmlBlock (laughs), xmlBlock (names.toString()),
                                         // JUCE's parser never returns from this one
                                         xmlBlock ("<Doravo2 ampOn=\"1\"><?pi?>text</Doravo2>") };
    for (const auto& block : blocks)
    {
        const auto start = std::chrono::steady_clock::now();
        processor->setStateInformation (block.getData(), (int) block.getSize());
        // Each block must be refused within 5 s and leave gear and outVolume unchanged.
        EXPECT_LT (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count(), 5.0);
        EXPECT_EQ (gearTypes(), before);
        EXPECT_NEAR (get ("outVolume"), 1.5f, 1.0e-4f);
    }

    // Hostile texts inside an older state: the amp stays, those pre slots empty.
    LegacyState legacy;
    // The amp text has a DOCTYPE, PedalData2 has 1000 unclosed tags and PedalData3 has a
    // processing instruction. The amp keeps its earlier gear, while pre slots 2 and 3, which held
    // Test:x5, end empty.
    legacy.set ("AmpData", "<!DOCTYPE a [<!ENTITY x \"y\">]><Test:x3 a=\"&x;\"/>")
        .set ("PedalData2", juce::String::repeatedString ("<Test:x2>", 1000))
        .set ("PedalData3", "<Test:x2><?pi?>text</Test:x2>")
        .set ("pedalsOn", "1");
    const auto block = legacy.block();
    processor->setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (processor->ampSlot.getGearType(), "Test:x7");
    EXPECT_EQ (processor->preSlots[2]->getGearType(), "");
    EXPECT_EQ (processor->preSlots[3]->getGearType(), "");
}

TEST_F (LegacyStateFixture, TextEndingInsideACharacterIsNotReadPastTheData)
{
    // Each block ends with the first byte of a three-byte sequence; the buffer has no byte more.
    for (const auto* start : { "<Doravo2 presetName=\"x", "<Doravo2>text", "<Doravo2 presetName=\"x\"/" })
    {
        // Dropping the terminating zero and turning the final "!" into 0xe2 ends the buffer on a
        // lead byte, while the length field still counts that byte.
        const auto block = xmlBlock (juce::String (start) + "!");
        std::vector<char> exact (static_cast<const char*> (block.getData()),
                                 static_cast<const char*> (block.getData()) + block.getSize() - 1);
        exact.back() = '\xe2';
        processor->setStateInformation (exact.data(), (int) exact.size());
        // The name stays PRESETS, showing that nothing from the block was loaded.
        EXPECT_EQ (processor->presetManager.presetName, "PRESETS") << start;
    }
}
