#include <gtest/gtest.h>
#include "core/GearFactory.h"
#include "tests/testkit/StandInGear.h"
#include "core/Vessimo.h"
#include "tests/testkit/ModelDocuments.h"

namespace
{
// The state type the gear names its parameter set by; empty for the empty gear.
juce::String typeOf (GearProcessor& gear)
{
    // Gear without a parameter manager, such as the empty gear, reports an empty type, which is
    // what the cases table expects for "None".
    auto* manager = gear.getParameterManager();
    return manager != nullptr ? manager->valueTreeState.state.getType().toString() : juce::String();
}
} // namespace

TEST (GearFactory, ModelIdsAreMatchedAsSpecified)
{
    struct Case
    {
        const char* id;
        const char* type; // "" for the empty gear
        const char* name;
    };
    // Each row gives an id, the state type expected from the built gear, and its name. The blank
    // forms "Quenlow Haldrun" and "Saffel Clean" find their gear. "IR Loader", the lower-case
    // forms and " none " do not, and all yield "None".
    const Case cases[] = {
        { "IRLoader", "IRLoader", "IR Loader" },
        { "IR Loader", "", "None" }, // the unchanged ids see no blank removal
        { "CabLoader", "CabLoader", "Cab Loader" },
        { "NAMPlayer", "NAMPlayer", "NAM Player" },
        { "QuenlowHaldrun", "QuenlowHaldrun", "Quenlow Haldrun" },
        { "Quenlow Haldrun", "QuenlowHaldrun", "Quenlow Haldrun" },
        { "quenlowhaldrun", "", "None" },
        { "Tremolo Vossel", "TremoloVossel", "Tremolo Vossel" },
        { "Saffel_Clean", "Saffel_Clean", "Saffel Clean" },
        { "Saffel Clean", "Saffel_Clean", "Saffel Clean" },
        { "saffel_clean", "", "None" },
        { "Hobbet", "Hobbet", "Hobbet" },
        { "Chorus", "Chorus", "Chorus" },
        { "ChorusMurrin", "ChorusMurrin", "Chorus Murrin" },
        { "Delay", "Delay", "Delay" },
        { "DelayTS", "DelayTS", "Delay (TS)" },
        { "_Torbek", "_Torbek", "Torbek+" },
        { "Z-IV", "Z-IV", "Z-IV" },
        { "Faldric", "Faldric", "Faldric" },
        { " none ", "", "None" },
        { "blank", "", "None" },
        { "None", "", "None" },
        { "", "", "None" },
        { "NoSuchGear", "", "None" },
        { "CAB:Something", "", "None" },
    };
    for (auto& c : cases)
    {
        auto gear = createGear (c.id);
        // The factory is expected to build something for every id, so the lines below may
        // dereference the result.
        ASSERT_NE (gear, nullptr) << c.id;
        EXPECT_EQ (typeOf (*gear), c.type) << c.id;
        EXPECT_EQ (gear->getName(), c.name) << c.id;
    }
}

// Each id goes from createGear to the gear's state type and back to createGear, and the second
// gear must carry the same name.
TEST (GearFactory, EveryModelIdLeadsBackToItsGear)
{
    // The state type of every gear built names the same gear again.
    juce::StringArray ids { "IRLoader",
                            "CabLoader",
                            "NAMPlayer",
                            "_Torbek",
                            "Ossiter",
                            "OssiterX",
                            "Yallower",
                            "Plevin",
                            "TremoloVossel",
                            "ChorusMurrin",
                            "Wah",
                            "Brossel",
                            "Dorrit",
                            "Quorrel",
                            "Gaddle",
                            "SpindrelTS",
                            "Spindrel",
                            "Hoxley",
                            "Berrimac",
                            "TheGate",
                            "Dunmarrow",
                            "Tumbrel",
                            "ScorrinDrive",
                            "Plaskett",
                            "Gimbral1",
                            "TollickDistortion",
                            "BRUMHALDistortion",
                            "BRUMHALOverdrive",
                            "BRUMHALBoost",
                            "Z-IV",
                            "Chorus",
                            "Compressor",
                            "CompressorRed",
                            "KVVerb",
                            "Evrand",
                            "Delay",
                            "DelayTS",
                            "Carvash",
                            "Rudoda",
                            "Grallow",
                            "Thrennic",
                            "Seltharn",
                            "Ammerlin",
                            "Oskerin",
                            "Kettrix",
                            "QuenlowHaldrun",
                            "Dravok",
                            "Tarquess",
                            "Pindlewick",
                            "Sybrand",
                            "Yolvek",
                            "Brindor",
                            "Mirabold",
                            "Vaylith",
                            "Zentor",
                            "Wembrin",
                            "Cadrow",
                            "Imbrel",
                            "Prosk",
                            "Faldric" };
    // Collection names hold blanks. Their model ids are those names with underscores, as "Saffel
    // Clean" becomes "Saffel_Clean".
    for (auto& name : collectionAmpNames)
        ids.add (name.replaceCharacter (' ', '_'));
    for (auto& name : collectionPedalNames)
        ids.add (name.replaceCharacter (' ', '_'));

    for (auto& id : ids)
    {
        auto gear = createGear (id);
        // The type must equal the id exactly. Because the empty gear reports an empty type, a
        // match here also means the gear has the parameter manager that the "power" check
        // dereferences below.
        ASSERT_EQ (typeOf (*gear), id);
        auto again = createGear (typeOf (*gear));
        EXPECT_EQ (again->getName(), gear->getName()) << id;
        EXPECT_NE (gear->getParameterManager()->valueTreeState.getParameter ("power"), nullptr) << id;
    }
}

TEST (StandInGear, PassesAudioAndKeepsEveryStoredValue)
{
    // Every model id has its own gear now: the stand-in is put in front for this test.
    setExtraGearMaker ([] (const juce::String& id) -> std::unique_ptr<GearProcessor>
                       { return id == "Mirabold" ? std::make_unique<StandInGear> ("Mirabold", "Mirabold") : nullptr; });
    // The extra maker is cleared in this guard's destructor, so it is removed when the test ends,
    // even if an ASSERT returns early.
    struct Restore
    {
        ~Restore() { setExtraGearMaker (nullptr); }
    } restore;
    juce::ThreadPool pool (1);
    Vessimov2::Vessimo slot (&pool, false);

    // A state the real gear would write: parameters the stand-in does not know and a file key.
    juce::ValueTree stored ("Mirabold");
    stored.appendChild (juce::ValueTree ("PARAM", { { "id", "power" }, { "value", 0.0 } }), nullptr);
    stored.appendChild (juce::ValueTree ("PARAM", { { "id", "distance" }, { "value", 3.5 } }), nullptr);
    stored.setProperty ("datafile", "/files/My Data.bin", nullptr);
    // The text "power;4" gives the "power" parameter the number 4, which getNumberForId reports
    // below.
    stored.setProperty ("automationData", "power;4", nullptr);
    stored.setProperty ("os", 1, nullptr);
    // The tree's type "Mirabold" selects the gear, and the extra maker answers it before the
    // registry does.
    slot.setFromState (stored.toXmlString());

    auto* gear = slot.getNewestGear();
    EXPECT_EQ (gear->getName(), "Mirabold");
    auto* power = gear->getParameterManager()->valueTreeState.getParameter ("power");
    EXPECT_EQ (power->getValue(), 0.0f);
    EXPECT_EQ (gear->getParameterManager()->getNumberForId ("power"), 4);

    // Every property and the unknown PARAM child must survive the round trip, so the slot's saved
    // state stays the same as what it loaded.
    auto back = juce::ValueTree::fromXml (slot.getState());
    EXPECT_TRUE (back.hasType ("Mirabold"));
    EXPECT_EQ (back["datafile"].toString(), "/files/My Data.bin");
    EXPECT_EQ ((int) back["os"], 1);
    EXPECT_EQ (back["automationData"].toString(), "power;4");
    auto distance = back.getChildWithProperty ("id", "distance");
    ASSERT_TRUE (distance.isValid());
    EXPECT_DOUBLE_EQ ((double) distance["value"], 3.5);

    // A ramp on channel 0 (0.25 per sample) and a constant on channel 1 show a pass-through.
    // Sample 7 must stay 0.25 × 7 = 1.75 and channel 1 must stay at -0.5.
    juce::AudioBuffer<float> buffer (2, 16);
    for (int i = 0; i < 16; ++i)
    {
        buffer.setSample (0, i, 0.25f * (float) i);
        buffer.setSample (1, i, -0.5f);
    }
    juce::dsp::AudioBlock<float> block (buffer);
    juce::dsp::ProcessContextReplacing<float> context (block);
    gear->process (context);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 7), 1.75f);
    EXPECT_FLOAT_EQ (buffer.getSample (1, 3), -0.5f);
}

TEST (StandInGear, PanelComesFromTheBuiltInLayouts)
{
    // Collection models are found by display name, the others by model id.
    auto collection = createGear ("Saffel_Clean");
    // The collection gear's id "Saffel_Clean" is looked up by the display name "Saffel Clean". The
    // pedal "Ossiter" is looked up by its id.
    EXPECT_EQ (collection->getLayoutXml(), layoutOfModel ("Saffel Clean"));
    auto pedal = createGear ("Ossiter");
    EXPECT_EQ (pedal->getLayoutXml(), layoutOfModel ("Ossiter"));
}

TEST (StandInGear, StateOfAnotherTypeStillApplies)
{
    // The caller chose the gear; the tree's content applies whatever its type, and the gear
    // keeps its own type (its state text names it).
    juce::ThreadPool pool (1);
    Vessimov2::Vessimo slot (&pool, true);
    juce::ValueTree wah ("Wah");
    wah.appendChild (juce::ValueTree ("PARAM", { { "id", "power" }, { "value", 0.0 } }), nullptr);
    wah.setProperty ("os", 2, nullptr);
    wah.setProperty ("automationData", "power;5", nullptr);
    // The tree passed is typed "Wah", but the gear asked for is "Ossiter". Its parameters, number
    // and "os" still apply.
    slot.setGear ("Ossiter", &wah, false);
    EXPECT_EQ (slot.getGearType(), "Ossiter");
    auto* manager = slot.getNewestGear()->getParameterManager();
    EXPECT_EQ (manager->valueTreeState.getParameter ("power")->getValue(), 0.0f);
    // The number 5 comes from the stored "power;5" text.
    EXPECT_EQ (manager->getNumberForId ("power"), 5);
    // The tree's "os" property ends up in the slot's oversampling value rather than in a gear
    // parameter.
    EXPECT_EQ (slot.oversampling.load(), 2);
    // The saved state text opens with the gear's own type, not the type of the tree that was
    // applied.
    EXPECT_TRUE (slot.getState().contains ("<Ossiter"));
}
