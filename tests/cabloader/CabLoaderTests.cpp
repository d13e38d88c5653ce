// The "Cab Loader" gear: cabinet loads, microphone moves, rebuild throttling, state and the
// processor's default rig with it.
#include "cabinet/CabLoader.h"
#include "cabinet/IRLoader.h"
#include "core/GearFactory.h"
#include "core/PluginProcessor.h"
#include "core/PresetManager.h"
#include "base/DataFolders.h"
#include "tests/cabinet/CabinetTestKit.h"
#include "tests/cabloader/CabLoaderTestKit.h"
#include "tests/testkit/GuitarSignal.h"
#include "tests/testkit/PendingWork.h"
#include "tests/testkit/TestKit.h"

namespace
{
using cabloadertest::get;
using cabloadertest::playBlock;
using cabloadertest::set;
using cabloadertest::settle;

// Writes a .kvcabnew file into the folder that holds a cabinet with the given speaker count. Its
// second argument to cabtest::cabinet is 400 + speakers, so files with different speaker counts
// also differ in that value.
juce::File writeCab (const juce::File& folder, const juce::String& name, int speakers)
{
    return cabtest::writeFile (folder.getChildFile (name + ".kvcabnew"),
                               CabFiles::writeCabNew (cabtest::cabinet (speakers, 400 + speakers), name,
                                                      name + ".kvcab"));
}

std::unique_ptr<CabLoaderProcessor> preparedGear()
{
    auto gear = std::make_unique<CabLoaderProcessor>();
    // Prepared at 48 kHz, with blocks of up to 256 and two channels, as cab loader tests use.
    gear->prepare ({ 48000.0, 256, 2 });
    return gear;
}
} // namespace

TEST (CabLoader, FreshGearPlaysTheDefaultCabinet)
{
    auto made = createGear ("CabLoader");
    ASSERT_NE (dynamic_cast<CabLoaderProcessor*> (made.get()), nullptr);
    EXPECT_EQ (made->getName(), "Cab Loader");
    // Before any load, the gear already shows the default cabinet's name.
    EXPECT_EQ (made->getDisplayName(), "Merrow 4x12");
    EXPECT_TRUE (made->getLayoutXml().contains ("AmpPanel"));

    auto gear = std::make_unique<CabLoaderProcessor>();
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    buffer.setSample (1, 0, 1.0f);
    playBlock (*gear, buffer);
    // Gear that has never been prepared must output silence for an impulse.
    EXPECT_EQ (buffer.getMagnitude (0, 256), 0.0f); // silent before the first prepare

    gear = preparedGear();
    EXPECT_EQ (gear->internal.model.getSpeakerCount(), 4);
    ASSERT_TRUE (settle (*gear));
    EXPECT_GT (gear->internal.model.convolver.getEngineResponseLength(), 0);
    // 60 blocks of 256 are 15360 samples, or 0.32 s at 48 kHz. The fade-in ends at 0.2 s, 9600
    // samples. Only the last block's response is checked.
    for (int b = 0; b < 60; ++b) // past the 0.2 s fade-in
    {
        buffer.clear();
        buffer.setSample (0, 0, 1.0f);
        buffer.setSample (1, 0, 1.0f);
        playBlock (*gear, buffer);
    }
    EXPECT_GT (buffer.getMagnitude (0, 0, 256), 0.01f);
    // Equal impulses on both channels must give equal peaks at default settings.
    EXPECT_EQ (buffer.getMagnitude (0, 0, 256), buffer.getMagnitude (1, 0, 256));

    // The module presets of every cabinet share one folder.
    EXPECT_EQ (PresetManager::getModulePresetFolder (*gear).getFileName(), "Cab Loader");
}

TEST (CabLoader, MicrophoneMovesWithTheSpeakerCount)
{
    const auto folder = testkit::freshFolder ("cabloader-mics");
    // Indices 1 to 4 hold cabinets with that many speakers, and the rest stay unused.
    juce::File cabs[7];
    for (int n = 1; n <= 4; ++n)
        cabs[n] = writeCab (folder, "Cab" + juce::String (n), n);

    // The x and y set first, the speaker counts loaded in order, and the x and y the parameters
    // must hold afterwards.
    struct Case
    {
        float x, y;
        std::vector<int> loads;
        float expectX, expectY;
    };
    // With one speaker, (0.8, 0.8) reads (0.3, 0.3), but loading four speakers after it gives back
    // (0.8, 0.8). With two speakers only y moves (0.7 to 0.2), and with three only x moves (0.6 to
    // 0.1).
    const Case cases[] = {
        { 0.8f, 0.8f, { 1 }, 0.3f, 0.3f }, { 0.8f, 0.8f, { 1, 4 }, 0.8f, 0.8f }, { 0.6f, 0.7f, { 2 }, 0.6f, 0.2f },
        { 0.6f, 0.3f, { 3 }, 0.1f, 0.3f }, { 0.6f, 0.7f, { 3 }, 0.1f, 0.7f },    { 0.2f, 0.2f, { 1, 4 }, 0.2f, 0.2f },
    };
    for (const auto& c : cases)
    {
        auto gear = preparedGear();
        set (*gear, "x", c.x);
        set (*gear, "y", c.y);
        for (int n : c.loads)
        {
            gear->loadFactoryCab (cabs[n].getFullPathName());
            // Loading runs off the calling thread, so the test polls waitForLoads(0) until it
            // reports done, up to pumpUntil's limit of 20000.
            ASSERT_TRUE (testkit::pumpUntil ([&] { return gear->internal.waitForLoads (0); }, 20000));
            EXPECT_EQ (gear->internal.model.getSpeakerCount(), n);
            EXPECT_EQ (gear->getDisplayName(), "Cab" + juce::String (n));
        }
        EXPECT_NEAR (get (*gear, "x"), c.expectX, 1e-4f) << c.x << "," << c.y << " loads " << c.loads.size();
        EXPECT_NEAR (get (*gear, "y"), c.expectY, 1e-4f) << c.x << "," << c.y << " loads " << c.loads.size();
        // The model's atomic micX must agree with the x parameter.
        EXPECT_NEAR (gear->internal.model.micX.load(), c.expectX, 1e-4f);
    }
}

TEST (CabLoader, ChangesSeenWhileARebuildIsPendingAreKept)
{
    auto gear = preparedGear();
    ASSERT_TRUE (settle (*gear));
    auto& m = gear->internal.model;

    // A rebuild still runs: the new change waits, it is not consumed.
    m.pending = true;
    set (*gear, "mic", 4.0f);
    juce::AudioBuffer<float> buffer (2, 256);
    for (int b = 0; b < 20; ++b)
    {
        buffer.clear();
        playBlock (*gear, buffer);
    }
    EXPECT_TRUE (m.changed.load());
    m.pending = false;
    // Once pending clears, settle lets the waiting change go through, and changed ends false.
    ASSERT_TRUE (settle (*gear));
    EXPECT_FALSE (m.changed.load());

    // Power off: the block passes and nothing is posted.
    set (*gear, "power", 0.0f);
    set (*gear, "mic", 2.0f);
    juce::Random random (3);
    for (int i = 0; i < 256; ++i)
        buffer.setSample (0, i, random.nextFloat() - 0.5f), buffer.setSample (1, i, random.nextFloat() - 0.5f);
    const auto before = buffer;
    for (int b = 0; b < 20; ++b)
    {
        buffer.makeCopyOf (before);
        playBlock (*gear, buffer);
    }
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (buffer.getSample (1, i), before.getSample (1, i));
    EXPECT_TRUE (m.changed.load());
    // The mic change is marked but not posted: pending stays false while power is off.
    EXPECT_FALSE (m.pending.load());
}

TEST (CabLoader, StatePathsAndTheConvertedPack)
{
    const auto user = getUserDataFolder() + "Cabs/";
    // The user folder path ends in a slash after "Cabs", and the shared one has "/Cabs/" appended.
    const auto factory = getSharedDataFolder() + "/Cabs/";
    juce::File (user).createDirectory();
    juce::File (factory).createDirectory();
    using CabLoaderState::resolveStateCabFile;

    cabtest::writeFile (juce::File (factory + "Plain.kvcabnew"),
                        CabFiles::writeCabNew (cabtest::cabinet (1), "Plain", "Plain.kvcab"));
    // A one-byte Old.kvcab in the user folder exists only for the name lookup, never to be loaded.
    cabtest::writeFile (juce::File (user + "Old.kvcab"), juce::MemoryBlock ("x", 1));
    struct Case
    {
        const char* stored;
        juce::String expected;
    };
    // An empty name stays empty. A .kvcab name finds the existing factory .kvcabnew. A directory
    // part is dropped, and the file is found in the user folder. A missing file stays under the
    // factory folder. Pack members of the form pack_member go to the factory folder while no
    // converted pack exists.
    const Case cases[] = {
        { "", {} },
        { "Plain.kvcab", factory + "Plain.kvcabnew" },
        { "Plain.kvcabnew", factory + "Plain.kvcabnew" },
        { "/elsewhere/Old.kvcab", user + "Old.kvcab" },
        { "Missing.kvcab", factory + "Missing.kvcab" },
        { "Vintage.kvcabpack_Room A", factory + "Vintage.kvcabpack_Room A" },
        { "/x/Studio.kvcabpacknew_Green", factory + "Studio.kvcabpacknew_Green" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (resolveStateCabFile (c.stored, user, factory), c.expected) << c.stored;

    // An old pack named by a state loads its converted pack from the user folder.
    juce::Array<CabFiles::PackMember> members;
    members.add ({ "Room A.kvcab", CabFiles::writeCabNew (cabtest::cabinet (2, 700), "Room A", "Room A.kvcab") });
    members.add ({ "Room B.kvcab", CabFiles::writeCabNew (cabtest::cabinet (3, 600), "Room B", "Room B.kvcab") });
    cabtest::writeFile (juce::File (user + "Vintage.kvcabpacknew"), CabFiles::writeCabPackNew ("Vintage", members));
    // Once a converted Vintage.kvcabpacknew exists in the user folder, the old pack reference
    // resolves there, with "new" added to the pack extension.
    EXPECT_EQ (resolveStateCabFile ("Vintage.kvcabpack_Room A", user, factory), user + "Vintage.kvcabpacknew_Room A");

    auto gear = preparedGear();
    // A Windows-style absolute path with backslashes still finds member Room A of the converted
    // pack.
    gear->getParameterManager()->valueTreeState.state.setProperty ("cabfile", "C:\\Old\\Vintage.kvcabpack_Room A",
                                                                   nullptr);
    gear->loadFileState();
    ASSERT_TRUE (testkit::pumpUntil ([&] { return gear->internal.waitForLoads (0); }, 20000));
    EXPECT_EQ (gear->internal.model.getSpeakerCount(), 2);
    EXPECT_EQ (gear->getDisplayName(), "Room A");
    ASSERT_TRUE (settle (*gear));
    double rate = 0.0;
    // Room A was written with 700 as cabinet's second argument, and the stored response holds 700
    // samples.
    EXPECT_EQ (gear->internal.model.convolver.getStoredResponse (rate).getNumSamples(), 700);

    // Saved again, the path is kept relative to its folder.
    gear->saveFileState();
    const auto& state = gear->getParameterManager()->valueTreeState.state;
    EXPECT_EQ (state["cabfile"].toString(), "Vintage.kvcabpacknew_Room A");
    // The file came from the user folder, so it is saved by its name alone with factory false.
    EXPECT_FALSE ((bool) state["factory"]);
}

TEST (CabLoader, StatesNamingPackMembersWithTokensRestoreThatMember)
{
    const auto user = getUserDataFolder() + "Cabs/";
    const auto factory = getSharedDataFolder() + "/Cabs/";
    juce::File (factory).createDirectory();

    // An old pack whose member name holds the old token, and a new pack whose member holds the new one.
    juce::ZipFile::Builder zip;
    // Builds an old-format zip pack by hand. Its single entry's name holds ".kvcabpack_" itself,
    // and the 3 passed to writeKvcab matches the three speakers expected below.
    zip.addEntry (new juce::MemoryInputStream (CabFiles::writeKvcab (cabtest::png (cabtest::picture()),
                                                                     cabtest::wav (cabtest::response (1, 300), 44100.0),
                                                                     3),
                                               true),
                  9, "B.kvcabpack_C.kvcab", juce::Time (2020, 1, 1, 0, 0));
    juce::MemoryOutputStream zipped;
    zip.writeToStream (zipped, nullptr);
    cabtest::writeFile (juce::File (factory + "A.kvcabpack"), zipped.getMemoryBlock());
    juce::Array<CabFiles::PackMember> members;
    members.add (
        { "R.kvcabpacknew_S.kvcab", CabFiles::writeCabNew (cabtest::cabinet (2, 700), "S", "R.kvcabpacknew_S.kvcab") });
    // A new-format pack whose member name holds ".kvcabpacknew_".
    cabtest::writeFile (juce::File (factory + "Q.kvcabpacknew"), CabFiles::writeCabPackNew ("Q", members));

    struct Case
    {
        const char* cabfile;
        int speakers;
        const char* name;
    };
    // Each name must split at the first token. Pack A holds member "B.kvcabpack_C", as the
    // expected display names show.
    const Case cases[] = {
        { "A.kvcabpack_B.kvcabpack_C", 3, "B.kvcabpack_C" },
        { "Q.kvcabpacknew_R.kvcabpacknew_S", 2, "R.kvcabpacknew_S" },
    };
    for (const auto& c : cases)
    {
        // Neither name has a converted copy in the user folder, so both resolve unchanged under
        // the factory folder.
        EXPECT_EQ (CabLoaderState::resolveStateCabFile (c.cabfile, user, factory), factory + c.cabfile) << c.cabfile;
        auto gear = preparedGear();
        gear->getParameterManager()->valueTreeState.state.setProperty ("cabfile", c.cabfile, nullptr);
        gear->loadFileState();
        ASSERT_TRUE (testkit::pumpUntil ([&] { return gear->internal.waitForLoads (0); }, 20000));
        EXPECT_EQ (gear->internal.model.getSpeakerCount(), c.speakers) << c.cabfile;
        EXPECT_EQ (gear->getDisplayName(), juce::String (c.name));

        gear->saveFileState(); // and saved again under the same name
        // Saving must give back the exact string that was loaded, tokens and all.
        EXPECT_EQ (gear->getParameterManager()->valueTreeState.state["cabfile"].toString(), juce::String (c.cabfile));
    }
}

//==============================================================================
namespace
{
CabLoaderProcessor* cabLoaderIn (Vessimov2AudioProcessor& p, int slot)
{
    // Returns nullptr when the slot plays no gear or gear of another type.
    return dynamic_cast<CabLoaderProcessor*> (p.cabSlots[slot]->getPlayingGear());
}

juce::AudioBuffer<float> noise (int samples, int seed)
{
    juce::AudioBuffer<float> b (2, samples);
    juce::Random random (seed);
    for (int i = 0; i < samples; ++i)
    {
        // The same value goes to both channels, in the range ±0.1, so stereo outputs can be
        // compared across rigs.
        const float v = (random.nextFloat() - 0.5f) * 0.2f;
        b.setSample (0, i, v);
        b.setSample (1, i, v);
    }
    return b;
}

// Runs silence until both cab slots hold settled gear, then long enough for every tail to end.
void settleRig (Vessimov2AudioProcessor& p)
{
    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;
    auto settled = [&]
    {
        // A slot whose playing gear is not its newest still has a swap waiting, so the rig is not
        // settled yet.
        if (p.ampSlot.getPlayingGear() != p.ampSlot.getNewestGear())
            return false;
        for (int s = 0; s < 2; ++s)
        {
            auto* gear = p.cabSlots[s]->getPlayingGear();
            if (gear != p.cabSlots[s]->getNewestGear())
                return false;
            if (auto* cab = dynamic_cast<CabLoaderProcessor*> (gear))
            {
                auto& m = cab->internal.model;
                // The same conditions as cabloadertest::settle: loads done, no change waiting, no
                // rebuild running and no response waiting to be handed over.
                if (! cab->internal.waitForLoads (0) || m.changed.load() || m.pending.load()
                    || m.convolver.getPendingLength() >= 0)
                    return false;
            }
        }
        return true;
    };
    ASSERT_TRUE (testkit::pumpUntil (
        [&]
        {
            buffer.clear();
            p.processBlock (buffer, midi);
            return settled();
        },
        30000));
    // JUCE's engines build the handed-over responses on the shared loader's thread, then cross
    // over: the rig's pending-work query covers both. Then silence until every tail has ended.
    ASSERT_TRUE (testkit::settle (p));
    // 250 blocks of 128 are 32000 samples, about 0.67 s at 48 kHz of silence for reverb and
    // convolution tails to end.
    for (int i = 0; i < 250; ++i)
    {
        buffer.clear();
        p.processBlock (buffer, midi);
    }
    EXPECT_FALSE (p.getPendingWork().any());
}

juce::AudioBuffer<float> render (Vessimov2AudioProcessor& p, const juce::AudioBuffer<float>& input)
{
    juce::AudioBuffer<float> out (input);
    juce::MidiBuffer midi;
    for (int start = 0; start < out.getNumSamples(); start += 128)
    {
        // A buffer that owns nothing, viewing 128 samples of out's two channels from start on, so
        // processing writes into out. The input length must be a multiple of 128.
        juce::AudioBuffer<float> block (out.getArrayOfWritePointers(), 2, start, 128);
        p.processBlock (block, midi);
    }
    return out;
}

std::unique_ptr<Vessimov2AudioProcessor> preparedRig()
{
    auto p = std::make_unique<Vessimov2AudioProcessor>();
    p->setPlayConfigDetails (2, 2, 48000.0, 128);
    // Prepared as a stereo rig at 48 kHz with 128-sample blocks, the block size render uses.
    p->prepareToPlay (48000.0, 128);
    return p;
}
} // namespace

// A load that ends before the gear's first prepare (a preset's cabinet read while the slot has
// not prepared the new gear yet) and one that ends after it give the same output: the rig's
// silent blocks to settle, and so every render, do not depend on which thread came first.
TEST (CabLoader, ALoadEndedBeforeTheFirstPrepareFadesInLikeOneAfterIt)
{
    const auto folder = testkit::freshFolder ("cabloader-order");
    const auto cab = writeCab (folder, "Order", 4);
    const auto waitForLoads = [] (CabLoaderProcessor& gear)
    { return testkit::pumpUntil ([&] { return gear.internal.waitForLoads (0); }, 20000); };

    CabLoaderProcessor loadedFirst, preparedFirst;
    // loadedFirst finishes its load before its first prepare, and preparedFirst is prepared before
    // it loads.
    loadedFirst.loadFactoryCab (cab.getFullPathName());
    ASSERT_TRUE (waitForLoads (loadedFirst));
    loadedFirst.prepare ({ 48000.0, 256, 2 });
    preparedFirst.prepare ({ 48000.0, 256, 2 });
    preparedFirst.loadFactoryCab (cab.getFullPathName());
    ASSERT_TRUE (waitForLoads (preparedFirst));

    // Silent blocks while either gear has work for the audio thread, then the same noise.
    const auto play = [&] (CabLoaderProcessor& gear, int& silentBlocks)
    {
        juce::AudioBuffer<float> buffer (2, 256);
        silentBlocks = 0;
        for (; silentBlocks < 1000; ++silentBlocks)
        {
            if (! testkit::pumpUntil ([&] { return ! gear.getPendingWork().offAudioThread; }, 20000))
                break;
            if (! gear.getPendingWork().awaitingBlocks)
                break;
            buffer.clear();
            playBlock (gear, buffer);
        }
        const auto input = noise (256 * 40, 9);
        juce::AudioBuffer<float> out (2, input.getNumSamples());
        for (int at = 0; at < input.getNumSamples(); at += 256)
        {
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, input, c, at, 256);
            playBlock (gear, buffer);
            for (int c = 0; c < 2; ++c)
                out.copyFrom (c, at, buffer, c, 0, 256);
        }
        return out;
    };
    int blocksA = 0, blocksB = 0;
    const auto a = play (loadedFirst, blocksA), b = play (preparedFirst, blocksB);
    // Both orders must need the same number of silent blocks and give bit-identical output.
    EXPECT_EQ (blocksA, blocksB);
    EXPECT_GT (b.getMagnitude (0, 0, b.getNumSamples()), 1.0e-3f);
    float diff = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            diff = std::max (diff, std::abs (a.getSample (c, i) - b.getSample (c, i)));
    EXPECT_EQ (diff, 0.0f);
}

TEST (CabLoaderRig, StateWithBothCabLoadersAndAnIRLoaderPlaysTheSame)
{
    for (const char* second : { "CabLoader", "IRLoader" })
    {
        auto a = preparedRig();
        settleRig (*a);
        ASSERT_NE (cabLoaderIn (*a, 0), nullptr);
        if (juce::String (second) == "IRLoader")
            a->cabSlots[1]->setGear ("IRLoader", nullptr, false);
        settleRig (*a);
        auto* cab = cabLoaderIn (*a, 0);
        set (*cab, "mic", 7.0f);
        set (*cab, "x", 0.4f);
        set (*cab, "room", 40.0f);
        set (*cab, "roomalgo", 5.0f);
        set (*cab, "distance", 30.0f);
        set (*cab, "pan", -30.0f);
        if (auto* other = cabLoaderIn (*a, 1))
            set (*other, "is45", 1.0f), set (*other, "level", -6.0f);
        settleRig (*a);

        juce::MemoryBlock state;
        a->getStateInformation (state);
        auto b = preparedRig();
        // The state travels as an opaque block into a fresh rig, which must restore the slot types
        // and parameters.
        b->setStateInformation (state.getData(), (int) state.getSize());
        settleRig (*b);
        EXPECT_EQ (b->cabSlots[1]->getGearType(), second);
        EXPECT_EQ (get (*cabLoaderIn (*b, 0), "mic"), 7.0f);

        const auto input = noise (128 * 200, 5);
        const auto outA = render (*a, input), outB = render (*b, input);
        EXPECT_GT (outA.getMagnitude (0, 0, outA.getNumSamples()), 1e-3f);
        float diff = 0.0f;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < outA.getNumSamples(); ++i)
                diff = std::max (diff, std::abs (outA.getSample (c, i) - outB.getSample (c, i)));
        // Both rigs render 200 blocks of the same noise, and their outputs must agree to within
        // 1e-4.
        EXPECT_LT (diff, 1e-4f) << second;
    }
}

TEST (CabLoaderRig, PlayingAllocatesNothingThroughRebuildsAndLoads)
{
    const auto folder = testkit::freshFolder ("cabloader-alloc");
    const auto other = writeCab (folder, "Other", 2);

    auto p = preparedRig();
    settleRig (*p);
    auto* cab = cabLoaderIn (*p, 0);
    ASSERT_NE (cab, nullptr);

    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;
    const auto input = noise (128, 9);
    long allocations = 0;
    int rebuildsSeen = 0;
    for (int round = 0; round < 3; ++round)
    {
        if (round == 1)
            cab->loadFactoryCab (other.getFullPathName());
        else
            set (*cab, "mic", (float) (3 + round));
        bool wasPending = false;
        const bool rebuilt = testkit::pumpUntil (
            [&]
            {
                buffer.makeCopyOf (input, true);
                {
                    testkit::AllocationCounter counter;
                    p->processBlock (buffer, midi);
                    // Only allocations inside processBlock are counted, not those made by the test
                    // around it.
                    allocations += counter.count();
                }
                // Latches the start of a rebuild, so the round cannot end before the change has
                // been acted on.
                wasPending = wasPending || cab->internal.model.pending.load();
                return wasPending && ! cab->internal.model.pending.load() && ! cab->internal.model.changed.load()
                       && cab->internal.model.convolver.getPendingLength() < 0 && cab->internal.waitForLoads (0);
            },
            20000);
        rebuildsSeen += rebuilt ? 1 : 0;
    }
    EXPECT_EQ (rebuildsSeen, 3);
    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (cab->internal.model.getSpeakerCount(), 2);
}

// The stand-in cabinets keep a guitar near its own level: through the default rig at default
// settings, with its amp or with an empty amp slot, the RMS level stays within 3 dB of the DI's
// and a DI peaking at 0.7 stays below full scale.
TEST (CabLoaderRig, DefaultRigKeepsAGuitarNearItsOwnLevel)
{
    const auto di = testkit::pluckedStrings (48000.0, 2);
    const float diRms = di.getRMSLevel (0, 0, di.getNumSamples());
    // An empty name keeps the default amp, and "none" empties the amp slot.
    for (const char* amp : { "", "none" })
    {
        auto p = preparedRig();
        if (juce::String (amp).isNotEmpty())
            p->ampSlot.setGear (amp, nullptr, false);
        settleRig (*p);
        const auto out = render (*p, di);
        for (int c = 0; c < 2; ++c)
        {
            const float peak = out.getMagnitude (c, 0, out.getNumSamples());
            const float db = juce::Decibels::gainToDecibels (out.getRMSLevel (c, 0, out.getNumSamples()) / diRms);
            // An empty amp name means the default amp was kept.
            const juce::String rig (*amp == 0 ? "default rig" : "default rig, empty amp slot");
            std::cout << "[ level    ] " << rig << ", channel " << c << ": peak " << peak << ", " << db
                      << " dB against the DI" << std::endl;
            EXPECT_LT (std::abs (db), 3.0f) << rig;
            EXPECT_LT (peak, 1.0f) << rig;
        }
    }
}

// A cabinet chosen for a cab slot ("CAB:<file>", as the gear menu and the render tool name it)
// lands on the gear that will play: chosen while the slot's new cab loader still waits for its
// swap (right after prepare) or once it plays, the swap completes, nothing stays pending and
// the rig plays the chosen cabinet, not the default one and not an empty slot.
TEST (CabLoaderRig, ACabinetChosenWhileTheSwapWaitsPlaysAsOneChosenAfterIt)
{
    const auto folder = testkit::freshFolder ("cabloader-choice");
    const auto choice = "CAB:" + writeCab (folder, "Chosen", 1).getFullPathName();
    const auto input = noise (128 * 60, 3);

    enum class Choice {
        none, // the default cabinet stays
        emptySlot,
        beforeTheSwap,
        afterTheSwap
    };
    auto play = [&] (Choice c)
    {
        auto p = preparedRig();
        // With the amp slot empty, only the cabinets shape the output, which makes cabinet
        // differences plain.
        p->ampSlot.setGear ("none", nullptr, false); // the cabinets alone
        if (c == Choice::emptySlot)
            p->cabSlots[0]->setGear ("none", nullptr, false);
        if (c == Choice::afterTheSwap)
            settleRig (*p);
        if (c == Choice::beforeTheSwap || c == Choice::afterTheSwap)
        {
            // Right after prepare the new gear is still waiting for its swap, and after settleRig
            // it is not.
            EXPECT_EQ (p->cabSlots[0]->isSwapPending(), c == Choice::beforeTheSwap);
            p->cabSlots[0]->setGear (choice, nullptr, false);
        }
        const bool settled = testkit::settle (*p, 1000);
        EXPECT_TRUE (settled) << "pending work never clears";
        // settleRig is only run when pending work has cleared, so a stuck rig fails once here
        // rather than inside it.
        if (settled)
            settleRig (*p);
        if (c == Choice::beforeTheSwap || c == Choice::afterTheSwap)
        {
            auto* cab = cabLoaderIn (*p, 0);
            EXPECT_TRUE (cab != nullptr && cab->getDisplayName() == "Chosen");
        }
        return render (*p, input);
    };
    const auto defaultCab = play (Choice::none), empty = play (Choice::emptySlot),
               before = play (Choice::beforeTheSwap), after = play (Choice::afterTheSwap);

    auto largestDifference = [] (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        float d = 0.0f;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < a.getNumSamples(); ++i)
                d = std::max (d, std::abs (a.getSample (c, i) - b.getSample (c, i)));
        return d;
    };
    const float peak = after.getMagnitude (0, 0, after.getNumSamples());
    ASSERT_GT (peak, 1.0e-3f);
    std::printf ("chosen before the swap against after it: %g; against the default cabinet: %g, an empty slot: %g"
                 " (peak %g)\n",
                 largestDifference (before, after), largestDifference (before, defaultCab),
                 largestDifference (before, empty), peak);
    // Choosing before or after the swap must agree to within 1e-4 of the peak. Both must differ by
    // more than a tenth of the peak from the default cabinet and from an empty slot.
    EXPECT_LT (largestDifference (before, after), peak * 1.0e-4f);
    EXPECT_GT (largestDifference (after, defaultCab), peak * 0.1f);
    EXPECT_GT (largestDifference (after, empty), peak * 0.1f);
}
