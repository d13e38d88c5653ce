// The collection gear: names, parameters, power, knob handling through the gear, the reduced
// engine forms and real-time behaviour.
#include "tests/collection/CollectionTestKit.h"
#include "base/BuiltInLayouts.h"

using namespace colltest;

namespace
{
// The fifty-one amp display names in the order the tests expect them from the collection. Names of
// two words keep their space here, as displayNames returns them, not the underscore form used for
// ids.
const char* const ampNames[] = {
    "Marrowby", "Pellsworth", "Thoranby",     "Sannick",  "Coskin",       "Harrowmel", "Baskerel",  "Wrenfold",
    "Irrimoth", "Mantovel",   "Ostrand",      "Lusarn",   "Jostrel",      "Olvester",  "Selvor",    "Mellorin",
    "Strevin",  "Cavering",   "Rundell",      "Ambrith",  "Saffel Clean", "Wistral",   "Blenvor",   "Tembric",
    "Pellrow",  "Brosmere",   "Brevvan",      "Kittamar", "Wilbrack",     "Drummock",  "Corvallen", "Mellorin Drive",
    "Quembly",  "Vondral",    "Saffel Drive", "Trasker",  "Sturrow",      "Alvastin",  "Kalbrun",   "Yornwell",
    "Quillet",  "Gudrim",     "Pradis",       "Fostrum",  "Ondrick",      "Cradwick",  "Norvast",   "Ilvernis",
    "Kelvast",  "Gorrabel",   "Haskith",
};
// The ten pedal names, in table order. FactoryBuildsEveryModelWithItsLayout expects the pedals to
// start at model index 51, so "Fentrim" is entry 51.
const char* const pedalNames[] = { "Fentrim", "Kobrin", "Ratchel", "Mirvis",  "Quasset",
                                   "Volpin",  "Orrant", "Lathom",  "Spurnel", "Hobbet" };

// Copies the first count names into a StringArray. The count is passed in, not taken from the
// array, so it must not exceed the array's length.
juce::StringArray toArray (const char* const* names, int count)
{
    juce::StringArray a;
    for (int i = 0; i < count; ++i)
        a.add (names[i]);
    return a;
}

// Fills the buffer with fresh noise and processes it in place, once per block. When this returns,
// the buffer holds only the last block's output.
void play (GearProcessor& gear, juce::AudioBuffer<float>& buffer, int blocks, int oversampling = 0, int seed = 3)
{
    // A new Random is built on each call. Two calls with the same seed therefore feed identical
    // noise sequences, which is what lets two gears be compared sample for sample.
    juce::Random random (seed);
    for (int b = 0; b < blocks; ++b)
    {
        fillNoise (buffer, random);
        processBlock (gear, buffer, oversampling);
    }
}
} // namespace

// Sixty-one models split into 51 amps (displayNames(false)) and 10 pedals (displayNames(true)).
// StringArray equality compares order as well as contents.
TEST (CollectionGear, ListsHoldTheSixtyOneModelsInOrder)
{
    EXPECT_EQ (Collection::modelCount, 61);
    const auto amps = toArray (ampNames, 51), pedals = toArray (pedalNames, 10);
    EXPECT_EQ (Collection::displayNames (false), amps);
    EXPECT_EQ (Collection::displayNames (true), pedals);
    // The name lists that presets and layouts use are the same.
    EXPECT_EQ (collectionAmpNames, amps);
    EXPECT_EQ (collectionPedalNames, pedals);
}

// An id is accepted with either a space or an underscore as its separator. The display name always
// uses the space, the tree type the underscore, and the model name drops the separator. Any change
// of case, a missing, doubled, leading or trailing separator, and the empty id are all rejected.
TEST (CollectionGear, NameRules)
{
    struct Case
    {
        const char* modelId;
        const char* name;      // getName; null: not a collection gear
        const char* treeType;  // the parameter tree's type, the id stored in presets
        const char* modelName; // the model's own name
    };
    const Case cases[] = {
        { "Saffel_Clean", "Saffel Clean", "Saffel_Clean", "SaffelClean" },
        { "Saffel Clean", "Saffel Clean", "Saffel_Clean", "SaffelClean" },
        { "Mellorin_Drive", "Mellorin Drive", "Mellorin_Drive", "MellorinDrive" },
        { "Mellorin", "Mellorin", "Mellorin", "Mellorin" },
        { "Pellsworth", "Pellsworth", "Pellsworth", "Pellsworth" },
        { "Hobbet", "Hobbet", "Hobbet", "Hobbet" },
        { "saffel_clean", nullptr, nullptr, nullptr },
        { "SaffelClean", nullptr, nullptr, nullptr },
        { "Saffel__Clean", nullptr, nullptr, nullptr },
        { "Pellsworth ", nullptr, nullptr, nullptr },
        { "_Pellsworth", nullptr, nullptr, nullptr },
        { "PELLSWORTH", nullptr, nullptr, nullptr },
        { "", nullptr, nullptr, nullptr },
    };
    for (const auto& c : cases)
    {
        // The id is quoted in failure messages so that trailing spaces show.
        SCOPED_TRACE (juce::String ("\"") + c.modelId + "\"");
        auto gear = makeCollectionGear (c.modelId);
        // Both factory entry points must agree on which ids are accepted. Only whether
        // createCollectionGear returns null is compared.
        EXPECT_EQ (createCollectionGear (c.modelId) != nullptr, c.name != nullptr);
        if (c.name == nullptr)
        {
            EXPECT_EQ (gear, nullptr);
            continue;
        }
        ASSERT_NE (gear, nullptr);
        EXPECT_EQ (gear->getName(), juce::String (c.name));
        EXPECT_EQ (gear->getDisplayName(), juce::String (c.name));
        EXPECT_EQ (gear->getParameterManager()->valueTreeState.state.getType().toString(), juce::String (c.treeType));
        EXPECT_EQ (modelOf (*gear).getName(), juce::String (c.modelName));
    }
}

// Each gear is built from its preset id, which is the display name with spaces turned into
// underscores. For example, "Mellorin Drive" is built as "Mellorin_Drive".
TEST (CollectionGear, FactoryBuildsEveryModelWithItsLayout)
{
    for (int i = 0; i < Collection::modelCount; ++i)
    {
        const auto& row = Collection::models[i];
        SCOPED_TRACE (row.displayName);
        auto gear = makeCollectionGear (juce::String (row.displayName).replaceCharacter (' ', '_'));
        ASSERT_NE (gear, nullptr);
        // Addresses are compared, so the model must refer to the table's own row, not to an equal
        // copy.
        EXPECT_EQ (&modelOf (*gear).getRow(), &row);
        EXPECT_EQ (gear->isPedal(), i >= 51);
        auto layout = juce::parseXML (gear->getLayoutXml());
        ASSERT_NE (layout, nullptr);
        EXPECT_TRUE (layout->hasTagName ("Components"));
    }
}

// The expected list starts with "power", which has a 0 to 1 range. The eight knobs follow in the
// order expectParameterSet checks them, each spanning 0 to 10 with 5 as its last spec value.
TEST (CollectionGear, NineParametersThenTheAutomationSlots)
{
    auto gear = makeCollectionGear ("Pellsworth");
    ASSERT_NE (gear, nullptr);
    std::vector<ParameterSpec> specs { { "power", true, 0, 1, 1 } };
    for (auto* id : { "gain", "presence", "depth", "master", "bass", "mid", "treble", "tone" })
        specs.push_back ({ id, false, 0, 10, 5 });
    expectParameterSet (*gear, specs);
}

// Two amps and a pedal are checked, so bypass does not depend on the kind of gear.
TEST (CollectionGear, PowerOffPassesBlocksBitForBit)
{
    for (auto* name : { "Pellsworth", "Marrowby", "Fentrim" })
    {
        SCOPED_TRACE (name);
        auto gear = makeCollectionGear (name);
        ASSERT_NE (gear, nullptr);
        // The input values include a NaN. A gear that is switched off must pass even non-finite
        // samples on unchanged.
        expectPowerOffBypass (*gear, { 0.0f, std::nanf (""), 0.5f });
        expectPowerOffBypass (*gear, { 0.0f }, 1);
    }
}

// Two identical gears are prepared, warmed up and fed the same noise. One is then switched off for
// three blocks while its twin does not process at all. If the off gear's model kept running, or
// took in that input, the two outputs would differ once both play the same blocks again.
TEST (CollectionGear, PowerOffHoldsTheModelsStateAndResumes)
{
    auto gear = makeCollectionGear ("Ostrand");
    auto twin = makeCollectionGear ("Ostrand");
    for (auto* g : { gear.get(), twin.get() })
    {
        g->prepare ({ 44100.0, 256, 2 });
        warmUp (*g, 2, 256);
    }
    juce::AudioBuffer<float> a (2, 256), b (2, 256);
    play (*gear, a, 4);
    play (*twin, b, 4);

    // The gear switched off for a while continues where its twin is.
    set (*gear, "power", 0.0f);
    // Seed 11 gives noise the twin never sees, so any leak of the switched-off input into the
    // model's state would show in the comparison.
    play (*gear, a, 3, 0, 11);
    set (*gear, "power", 1.0f);
    play (*gear, a, 2, 0, 5);
    play (*twin, b, 2, 0, 5);
    // Only channel 0 of the last block is compared, and the match must be exact.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (a.getSample (0, i), b.getSample (0, i));
}

TEST (CollectionGear, NonFiniteKnobValuesNeverReachTheModel)
{
    auto gear = makeCollectionGear ("Pellsworth");
    auto& model = modelOf (*gear);
    const float before = inputCapGain (model);
    for (auto* id : { "gain", "bass", "master", "presence", "depth" })
    {
        // parameterChanged is called directly, so these values bypass any clamping the parameter
        // itself might do and reach the gear's handler unchanged.
        gear->parameterChanged (id, std::nanf (""));
        gear->parameterChanged (id, std::numeric_limits<float>::infinity());
    }
    // The gain, master and depth settings must keep their defaults, which means the non-finite
    // values were dropped rather than mapped.
    EXPECT_EQ (inputCapGain (model), before);
    EXPECT_TRUE (std::isfinite (model.getMasterMapped()));
    EXPECT_EQ (powerAmp (model, PowerAmp::Setting::depth), 0.0f); // depth at 5: 0 dB

    gear->prepare ({ 44100.0, 256, 2 });
    juce::AudioBuffer<float> buffer (2, 256);
    play (*gear, buffer, 8);
    // Eight blocks of noise at the default knobs must stay below a loose peak of 100.
    EXPECT_LT (peakOf (buffer), 100.0f);

    // A NaN power value switches the gear off.
    gear->parameterChanged ("power", std::nanf (""));
    EXPECT_FALSE (gear->isPowerOn());
}

// A name outside the collection gives a processor with no model and an empty layout. Audio must
// pass through untouched even after a knob is moved, an automation slot is written and
// oversampling index 3 is requested.
TEST (CollectionGear, NameOutsideTheCollectionPassesAudioThrough)
{
    PalomberProcessor gear ("Nobody");
    EXPECT_EQ (gear.getModel(), nullptr);
    EXPECT_TRUE (gear.getLayoutXml().isEmpty());
    EXPECT_EQ (gear.getName(), "Nobody");
    gear.prepare ({ 44100.0, 128, 2 });
    set (gear, "gain", 7.0f);
    gear.setAutomationValue (1, 0.5f);
    juce::AudioBuffer<float> buffer (2, 128);
    juce::Random random (1);
    fillNoise (buffer, random);
    // The input is copied before processing because processBlock works in place.
    juce::AudioBuffer<float> input (buffer);
    processBlock (gear, buffer, 3);
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ (buffer.getSample (1, i), input.getSample (1, i));
}

// For pedals, a gain knob below 0.8 is raised to 0.8 before the model maps it, while the parameter
// keeps the value it was set to. Example: Fentrim gain 0.3 reaches the model as 0.8, giving
// gainRange.convertFrom0to1 (0.08). Pellsworth, an amp, keeps 0.3, and a pedal's depth of 0.1 is
// not raised.
TEST (CollectionGear, PedalGainIsRaisedToTheFloorOnly)
{
    struct Case
    {
        const char* name;
        const char* id;
        float value;
        float received; // knob value the model maps
    };
    const Case cases[] = {
        { "Fentrim", "gain", 0.3f, 0.8f },  { "Fentrim", "gain", 0.0f, 0.8f }, { "Fentrim", "gain", 0.8f, 0.8f },
        { "Fentrim", "gain", 2.5f, 2.5f },  { "Hobbet", "gain", 0.5f, 0.8f },  { "Pellsworth", "gain", 0.3f, 0.3f },
        { "Fentrim", "depth", 0.1f, 0.1f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " " + c.id + " " + juce::String (c.value));
        auto gear = makeCollectionGear (c.name);
        auto& model = modelOf (*gear);
        set (*gear, c.id, c.value);
        EXPECT_NEAR (get (*gear, c.id), c.value, 1.0e-6f); // the parameter keeps its value
        // The 0 to 10 knob value is divided by 10 before the model's range converts it.
        if (juce::String (c.id) == "gain")
            EXPECT_FLOAT_EQ (inputCapGain (model), model.gainRange.convertFrom0to1 (c.received / 10.0f));
        else
            EXPECT_FLOAT_EQ (powerAmp (model, PowerAmp::Setting::depth),
                             model.depthRange.convertFrom0to1 (c.received / 10.0f));
    }
}

TEST (CollectionGear, MasterMappingAndBoost)
{
    struct Case
    {
        const char* name;
        float knob;
        float masterValue;
        float boostDb;
    };
    const Case cases[] = {
        { "Pellsworth", 5.0f, 0.5f, 0.0f },      { "Pellsworth", 10.0f, 1.0f, 14.0f },
        { "Thoranby", 10.0f, 0.7f, 5.6f },       { "Thoranby", 7.5f, 0.6f, 2.8f },
        { "Thoranby", 4.0f, 0.4f, 0.0f },        { "Lusarn", 10.0f, 0.65f, 5.1f },
        { "Lusarn", 5.0f, 0.5f, 0.0f },          { "Mellorin Drive", 10.0f, 1.0f, 36.0f },
        { "Mellorin Drive", 2.5f, 0.25f, 0.0f }, { "Brosmere", 10.0f, 1.0f, 18.0f },
        { "Ostrand", 10.0f, 1.0f, 14.0f },       { "Marrowby", 0.0f, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " master " + juce::String (c.knob));
        auto gear = makeCollectionGear (c.name);
        auto& model = modelOf (*gear);
        set (*gear, "master", c.knob);
        EXPECT_NEAR (model.getMasterValue(), c.masterValue, 1.0e-6f);
        EXPECT_NEAR (decibels (model.masterBoostFor (model.getMasterValue())), c.boostDb, 1.0e-4f);
        // The power amp's master setting receives the same value as getMasterValue.
        EXPECT_NEAR (powerAmp (model, PowerAmp::Setting::master), c.masterValue, 1.0e-6f);
    }

    auto pellsworth = makeCollectionGear ("Pellsworth");
    // At the default knob of 5, Pellsworth's mapped master is 0.02, and the makeup for it is 50,
    // which is 1 / 0.02.
    EXPECT_NEAR (modelOf (*pellsworth).getMasterMapped(), 0.02f, 1.0e-6f);
    EXPECT_NEAR (modelOf (*pellsworth).makeupFor (0.02f), 50.0f, 1.0e-3f);
    set (*pellsworth, "master", 10.0f);
    EXPECT_FLOAT_EQ (modelOf (*pellsworth).getMasterMapped(), 1.0f);

    auto lusarn = makeCollectionGear ("Lusarn");
    set (*lusarn, "master", 10.0f);
    // For Lusarn, a master of 10 also posts a tone-stack dry amount of 0.165.
    EXPECT_NEAR (toneStack (modelOf (*lusarn), ToneStack::Setting::dryAmount), 0.165f, 1.0e-6f);

    auto mellorinDrive = makeCollectionGear ("Mellorin Drive");
    set (*mellorinDrive, "master", 10.0f);
    // 36 dB is 10^(36/20), about 63.1 as a linear gain.
    EXPECT_NEAR (modelOf (*mellorinDrive).masterBoostFor (1.0f), 63.1f, 0.05f);

    auto marrowby = makeCollectionGear ("Marrowby");
    set (*marrowby, "master", 0.0f);
    EXPECT_EQ (modelOf (*marrowby).getMasterMapped(), 0.0f);
    // At a mapped master of 0, the makeup is the finite value 1000.
    EXPECT_NEAR (modelOf (*marrowby).makeupFor (0.0f), 1000.0f, 0.01f);
}

// For every pedal, the master knob maps 0, 5 and 10 to the levels 0.04, 1 and 2. The boost at
// master value 1.0 is 7.8 dB.
TEST (CollectionGear, PedalMasterIsALevelFrom0p04To2)
{
    for (auto* name : pedalNames)
    {
        SCOPED_TRACE (name);
        auto gear = makeCollectionGear (name);
        auto& model = modelOf (*gear);
        for (auto [knob, factor] : { std::pair { 0.0f, 0.04f }, { 5.0f, 1.0f }, { 10.0f, 2.0f } })
        {
            set (*gear, "master", knob);
            EXPECT_NEAR (model.getMasterMapped(), factor, 1.0e-5f);
            EXPECT_FLOAT_EQ (powerAmp (model, PowerAmp::Setting::inputGain), 0.0f); // the drive is written per block
        }
        EXPECT_NEAR (decibels (model.masterBoostFor (1.0f)), 7.8f, 1.0e-4f);
    }

    // On the plain-gain path the power amp multiplies the signal by the mapped master: master
    // 10 plays the same signal twice as loud before the boost as master 5.
    auto levelAt = [] (float knob)
    {
        // Each call builds a fresh gear and feeds it the noise from seed 9, so the two
        // measurements differ only in the master knob.
        auto gear = makeCollectionGear ("Mirvis");
        set (*gear, "master", knob);
        gear->prepare ({ 44100.0, 256, 2 });
        warmUp (*gear, 2, 256);
        juce::AudioBuffer<float> buffer (2, 256);
        play (*gear, buffer, 6, 0, 9);
        return buffer.getRMSLevel (0, 0, 256);
    };
    const float at5 = levelAt (5.0f), at10 = levelAt (10.0f);
    // The expected ratio is 2 × 10^(7.8/20), about 4.91: the doubled level times the 7.8 dB boost.
    // The tolerance is 2 % of the measured ratio.
    EXPECT_NEAR (at10 / at5, 2.0f * juce::Decibels::decibelsToGain (7.8f), 0.02f * at10 / at5);
}

// Wistral starts with an input cap gain of 150 and a depth of 4 at the default knob of 5. Turning
// depth to 10 raises it to 6.
TEST (CollectionGear, DepthStartsAtItsKnobAndToneChangesNothing)
{
    auto gear = makeCollectionGear ("Wistral");
    auto& model = modelOf (*gear);
    EXPECT_FLOAT_EQ (inputCapGain (model), 150.0f);
    EXPECT_NEAR (powerAmp (model, PowerAmp::Setting::depth), 4.0f, 1.0e-4f);
    set (*gear, "depth", 10.0f);
    EXPECT_NEAR (powerAmp (model, PowerAmp::Setting::depth), 6.0f, 1.0e-4f);

    // "tone" and "power" reach the model and change nothing.
    const float mapped = model.getMasterMapped();
    gear->parameterChanged ("tone", 9.0f);
    EXPECT_EQ (model.getMasterMapped(), mapped);
    // Changing tone must post no dry amount to the tone stacks.
    EXPECT_FALSE (wasPosted (model.toneStacks, ToneStack::Setting::dryAmount));
}

// Each reduced form runs only the stages in its row. Pellsworth is the only one listed with both
// convolution and tubes.
TEST (CollectionGear, ReducedFormsRunOnlyTheirStages)
{
    struct Case
    {
        const char* name;
        bool convolution, tubes;
    };
    for (const auto& c :
         { Case { "Marrowby", false, false }, Case { "Mellorin Drive", false, false }, Case { "Mantovel", false, true },
           Case { "Mellorin", false, true }, Case { "Ostrand", true, false }, Case { "Strevin", true, false },
           Case { "Brosmere", true, false }, Case { "Pellsworth", true, true } })
    {
        SCOPED_TRACE (c.name);
        auto gear = makeCollectionGear (c.name);
        auto& model = modelOf (*gear);
        EXPECT_EQ (model.runsConvolution(), c.convolution);
        EXPECT_EQ (model.runsTubes(), c.tubes);
    }
    EXPECT_EQ (modelOf (*makeCollectionGear ("Mantovel")).getNumTubeStages(), 1);
    // Mellorin counts as running tubes while having zero tube stages, so runsTubes is not the same
    // as a non-zero stage count.
    EXPECT_EQ (modelOf (*makeCollectionGear ("Mellorin")).getNumTubeStages(), 0);
}

// Without tubes the output must not depend on the oversampling index. Indices 0 to 4 are each run
// on a fresh gear with the same warm-up and noise, and each result must match index 0 bit for bit.
TEST (CollectionGear, FormsWithoutTubesSoundTheSameAtEveryOversampling)
{
    for (auto* name : { "Marrowby", "Mellorin Drive", "Ostrand", "Strevin", "Brosmere" })
    {
        SCOPED_TRACE (name);
        juce::AudioBuffer<float> reference;
        for (int os = 0; os < 5; ++os)
        {
            auto gear = makeCollectionGear (name);
            gear->prepare ({ 44100.0, 256, 2 });
            warmUp (*gear, 2, 256, os);
            juce::AudioBuffer<float> buffer (2, 256);
            play (*gear, buffer, 3, os);
            // The output at index 0 becomes the reference for indices 1 to 4.
            if (os == 0)
                reference = buffer;
            else
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 256; ++i)
                        ASSERT_EQ (buffer.getSample (ch, i), reference.getSample (ch, i)) << "os " << os;
        }
    }
}

// Changing the oversampling index on a tube form fades the tube bank out and back in rather than
// switching abruptly. At 48 kHz with blocks of 240, each fade of 0.05 s is 2400 samples, or 10
// blocks.
TEST (CollectionGear, OversamplingChangesFadeTheTubeForms)
{
    auto gear = makeCollectionGear ("Mantovel");
    gear->prepare ({ 48000.0, 240, 2 });
    warmUp (*gear, 2, 240);
    juce::AudioBuffer<float> buffer (2, 240);
    play (*gear, buffer, 2);
    auto& bank = modelOf (*gear).tubes;
    EXPECT_EQ (bank.getFade().getCurrent(), 1.0f);

    // 0.05 s out (10 blocks of 240 at 48 kHz), then 0.05 s back in at the new factor.
    play (*gear, buffer, 5, 2);
    EXPECT_EQ (bank.getFactorIndex(), 2);
    EXPECT_LT (bank.getFade().getCurrent(), 1.0f);
    // Fifteen blocks after the change, the fade is still below 1.
    play (*gear, buffer, 10, 2);
    EXPECT_LT (bank.getFade().getCurrent(), 1.0f);
    // Twenty-five blocks after the change, which is more than the 20 blocks of the two fades, the
    // fade is back at 1. The peak stays below 50.
    play (*gear, buffer, 10, 2);
    EXPECT_EQ (bank.getFade().getCurrent(), 1.0f);
    EXPECT_LT (peakOf (buffer), 50.0f);

    // The same index again changes nothing.
    play (*gear, buffer, 1, 2);
    EXPECT_EQ (bank.getFade().getCurrent(), 1.0f);
}

// Six gears, amps and pedals, each run 20 blocks at 8, 11.025 and 16 kHz. The peak must stay below
// 50.
TEST (CollectionGear, LowDeviceRatesStayFiniteAndBounded)
{
    for (double rate : { 8000.0, 11025.0, 16000.0 })
        for (auto* name : { "Pellsworth", "Marrowby", "Strevin", "Saffel Clean", "Fentrim", "Norvast" })
        {
            SCOPED_TRACE (juce::String (name) + " at " + juce::String (rate));
            auto gear = makeCollectionGear (name);
            gear->prepare ({ rate, 128, 2 });
            warmUp (*gear, 2, 128);
            juce::AudioBuffer<float> buffer (2, 128);
            play (*gear, buffer, 20);
            EXPECT_LT (peakOf (buffer), 50.0f);
        }
}

// The channel count is passed the same way to prepare, to warmUp and to the buffer, so one loop
// value sets all three.
TEST (CollectionGear, MonoBlocks)
{
    for (int channels : { 1 })
    {
        auto gear = makeCollectionGear ("Ostrand");
        gear->prepare ({ 44100.0, 128, (juce::uint32) channels });
        warmUp (*gear, channels, 128);
        juce::AudioBuffer<float> buffer (channels, 128);
        play (*gear, buffer, 4);
        EXPECT_LT (peakOf (buffer), 50.0f) << channels;
    }
}

// The gears cover full amps, reduced forms and pedals, so every processing path is run under the
// allocation check.
TEST (CollectionGear, ProcessingAllocatesNothing)
{
    for (auto* name : { "Pellsworth", "Thoranby", "Marrowby", "Mantovel", "Mellorin", "Ostrand", "Fentrim", "Norvast" })
    {
        SCOPED_TRACE (name);
        auto gear = makeCollectionGear (name);
        expectProcessingAllocatesNothing (*gear, { {} }, 90, 30);
    }
}

// Slot 3 is assigned to "treble". An automation value of 1.0 moves the knob to the top of its 0 to
// 10 range, and Kobrin's tone stack then receives a treble of 1.63.
TEST (CollectionGear, AutomationReachesTheAssignedParameter)
{
    auto gear = makeCollectionGear ("Kobrin");
    auto* manager = gear->getParameterManager();
    manager->setAutomationSlot ({ "treble", 3 });
    gear->setAutomationValue (3, 1.0f);
    EXPECT_NEAR (get (*gear, "treble"), 10.0f, 1.0e-4f);
    EXPECT_NEAR (toneStack (modelOf (*gear), ToneStack::Setting::treble), 1.63f, 1.0e-4f);
}
