// Every model the factory builds (amps at each voicing, effects, collection models, the cab and
// IR loaders, players) renders a fixed stereo input; the hashes of the outputs must equal the
// checked-in ones in data/sound-hashes.txt. RIG_WRITE_SOUND_HASHES=1 rewrites that file.
#include <gtest/gtest.h>
#include "core/GearFactory.h"
#include "base/BuiltInLayouts.h"
#include "gear/amps/AmpGearFactory.h"
#include "gear/effects/EffectGearFactory.h"
#include "players/NAMPlayer.h"
#include "tests/testkit/GuitarSignal.h"
#include "tests/testkit/TestKit.h"
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 128;
constexpr int blocks = 94; // a quarter of a second: past the delays' default times
constexpr int shards = 8;  // parts rendered by separate tests, so that they can run in parallel

using Settings = std::vector<std::pair<const char*, float>>;

// The settings that select each voicing (channel) of an amp, applied in order to a fresh gear.
// Every amp the amp factory builds has a row.
const std::map<juce::String, std::vector<Settings>> ampVoicings {
    { "_Torbek", { { { "ch", 0.0f } }, { { "ch", 1.0f } } } },
    { "Carvash", { { { "channel", 0.0f } }, { { "channel", 1.0f } }, { { "channel", 2.0f } } } },
    { "Grallow", { { { "channel", 0.0f } }, { { "channel", 1.0f } } } },
    { "Thrennic", { { { "channel", 0.0f } }, { { "channel", 1.0f } } } },
    { "Seltharn", { { { "channel", 0.0f } }, { { "channel", 1.0f } } } },
    { "Ammerlin", { { { "channel", 0.0f } }, { { "channel", 1.0f } }, { { "channel", 2.0f } } } },
    { "Kettrix",
      { { { "cl", 0.0f }, { "cr", 0.0f }, { "ld", 0.0f }, { "ld", 1.0f } },
        { { "ld", 0.0f }, { "cl", 0.0f }, { "cr", 0.0f }, { "cr", 1.0f } },
        { { "ld", 0.0f }, { "cr", 0.0f }, { "cl", 0.0f }, { "cl", 1.0f } } } },
    { "QuenlowHaldrun", { {} } },
    { "Rudoda",
      { { { "orangeRedChannel", 1.0f } },
        { { "orangeRedChannel", 0.0f }, { "greenChannel", 0.0f } },
        { { "orangeRedChannel", 0.0f }, { "greenChannel", 1.0f } } } },
    { "Oskerin", { { { "lead", 0.0f } }, { { "lead", 1.0f } } } },
    { "Dravok",
      { { { "RD", 0.0f }, { "RD", 1.0f } }, { { "FT", 0.0f }, { "FT", 1.0f } }, { { "CL", 0.0f }, { "CL", 1.0f } } } },
    { "Tarquess", { { { "channel", 0.0f } }, { { "channel", 1.0f } } } },
    { "Pindlewick",
      { { { "boost", 0.0f }, { "chan", 0.0f } }, { { "chan", 1.0f } }, { { "chan", 1.0f }, { "boost", 1.0f } } } },
    { "Sybrand", { { { "channel", 0.0f } }, { { "channel", 1.0f } }, { { "channel", 2.0f } } } },
    { "Yolvek", { { { "b", 0.0f }, { "a", 1.0f } }, { { "a", 0.0f }, { "b", 1.0f } } } },
    { "Brindor", { { { "clean", 0.0f }, { "crunch", 1.0f } }, { { "crunch", 0.0f }, { "clean", 1.0f } } } },
    { "Vaylith", { { { "channel", 0.0f } }, { { "channel", 1.0f } } } },
    { "Zentor", { { { "channel", 0.0f } }, { { "channel", 1.0f } } } },
};

// A gear rendered with a voicing ("-": the defaults; "knobs": every continuous parameter moved
// off its default) and, for the NAM player, a model file.
struct Case
{
    juce::String id, voicing;
    Settings settings;
    juce::File modelFile;
    bool knobs = false;

    juce::String key() const { return id + " " + voicing; }
};

juce::String labelOf (const Settings& settings)
{
    juce::StringArray parts;
    for (const auto& [id, value] : settings)
        parts.add (juce::String (id) + "=" + juce::String (value));
    return parts.isEmpty() ? juce::String ("-") : parts.joinIntoString (",");
}

const std::vector<Case>& allCases()
{
    static const auto list = []
    {
        std::vector<Case> cases;
        const auto effects = getEffectGearModelIds();
        for (const auto& id : getBuiltInModelIds())
        {
            const auto voicings = ampVoicings.find (id);
            if (voicings == ampVoicings.end())
                cases.push_back ({ id, "-", {}, {} });
            else
                for (const auto& settings : voicings->second)
                    cases.push_back ({ id, labelOf (settings), settings, {} });
            // Several effects play their input unchanged at their defaults.
            if (effects.contains (id))
                cases.push_back ({ id, "knobs", {}, {}, true });
        }
        for (const auto* names : { &collectionAmpNames, &collectionPedalNames })
            for (const auto& name : *names)
                cases.push_back ({ name.replaceCharacter (' ', '_'), "-", {}, {} });
        for (const char* model : { "synth_wavenet_gated.nam", "synth_lstm_2layer.nam" })
            cases.push_back ({ "NAMPlayer",
                               juce::String ("model=") + model,
                               {},
                               juce::File (RIG_NAM_TEST_DATA).getChildFile (model) });
        return cases;
    }();
    return list;
}

// Left: the test kit's plucked strings, the end of the low E and the A's attack; right, quieter:
// the end of the A and the D's attack.
const juce::AudioBuffer<float>& input()
{
    static const auto buffer = []
    {
        const auto strings = testkit::pluckedStrings (rate, 1);
        const int length = blocks * blockSize;
        juce::AudioBuffer<float> b (2, length);
        b.copyFrom (0, 0, strings, 0, (int) (rate * 0.4), length);
        b.copyFrom (1, 0, strings, 0, (int) (rate * 0.9), length);
        b.applyGain (1, 0, length, 0.8f);
        return b;
    }();
    return buffer;
}

void play (GearProcessor& gear, juce::AudioBuffer<float>& buffer)
{
    juce::dsp::AudioBlock<float> block (buffer);
    juce::dsp::ProcessContextReplacing<float> context (block);
    gear.process (context);
}

// Lets the gear finish what it has pending: work off the audio thread while the message loop
// is served, then silent blocks for the audio thread's part, as testkit::settle does for the
// processor.
bool settle (GearProcessor& gear)
{
    juce::AudioBuffer<float> silence (2, blockSize);
    for (int block = 0; block <= 10000; ++block)
    {
        if (! testkit::pumpUntil ([&] { return ! gear.getPendingWork().offAudioThread; }, 60000))
            return false;
        if (! gear.getPendingWork().awaitingBlocks)
            return true;
        silence.clear();
        play (gear, silence);
    }
    return false;
}

juce::uint64 fnv1a (const juce::AudioBuffer<float>& buffer)
{
    juce::uint64 hash = 14695981039346656037ull;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            juce::uint32 bits;
            const float v = buffer.getSample (ch, i);
            std::memcpy (&bits, &v, sizeof bits);
            for (int byte = 0; byte < 4; ++byte)
            {
                hash ^= (bits >> (8 * byte)) & 0xffu;
                hash *= 1099511628211ull;
            }
        }
    return hash;
}

// The hash of the gear's output, or an error text.
juce::String render (const Case& c)
{
    auto gear = createGear (c.id);
    if (gear->getParameterManager() == nullptr)
        return "error: no gear";
    gear->prepare ({ rate, (juce::uint32) blockSize, 2 });
    for (const auto& [id, value] : c.settings)
    {
        auto* p = gear->getParameterManager()->valueTreeState.getParameter (id);
        if (p == nullptr)
            return juce::String ("error: no parameter ") + id;
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }
    if (c.knobs)
    {
        // Continuous parameters at 30 % or 70 % of their travel, in turn; switches and
        // automation slots keep their defaults.
        auto& manager = *gear->getParameterManager();
        int index = 0;
        for (const auto& id : manager.parameterIds)
            if (auto* p = dynamic_cast<juce::AudioParameterFloat*> (manager.valueTreeState.getParameter (id));
                p != nullptr && ! id.startsWith ("Automation"))
                p->setValueNotifyingHost (index++ % 2 == 0 ? 0.3f : 0.7f);
    }
    if (c.modelFile != juce::File())
    {
        auto* nam = dynamic_cast<NAMPlayerProcessor*> (gear.get());
        if (nam == nullptr || ! nam->player.loadModelFile (c.modelFile))
            return "error: model not loaded";
    }
    if (! testkit::drainMessages() || ! settle (*gear))
        return "error: did not settle";

    juce::AudioBuffer<float> output (input());
    juce::AudioBuffer<float> block (2, blockSize);
    for (int start = 0; start < output.getNumSamples(); start += blockSize)
    {
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, output, ch, start, blockSize);
        play (*gear, block);
        for (int ch = 0; ch < 2; ++ch)
            output.copyFrom (ch, start, block, ch, 0, blockSize);
    }
    return juce::String::toHexString ((juce::int64) fnv1a (output)).paddedLeft ('0', 16);
}

juce::File hashFile()
{
    return juce::File (RIG_STATE_TEST_DATA).getChildFile ("sound-hashes.txt");
}

std::map<juce::String, juce::String> readHashes()
{
    std::map<juce::String, juce::String> recorded;
    juce::StringArray lines;
    lines.addLines (hashFile().loadFileAsString());
    for (const auto& line : lines)
        if (line.isNotEmpty() && ! line.startsWith ("#"))
            recorded[line.upToLastOccurrenceOf (" ", false, false)] = line.fromLastOccurrenceOf (" ", false, false);
    return recorded;
}

bool writing()
{
    return std::getenv ("RIG_WRITE_SOUND_HASHES") != nullptr;
}

const char* const fileHeader =
    "# Hashes (FNV-1a 64 over the float bits, left then right) of every model's output for the\n"
    "# sound-hash test (tests/state/SoundHashTest.cpp): model id, voicing (\"-\": defaults), hash.\n"
    "# Made by the Debug test build (sanitizers on, -ffp-contract=off). To rewrite this file, run\n"
    "#   RIG_WRITE_SOUND_HASHES=1 build/test/tests/test_state --gtest_filter='*SoundHash*'\n"
    "# (one process: each part of the test writes its own lines into this file).\n";

// Writes the hashes given over the recorded ones, in case order; keys no case has are dropped.
bool writeHashes (const std::map<juce::String, juce::String>& update)
{
    auto hashes = readHashes();
    for (const auto& [key, hash] : update)
        hashes[key] = hash;
    juce::String text (fileHeader);
    for (const auto& c : allCases())
        if (const auto found = hashes.find (c.key()); found != hashes.end())
            text << c.key() << " " << found->second << "\n";
    return hashFile().replaceWithText (text);
}

class SoundHash : public ::testing::TestWithParam<int>
{};

} // namespace

TEST (SoundHashCases, EveryCaseHasARecordedHash)
{
    // Every amp has its voicings listed.
    for (const auto& id : getAmpGearModelIds())
        EXPECT_EQ (ampVoicings.count (id), 1u) << id << " has no voicing row";
    if (writing())
        return;

    auto recorded = readHashes();
    ASSERT_FALSE (recorded.empty()) << "no hashes in " << hashFile().getFullPathName();
    juce::StringArray differences;
    for (const auto& c : allCases())
        if (recorded.erase (c.key()) == 0)
            differences.add ("new (no recorded hash): " + c.key());
    for (const auto& [key, hash] : recorded)
        differences.add ("missing (recorded, no longer rendered): " + key);
    EXPECT_TRUE (differences.isEmpty()) << differences.joinIntoString ("\n");
}

TEST_P (SoundHash, ModelsSoundAsRecorded)
{
    std::map<juce::String, juce::String> rendered;
    const auto& cases = allCases();
    for (size_t i = (size_t) GetParam(); i < cases.size(); i += shards)
        rendered[cases[i].key()] = render (cases[i]);

    if (writing())
    {
        ASSERT_TRUE (writeHashes (rendered)) << hashFile().getFullPathName();
        std::cout << "[ written  ] " << rendered.size() << " hashes to " << hashFile().getFullPathName() << std::endl;
        return;
    }

    const auto recorded = readHashes();
    juce::StringArray differences;
    for (const auto& [key, hash] : rendered)
        if (const auto found = recorded.find (key); found != recorded.end() && found->second != hash)
            differences.add (key + ": recorded " + found->second + ", now " + hash);
    EXPECT_TRUE (differences.isEmpty()) << differences.size() << " of " << rendered.size() << " renders differ:\n"
                                        << differences.joinIntoString ("\n");
}

INSTANTIATE_TEST_SUITE_P (Part, SoundHash, ::testing::Range (0, shards));
