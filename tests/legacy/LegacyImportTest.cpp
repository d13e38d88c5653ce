/*
 * These tests cover LegacyImport::convertState, which turns a stored "Doravo2" element into a
 * "Vessimov2" state. Processor PARAM children are renamed, rescaled or dropped, and slot switches
 * become parameters. Slot texts become per-slot XML texts (amp, pedal0–4, fx0–4, cab0–1), and the
 * preset name gets fallbacks. Each test builds its input with LegacyState, converts it, and reads
 * the result through paramsOf, valuesOf and slotTree. Computed values are compared as JUCE float
 * texts.
 */
#include <gtest/gtest.h>
#include "tests/legacy/LegacyHelpers.h"
#include "base/BuiltInLayouts.h"
#include "tests/testkit/TestKit.h"

namespace
{
// A value that the import computed: the number it holds.
void expectNumber (const juce::String& text, float expected, const juce::String& what)
{
    // getFloatValue gives 0 for text without a number, so without this check empty or non-numeric
    // output would pass an expected 0.
    EXPECT_TRUE (text.containsAnyOf ("0123456789")) << what << ": " << text;
    EXPECT_NEAR (text.getFloatValue(), expected, 1.0e-4f) << what;
}

void expectParams (const juce::ValueTree& tree, const Params& expected, const juce::String& what)
{
    const auto actual = paramsOf (tree);
    // The size is asserted first, so the loop never indexes past the actual parameters.
    ASSERT_EQ (actual.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (actual[i].first, expected[i].first) << what << " #" << i;
        EXPECT_EQ (actual[i].second, expected[i].second) << what << " " << expected[i].first;
    }
}
} // namespace

TEST (LegacyImport, ProcessorParametersAreTranslatedInPairOrder)
{
    LegacyState legacy;
    legacy.param ("outVolume", "0")
        .param ("Automation3", "0.5") // automation parameters are not carried over
        .param ("cabMix", "0.5")
        .param ("gate", "-40.5")
        .param ("someOldKnob", "3") // unknown ids are dropped
        .param ("inVolume", "loud") // no number: 0
        .param ("doubleTracker", "1")
        .param ("cabMix", "1")
        .param ("outVolume", "3.5");
    legacy.set ("pedalsOn", "1").set ("fxOn", "0").set ("cabOn", "1").set ("input", "3"); // no "ampOn"

    const auto state = legacy.convert();
    ASSERT_TRUE (state.hasType ("Vessimov2"));

    // The expected output is the surviving PARAMs in input order, with repeats kept. Then come
    // pre, post, amp, cab and routing, taken from pedalsOn, fxOn, ampOn, cabOn and input; the
    // absent ampOn gives 0. outVolume 0 becomes −7.19 and 3.5 becomes −3.69, both 7.19 lower.
    // cabMix becomes cabmix, with 0.5 → 0 and 1 → 100.
    const struct
    {
        const char* id;
        float value;
    } expected[] = {
        { "outVolume", -7.19f },   { "cabmix", 0.0f },   { "gate", -40.5f },      { "inVolume", 0.0f },
        { "doubleTracker", 1.0f }, { "cabmix", 100.0f }, { "outVolume", -3.69f }, { "pre", 1.0f },
        { "post", 0.0f },          { "amp", 0.0f },      { "cab", 1.0f },         { "routing", 3.0f },
    };
    const auto params = paramsOf (state);
    ASSERT_EQ (params.size(), std::size (expected));
    for (size_t i = 0; i < params.size(); ++i)
    {
        EXPECT_EQ (params[i].first, expected[i].id) << i;
        expectNumber (params[i].second, expected[i].value, expected[i].id);
    }
    // Values are texts written as JUCE writes a float.
    EXPECT_EQ (params[0].second, juce::String (-7.19f));
}

TEST (LegacyImport, CabinetSourceChoosesTheGear)
{
    const struct
    {
        const char* source;
        const char* gear;
        const char* cabfile; // null: none
    } cases[] = {
        { "/packs/Studio.kvcabpack;*_ZGreen 4x12", "CabLoader", "/packs/Studio.kvcabpack.kvcabpack_Green 4x12" },
        { "/packs/a;*_Zb;*_Zc", "CabLoader", "/packs/a.kvcabpack_b.kvcabpack_c" },
        { "/irs/room.wav;*_Zm", "CabLoader", "/irs/room.wav.kvcabpack_m" }, // the pack rule comes first
        { "C:\\Cabs\\Old 2x12", "CabLoader", "C:\\Cabs\\Old 2x12.kvcab" },
        { "/irs/LOUD.WAV", "CabLoader", "/irs/LOUD.WAV.kvcab" }, // case-sensitive
        { "", "CabLoader", ".kvcab" },
        { "/no/such/folder/Missing.wav", "IRLoader", nullptr },
    };

    // Each source is tried in both slots: CabL feeds cab0 and CabR feeds cab1.
    for (const auto& c : cases)
    {
        for (int slot = 0; slot < 2; ++slot)
        {
            LegacyState legacy;
            legacy.set (slot == 0 ? "CabL" : "CabR", c.source);
            const auto cab = slotTree (legacy.convert(), "cab" + juce::String (slot));
            const juce::String what = juce::String (c.source) + " in slot " + juce::String (slot);

            EXPECT_EQ (cab.getType().toString(), c.gear) << what;
            if (c.cabfile != nullptr)
            {
                EXPECT_EQ (cab["cabfile"].toString(), c.cabfile) << what;
                // A cabinet loader gets only one parameter, "legacy", with the value 1.
                expectParams (cab, { { "legacy", juce::String (1.0f) } }, what);
            }
            else
            {
                // A missing response file: the loader keeps its default response.
                EXPECT_EQ (cab.getNumProperties(), 0) << what;
                EXPECT_EQ (cab.getNumChildren(), 0) << what;
            }
        }
    }
}

TEST (LegacyImport, CabinetParametersFollowTheSlotPrefix)
{
    LegacyState legacy;
    legacy.set ("CabL", "/cabs/left").set ("CabR", "/cabs/right");
    legacy.param ("cabLDistance", "0.3")
        .param ("cabRDistance", "0.5")
        .param ("cabLRoom", "0.25")
        .param ("cabLGain", "0.50")
        .param ("cabRGain", "-3")
        .param ("cabLHighpass", "80.000") // texts pass unchanged
        .param ("cabRLowpass", "9000")
        .param ("cabLPan", "-0.5")
        .param ("cabRPower", "0")
        .param ("cabLX", "0.1")
        .param ("cabRY", "0.7")
        .param ("cabPhase", "1")
        .param ("cabRPhase", "1") // no such rule
        .param ("impact", "0.4")
        .param ("impactalgo", "2")
        .param ("is45L", "1")
        .param ("is45R", "0");

    const auto state = legacy.convert();
    const auto left = slotTree (state, "cab0");
    const auto right = slotTree (state, "cab1");

    // Prefix cabL goes to the left slot and cabR to the right. distance and room are multiplied by
    // 100, so 0.3 becomes 30. Gain becomes level as a float text, so "0.50" becomes "0.5". The
    // remaining values are copied as written. Unprefixed cabPhase lands in the left slot, impact
    // and impactalgo reach both slots, and is45L and is45R are split between them.
    expectParams (left,
                  { { "legacy", juce::String (1.0f) },
                    { "distance", juce::String (0.3f * 100.0f) },
                    { "room", juce::String (0.25f * 100.0f) },
                    { "level", juce::String (0.5f) },
                    { "highpass", "80.000" },
                    { "pan", "-0.5" },
                    { "x", "0.1" },
                    { "phase", "1" },
                    { "impact", "0.4" },
                    { "impactalgo", "2" },
                    { "is45", "1" } },
                  "left");
    expectNumber (valuesOf (left, "distance")[0], 30.0f, "distance");

    expectParams (right,
                  { { "legacy", juce::String (1.0f) },
                    { "distance", juce::String (0.5f * 100.0f) },
                    { "level", juce::String (-3.0f) },
                    { "lowpass", "9000" },
                    { "power", "0" },
                    { "y", "0.7" },
                    { "impact", "0.4" },
                    { "impactalgo", "2" },
                    { "is45", "0" } },
                  "right");

    // An impulse-response loader takes only the rules common to both gears.
    legacy.set ("CabL", "/irs/none.wav").set ("MicL", "SC-57");
    // An impulse-response loader gets no legacy, distance, room, x, is45 or mic, even though MicL
    // is set.
    expectParams (slotTree (legacy.convert(), "cab0"),
                  { { "level", juce::String (0.5f) },
                    { "highpass", "80.000" },
                    { "pan", "-0.5" },
                    { "phase", "1" },
                    { "impact", "0.4" },
                    { "impactalgo", "2" } },
                  "impulse response");
}

TEST (LegacyImport, MicrophonesAreFoundByTheirLegacyNames)
{
    // The legacy microphone list must hold 11 names.
    ASSERT_EQ (legacyMicNames.size(), 11);
    const struct
    {
        const char* name;
        int number; // -1: no "mic"
    } cases[] = {
        { "SC-57", 1 },
        { "Dynamic 57V", 0 },
        { "SC-121", 10 },
        { "sc-57", -1 },        // exact case only
        { "Dynamic 421M", -1 }, // today's name, not a legacy one
        { "", -1 },
    };
    for (const auto& c : cases)
    {
        LegacyState legacy;
        legacy.set ("CabL", "/cabs/a").set ("CabR", "/cabs/b").set ("MicR", c.name);
        const auto state = legacy.convert();
        const auto mics = valuesOf (slotTree (state, "cab1"), "mic");
        if (c.number < 0)
        {
            EXPECT_TRUE (mics.isEmpty()) << c.name;
        }
        else
        {
            ASSERT_EQ (mics.size(), 1) << c.name;
            // The mic value is written as a float text, so 1 becomes "1".
            EXPECT_EQ (mics[0], juce::String ((float) c.number));
        }
        // MicR must never add a mic to the left slot.
        EXPECT_TRUE (valuesOf (slotTree (state, "cab0"), "mic").isEmpty()) << "MicR belongs to slot 1";
    }
}

TEST (LegacyImport, GearTextsCarryAutomationAndOversampling)
{
    LegacyState legacy;
    legacy.set ("AmpData", "<Grallow><PARAM id=\"gain\" value=\"7\"/></Grallow>")
        .set ("AmpDataAutomation", "gain;3;")
        .set ("AmpOS", "2")
        .set ("PedalData0", "<Ossiter power=\"1\"/>")
        .set ("PedalDataAutomation0", "drive;1;")
        .set ("PedalOS0", "1")
        .set ("PedalData1", "null")
        .set ("PedalData3", "not xml at all")
        .set ("FXData0", "<Delay/>")
        .set ("FXDataAutomation0", "mix;2;")
        .set ("FXData1", "null")
        .set ("FXData4", "<!DOCTYPE d [<!ENTITY e \"x\">]><Delay a=\"&e;\"/>"); // refused as not XML

    const auto state = legacy.convert();

    // The state's own properties, and nothing else ("version" is not set).
    juce::StringArray keys;
    for (int i = 0; i < state.getNumProperties(); ++i)
        keys.add (state.getPropertyName (i).toString());
    // The exact property order is fixed, and no other property may appear.
    EXPECT_EQ (keys.joinIntoString (","),
               "amp,pedal0,pedal1,pedal2,pedal3,pedal4,fx0,fx1,fx2,fx3,fx4,cab0,cab1,presetName");

    const auto amp = slotTree (state, "amp");
    EXPECT_TRUE (amp.hasType ("Grallow"));
    EXPECT_EQ (amp["automationData"].toString(), "gain;3;");
    // AmpOS becomes the amp's "os" property as an integer.
    EXPECT_EQ ((int) amp["os"], 2);
    EXPECT_EQ (valuesOf (amp, "gain"), juce::StringArray ("7"));

    const auto pedal = slotTree (state, "pedal0");
    EXPECT_TRUE (pedal.hasType ("Ossiter"));
    EXPECT_EQ (pedal["automationData"].toString(), "drive;1;");
    EXPECT_EQ ((int) pedal["os"], 1);

    const auto rack = slotTree (state, "fx0");
    EXPECT_TRUE (rack.hasType ("Delay"));
    EXPECT_EQ (rack["automationData"].toString(), "mix;2;");
    // No FX oversampling text was given here, and no "os" property appears.
    EXPECT_FALSE (rack.hasProperty ("os"));

    // "null" and absent texts are the empty gear; pre slot 4 is always emptied.
    for (const auto* key : { "pedal1", "pedal2", "pedal4", "fx1", "fx2", "fx3" })
    {
        const auto empty = slotTree (state, key);
        EXPECT_TRUE (empty.hasType ("none")) << key;
        EXPECT_EQ (empty.getNumProperties() + empty.getNumChildren(), 0) << key;
    }
    // Texts that are not XML give an empty slot text.
    EXPECT_EQ (state["pedal3"].toString(), "");
    EXPECT_EQ (state["fx4"].toString(), "");

    // An amp text that is not XML, or none at all, leaves "amp" empty.
    for (const auto* text : { "garbage", "" })
    {
        LegacyState broken;
        broken.set ("AmpData", text);
        // Both unparseable text and an empty text leave "amp" empty.
        EXPECT_EQ (broken.convert()["amp"].toString(), "") << text;
    }
}

TEST (LegacyImport, PresetNameFallsBackToTheFileNameThenPresets)
{
    const struct
    {
        const char* stored; // null: absent
        const char* given;
        const char* expected;
    } cases[] = {
        { nullptr, "Crunch Rhythm", "Crunch Rhythm" },
        { nullptr, "", "PRESETS" },
        { "none", "File", "File" },
        { "none", "", "PRESETS" },
        { "My Lead", "File", "My Lead" },
    };
    for (const auto& c : cases)
    {
        LegacyState legacy;
        // A stored "none" counts as absent: the name given by the caller wins, and if that is
        // empty too the result is "PRESETS".
        if (c.stored != nullptr)
            legacy.set ("presetName", c.stored);
        EXPECT_EQ (legacy.convert (c.given)["presetName"].toString(), c.expected);
    }

    // An invalid input tree gives an invalid result.
    EXPECT_FALSE (LegacyImport::convertState ({}, "x").isValid());
}
