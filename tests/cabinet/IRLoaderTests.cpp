// The "IR Loader" gear: default response, controls, mono blocks and its state with the file data.
#include "cabinet/IRLoader.h"
#include "core/GearFactory.h"
#include "tests/cabinet/CabinetTestKit.h"
#include "tests/testkit/TestKit.h"

using namespace cabtest;

namespace
{
// Looks up the parameter by its id and fails the test if none exists. The ASSERT only returns from
// this helper, so the calling test goes on. The value is given in the parameter's own units and
// converted to the normalised 0..1 range before the host is notified.
void set (IRLoaderProcessor& gear, const juce::String& id, float value)
{
    auto* p = gear.processor.parameters.valueTreeState.getParameter (id);
    ASSERT_NE (p, nullptr) << id;
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}

// Returns the processed signal, not the input. Seed 11 gives every call the same noise, so outputs
// of separately prepared gears can be compared sample by sample. The defaults give 2 channels of 4
// × 256 = 1024 samples.
juce::AudioBuffer<float> play (IRLoaderProcessor& gear, int channels = 2, int blocks = 4, int blockSize = 256)
{
    juce::AudioBuffer<float> all (channels, blocks * blockSize);
    juce::Random random (11);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < all.getNumSamples(); ++i)
            all.setSample (c, i, (random.nextFloat() - 0.5f) * 0.5f);
    for (int b = 0; b < blocks; ++b)
    {
        juce::dsp::AudioBlock<float> block (all);
        // Each block is a 256-sample view into the same buffer, processed in place; block 2 starts
        // at sample 512.
        auto part = block.getSubBlock ((size_t) (b * blockSize), (size_t) blockSize);
        juce::dsp::ProcessContextReplacing<float> context (part);
        gear.process (context);
    }
    return all;
}

// Plays until the convolver has nothing pending: the last response loaded is the engine's.
bool settled (IRLoaderProcessor& gear)
{
    // Each poll that still sees pending convolver work plays another 1024 samples, so the
    // audio-side hand-over gets blocks to run in. The result is pumpUntil's, false if the work
    // never clears.
    return testkit::pumpUntil (
        [&]
        {
            if (! gear.processor.convolver.getPendingWork().any())
                return true;
            play (gear);
            return false;
        });
}

std::unique_ptr<IRLoaderProcessor> preparedGear (double rate = 48000.0, int channels = 2)
{
    auto gear = std::make_unique<IRLoaderProcessor>();
    // The maximum block size of 256 matches play's default block size.
    gear->prepare ({ rate, 256, (juce::uint32) channels });
    return gear;
}

// Gives the largest absolute value of a − scaleB·b over every channel and sample of a, so b needs
// at least as many channels and samples. A scaleB of −1 checks for an inverted copy, and 0.5 for a
// half-level copy.
float difference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, float scaleB = 1.0f)
{
    float d = 0.0f;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            d = std::max (d, std::abs (a.getSample (c, i) - scaleB * b.getSample (c, i)));
    return d;
}
} // namespace

TEST (IRLoader, FreshGearPlaysTheDefaultResponse)
{
    auto made = createGear ("IRLoader");
    ASSERT_NE (dynamic_cast<IRLoaderProcessor*> (made.get()), nullptr);
    EXPECT_EQ (made->getName(), "IR Loader");

    auto gear = preparedGear();
    EXPECT_EQ (gear->processor.fileName, "Default");
    // The default response is real file data of more than 1000 bytes, and it is already in the
    // convolver right after prepare.
    EXPECT_GT (gear->processor.fileData.getSize(), 1000u);
    EXPECT_TRUE (gear->processor.convolver.isLoaded());
    EXPECT_GT (play (*gear).getMagnitude (0, 1024), 0.01f);
}

TEST (IRLoader, ControlsActAsTheyShould)
{
    // Output at default settings, which the single-control cases below are measured against.
    const auto reference = play (*preparedGear());

    auto off = preparedGear();
    set (*off, "power", 0.0f);
    // "power" 0: the block passes exactly as it came in.
    juce::AudioBuffer<float> input (2, 1024);
    {
        // Seed 11 and the same scaling rebuild exactly the noise that play feeds in, so a bypassed
        // gear must match it with a difference of exactly 0.
        juce::Random random (11);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 1024; ++i)
                input.setSample (c, i, (random.nextFloat() - 0.5f) * 0.5f);
    }
    EXPECT_EQ (difference (play (*off), input), 0.0f);

    // "phase" 1 inverts both channels.
    auto inverted = preparedGear();
    set (*inverted, "phase", 1.0f);
    // Scaling the reference by −1 means the inverted output plus the reference must cancel to
    // within 1e-6.
    EXPECT_LT (difference (play (*inverted), reference, -1.0f), 1.0e-6f);

    // Default cut-offs leave both filters out; just inside the ends switches each on.
    for (const auto& [id, value] : { std::pair<const char*, float> { "highpass", 21.5f }, { "lowpass", 21998.0f } })
    {
        auto filtered = preparedGear();
        set (*filtered, id, value);
        // The only check is that the output differs from the reference by more than 1e-6.
        EXPECT_GT (difference (play (*filtered), reference), 1.0e-6f) << id;
    }

    // "pan" -100 on two channels leaves the right one silent (balanced rule).
    auto panned = preparedGear();
    set (*panned, "pan", -100.0f);
    // 16 blocks give 4096 samples. A 50 ms glide at 48 kHz takes 2400 samples, so the last 1024
    // samples, from 3072 on, come after it.
    const auto left = play (*panned, 2, 16); // after the panner's 50 ms glide
    EXPECT_EQ (left.getMagnitude (1, 3072, 1024), 0.0f);
    EXPECT_GT (left.getMagnitude (0, 3072, 1024), 0.01f);

    // "impact" 0 with any algorithm leaves the signal unshaped.
    auto algo = preparedGear();
    set (*algo, "impactalgo", 4.0f);
    // Only the algorithm is set, so the impact amount stays at its default, and the output must
    // equal the reference exactly.
    EXPECT_EQ (difference (play (*algo), reference), 0.0f);
}

TEST (IRLoader, MonoBlocksAreConvolvedShapedAndPanned)
{
    auto centre = preparedGear (48000.0, 1);
    const auto middle = play (*centre, 1);
    EXPECT_GT (middle.getMagnitude (0, 1024), 0.01f);

    auto hard = preparedGear (48000.0, 1);
    set (*hard, "pan", 100.0f);
    // With one output channel, full pan must give exactly half of the centred output, within 1e-6.
    EXPECT_LT (difference (play (*hard, 1), middle, 0.5f), 1.0e-6f); // one output plays the panned sum

    auto inverted = preparedGear (48000.0, 1);
    set (*inverted, "phase", 1.0f);
    EXPECT_LT (difference (play (*inverted, 1), middle, -1.0f), 1.0e-6f);
}

TEST (IRLoader, StateCarriesTheFileAndRestoresTheSameSound)
{
    // The three files differ in container, channel count, sample rate and bit depth, so each
    // decode path goes through the save and restore.
    const std::pair<const char*, juce::MemoryBlock> files[] = {
        { "Room.wav", wav (response (2, 3000), 96000.0, 24) },
        { "Room.aiff", audioFile (juce::AiffAudioFormat(), response (1, 2000), 44100.0) },
        { "Room.flac", audioFile (juce::FlacAudioFormat(), response (2, 2500), 32000.0, 24) },
    };
    for (const auto& [name, data] : files)
    {
        auto first = preparedGear();
        ASSERT_TRUE (first->processor.loadFileData (name, data)) << name;
        // The loaded response reaches the engine through the hand-over and the loader thread.
        ASSERT_TRUE (settled (*first)) << name;
        first->saveFileState();
        // The state is serialised to XML text, as a host would store it, so the restore below
        // starts from text alone.
        const auto text = first->processor.parameters.valueTreeState.copyState().toXmlString();

        auto second = preparedGear();
        second->processor.parameters.valueTreeState.replaceState (juce::ValueTree::fromXml (text));
        // replaceState alone does not touch the processor's file fields. loadFileState reads the
        // name and data back from the tree.
        second->loadFileState();
        EXPECT_EQ (second->processor.fileName, name);
        EXPECT_EQ (second->processor.fileData, data);
        ASSERT_TRUE (settled (*second)) << name;
        EXPECT_GT (second->processor.convolver.getEngineResponseLength(), 0) << name;
        // Both gears run at 48 kHz, so the same file must give the same engine response length.
        EXPECT_EQ (second->processor.convolver.getEngineResponseLength(),
                   first->processor.convolver.getEngineResponseLength())
            << name;
    }
}

TEST (IRLoader, BadOrMissingDataKeepsTheCurrentResponse)
{
    auto gear = preparedGear();
    auto& state = gear->processor.parameters.valueTreeState.state;
    const auto original = gear->processor.fileData;

    // The first call runs with no "data" property at all. Each later call sets one kind of bad
    // data, and none of them may replace the default.
    gear->loadFileState(); // no "data"
    state.setProperty ("filename", "Broken", nullptr);
    state.setProperty ("data", juce::var (juce::MemoryBlock ("not audio at all", 16)), nullptr);
    gear->loadFileState();
    // Each 4 base64 characters give 3 bytes, so 3·(maxDataBytes/3 + 10) bytes come out, at least
    // 28 bytes past the limit.
    state.setProperty ("data",
                       "base64:" + juce::String::repeatedString ("QUFB", (int) (IRLoaderState::maxDataBytes / 3 + 10)),
                       nullptr);
    gear->loadFileState();
    // The characters are not valid base64.
    state.setProperty ("data", "base64:%%%", nullptr);
    gear->loadFileState();

    EXPECT_EQ (gear->processor.fileName, "Default");
    EXPECT_EQ (gear->processor.fileData, original);
    EXPECT_GT (play (*gear).getMagnitude (0, 1024), 0.01f);
}

TEST (IRLoader, PlayingThroughALoadAllocatesNothing)
{
    auto gear = preparedGear();
    play (*gear);
    ASSERT_TRUE (gear->processor.loadFileData ("New", wav (response (1, 4000), 44100.0)));
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    // The counter covers only the loop, so the earlier allocations of loadFileData are not
    // counted. The 100 blocks play while the new response is handed over.
    testkit::AllocationCounter allocations;
    for (int i = 0; i < 100; ++i)
    {
        juce::dsp::AudioBlock<float> block (buffer);
        juce::dsp::ProcessContextReplacing<float> context (block);
        gear->process (context);
    }
    EXPECT_EQ (allocations.count(), 0);
}
