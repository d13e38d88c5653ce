// The processor on its audio thread: non-finite input, blocks longer than prepared, MIDI
// while the message thread holds a parameter's listeners, and no allocation through gear
// swaps, oversampling changes, MIDI and scene loads.
#include "core/GearFactory.h"
#include "gear/collection/CollectionModels.h"
#include "core/PluginProcessor.h"
#include "tests/testkit/StandInGear.h"
#include "gear/amps/AmpGearFactory.h"
#include "tests/testkit/PendingWork.h"
#include "tests/testkit/LastingThread.h"
#include "tests/testkit/TestKit.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <thread>
#include <condition_variable>
#include <sys/resource.h>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <sstream>
#include <unistd.h>
#include <random>
#include <vector>

namespace
{
// Runs the work on a thread of its own, as the audio device would, and waits for it.
void onAudioThread (const std::function<void()>& work)
{
    std::thread audio (work);
    audio.join();
}

void fillTone (juce::AudioBuffer<float>& buffer, long& position, int channels = 2)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i, ++position)
    {
        const auto v =
            (float) (0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * (double) position / 44100.0));
        for (int ch = 0; ch < channels; ++ch)
            buffer.setSample (ch, i, v);
    }
}

std::unique_ptr<Vessimov2AudioProcessor> makeProcessor (int blockSize, double rate = 44100.0)
{
    auto processor = std::make_unique<Vessimov2AudioProcessor>();
    processor->setRateAndBufferSizeDetails (rate, blockSize);
    processor->prepareToPlay (rate, blockSize);
    return processor;
}

// Lets the rig's loads, swaps and hand-overs finish (its pending-work query), then plays silent
// blocks for the smoothed settings.
void warmUp (Vessimov2AudioProcessor& processor, int blockSize)
{
    ASSERT_TRUE (testkit::settle (processor));
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int i = 0; i < 40; ++i)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
    }
}

juce::MidiBuffer controller (int number, int value)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, number, value), 0);
    return midi;
}

// The models whose gear is a class of its own (not the stand-in, not the empty gear).
juce::StringArray realGearIds()
{
    juce::StringArray ids;
    for (auto& id : getBuiltInModelIds())
    {
        auto gear = createGear (id);
        if (dynamic_cast<StandInGear*> (gear.get()) == nullptr
            && dynamic_cast<BlankFXProcessor*> (gear.get()) == nullptr)
            ids.add (id);
    }
    return ids;
}
} // namespace

TEST (AudioSafety, NonFiniteInputIsSilencedAtTheInputStage)
{
    constexpr int blockSize = 256;
    auto processor = makeProcessor (blockSize);
    warmUp (*processor, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    long position = 0;
    float before = 0.0f;
    for (int i = 0; i < 40; ++i)
    {
        fillTone (buffer, position);
        processor->processBlock (buffer, midi);
        before = buffer.getRMSLevel (0, 0, blockSize);
    }
    ASSERT_GT (before, 1.0e-4f);

    fillTone (buffer, position);
    for (int i = 10; i < 40; ++i)
    {
        buffer.setSample (0, i, std::numeric_limits<float>::quiet_NaN());
        buffer.setSample (1, i,
                          i % 2 == 0 ? std::numeric_limits<float>::infinity()
                                     : -std::numeric_limits<float>::infinity());
    }
    processor->processBlock (buffer, midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i))) << ch << " " << i;

    float after = 0.0f;
    for (int i = 0; i < 10; ++i)
    {
        fillTone (buffer, position);
        processor->processBlock (buffer, midi);
        after = buffer.getRMSLevel (0, 0, blockSize);
    }
    EXPECT_GT (after, 0.5f * before);
    EXPECT_TRUE (std::isfinite (processor->inputLevel.load()));
    EXPECT_TRUE (std::isfinite (processor->outputLevel.load()));
}

TEST (AudioSafety, LongerBlocksPlayInPreparedPiecesWithoutAllocating)
{
    constexpr int prepared = 128;
    auto whole = makeProcessor (prepared);
    auto pieces = makeProcessor (prepared);
    // The cab loaders build their responses on their own threads, at times that differ between
    // two processors: the comparison runs with the cab section off.
    for (auto* processor : { whole.get(), pieces.get() })
        processor->parameters.valueTreeState.getParameter ("cab")->setValueNotifyingHost (0.0f);
    testkit::drainMessages();
    warmUp (*whole, prepared);
    warmUp (*pieces, prepared);

    // The same input, once as blocks of 1000 (odd, above the prepared size) and once as
    // prepared-size blocks: the same output, and nothing allocated.
    long positionA = 0, positionB = 0;
    juce::AudioBuffer<float> longBlock (2, 1000), shortBlock (2, prepared);
    juce::MidiBuffer midi;
    long allocations = 0;
    float largestDifference = 0.0f;
    for (int round = 0; round < 4; ++round)
    {
        fillTone (longBlock, positionA);
        onAudioThread (
            [&]
            {
                testkit::AllocationCounter counter;
                whole->processBlock (longBlock, midi);
                allocations += counter.count();
            });
        for (int start = 0; start < 1000; start += prepared)
        {
            const int length = std::min (prepared, 1000 - start);
            juce::AudioBuffer<float> piece (shortBlock.getArrayOfWritePointers(), 2, length);
            fillTone (piece, positionB);
            pieces->processBlock (piece, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < length; ++i)
                    largestDifference = std::max (largestDifference, std::abs (piece.getSample (ch, i)
                                                                               - longBlock.getSample (ch, start + i)));
        }
    }
    EXPECT_EQ (allocations, 0);
    EXPECT_LT (largestDifference, 1.0e-6f);
    EXPECT_GT (longBlock.getRMSLevel (0, 0, 1000), 1.0e-4f);
}

// A knob moved on the message thread holds the parameter's listener locks while its
// listeners run (the panel's attachment, the state, the processor). MIDI for the same
// parameter on the audio thread must not wait for them: the block finishes while they are
// still held, the sound takes the value in that block, and the listeners hear of it after.
TEST (AudioSafety, MidiDoesNotWaitForTheMessageThreadsListeners)
{
    constexpr int blockSize = 64;
    auto processor = makeProcessor (blockSize);
    processor->midiManager.setControllerForParameter ("Amp Power", 20);
    auto* amp = processor->parameters.valueTreeState.getParameter ("amp");
    ASSERT_NE (amp, nullptr);
    ASSERT_TRUE (processor->ampOn.load());

    struct SlowListener : juce::AudioProcessorParameter::Listener
    {
        std::function<void()> whileHeld;
        juce::Array<float> heard;
        void parameterValueChanged (int, float value) override
        {
            heard.add (value);
            if (auto work = std::exchange (whileHeld, nullptr))
                work();
        }
        void parameterGestureChanged (int, bool) override {}
    } listener;
    amp->addListener (&listener);

    bool finishedWhileHeld = false;
    double blockMs = 0.0;
    std::thread audio;
    juce::WaitableEvent blockDone;
    listener.whileHeld = [&]
    {
        // On the message thread, inside setValueNotifyingHost: the locks are held.
        audio = std::thread (
            [&]
            {
                juce::AudioBuffer<float> buffer (2, blockSize);
                buffer.clear();
                auto midi = controller (20, 0);
                const auto start = juce::Time::getMillisecondCounterHiRes();
                processor->processBlock (buffer, midi);
                blockMs = juce::Time::getMillisecondCounterHiRes() - start;
                blockDone.signal();
            });
        // A block that waits for these locks finishes only once they are let go: the bound
        // only decides when the test fails, so it is as generous as the other tests' bounds.
        finishedWhileHeld = blockDone.wait (30000);
    };
    amp->setValueNotifyingHost (1.0f); // the knob, on the message thread
    audio.join();

    EXPECT_TRUE (finishedWhileHeld) << "the audio thread waited " << blockMs << " ms for the message thread";
    EXPECT_FALSE (processor->ampOn.load()); // the sound took the value in the same block
    EXPECT_EQ (amp->getValue(), 0.0f);
    // The listeners, the state tree's value and the processor hear of it on the message thread.
    EXPECT_TRUE (testkit::pumpUntil ([&] { return listener.heard.size() == 2 && listener.heard[1] == 0.0f; }));
    EXPECT_EQ (processor->parameters.valueTreeState.getRawParameterValue ("amp")->load(), 0.0f);
    amp->removeListener (&listener);
}

// Nor does the audio thread take a lock (a mutex, a juce::CriticalSection, a WaitableEvent's
// signal) in any of these cases, nor in a cabinet rebuild request.
TEST (AudioSafety, NothingAllocatesOrLocksThroughGearSwapsOversamplingMidiAndSceneLoads)
{
    constexpr int blockSize = 256;
    auto processor = makeProcessor (blockSize);
    warmUp (*processor, blockSize);

    const auto ids = realGearIds();
    ASSERT_FALSE (ids.isEmpty());

    // MIDI: controller 20 moves the input volume, 21 the automation slot 1 (which moves the
    // gear's gain where it has one), 30 loads a scene.
    processor->midiManager.setControllerForParameter ("Input Volume", 20);
    processor->midiManager.setControllerForParameter ("Automation 1", 21);
    auto scene = testkit::freshFolder ("audio_safety").getChildFile ("Scene.kvpreset");
    {
        auto source = makeProcessor (blockSize);
        source->ampSlot.setGear (ids[0], nullptr, false);
        ASSERT_TRUE (source->presetManager.savePresetFile (scene));
    }
    processor->midiManager.scenes.add ({ scene, 30 });

    juce::AudioBuffer<float> buffer (2, blockSize);
    long position = 0;
    auto play = [&] (int blocks, int firstController, const juce::String& what)
    {
        long allocations = 0, locks = 0;
        onAudioThread (
            [&]
            {
                for (int b = 0; b < blocks; ++b)
                {
                    fillTone (buffer, position);
                    auto midi = b == 0 && firstController > 0 ? controller (firstController, 64)
                                                              : controller (20, (b * 13) % 128);
                    testkit::LockCounter lockCounter;
                    testkit::AllocationCounter counter;
                    processor->processBlock (buffer, midi);
                    allocations += counter.count();
                    locks += lockCounter.count();
                }
            });
        EXPECT_EQ (allocations, 0) << what;
        EXPECT_EQ (locks, 0) << what;
        testkit::drainMessages();
    };

    // A cabinet rebuild: a moved microphone is posted to the rebuild thread by the audio thread
    // (after 2048 samples), the rebuild's response swapped in there too.
    for (auto* cab : processor->cabSlots)
        if (auto* manager = cab->getNewestGear()->getParameterManager())
            if (auto* x = manager->valueTreeState.getParameter ("x"))
                x->setValueNotifyingHost (0.6f);
    play (12, 0, "cabinet rebuild");

    for (auto& id : ids)
    {
        SCOPED_TRACE (id);
        auto* slot = getAmpGearModelIds().contains (id) ? &processor->ampSlot : processor->preSlots[0];
        slot->setGear (id, nullptr, false); // swapped in by the next block
        if (auto* manager = slot->getNewestGear()->getParameterManager())
            if (manager->parameterIds.contains ("gain"))
                manager->setAutomationSlot ({ "gain", 1 });
        play (6, 21, id + ": swap and automation");
        for (int os : { 1, 2, 0 })
        {
            slot->oversampling.store (os);
            play (4, 0, id + ": oversampling " + juce::String (os));
        }
    }

    // A scene: requested by MIDI on the audio thread, loaded on the message thread, every
    // slot's new gear swapped in by the next block.
    play (1, 30, "scene request");
    ASSERT_TRUE (testkit::pumpUntil ([&] { return processor->ampSlot.isSwapPending(); }));
    play (6, 0, "scene swap");
    EXPECT_EQ (processor->ampSlot.getPlayingGear()->getName(), createGear (ids[0])->getName());
}

// A gear swapped into a slot that oversamples starts at the slot's factor: the message thread
// prepared it there. No factor change (a fade to silence, the stages prepared again on the
// audio thread, a fade back in) follows the swap.
using testkit::LastingThread;

long threadPageFaults()
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// A gear swapped into a playing rig takes no page faults in its first blocks: what it plays
// with was written where it was built (a page first written on the audio thread costs a fault,
// and a new convolution engine has dozens). The first pass runs each gear's code once.
TEST (AudioSafety, SwappedInGearTakesNoPageFaultsInItsFirstBlocks)
{
    // Made before measuring: the Desktop's construction forks (a theme query), after which every
    // page the process writes faults once. The app makes it at start-up.
    juce::Desktop::getInstance();
    constexpr int blockSize = 128;
    auto processor = makeProcessor (blockSize, 48000.0);
    warmUp (*processor, blockSize);
    LastingThread audio;
    juce::AudioBuffer<float> buffer (2, blockSize);
    long position = 0;
    auto play = [&] (int blocks)
    {
        long faults = 0;
        audio.perform (
            [&]
            {
                juce::MidiBuffer midi;
                for (int b = 0; b < blocks; ++b)
                {
                    fillTone (buffer, position);
                    const long before = threadPageFaults();
                    processor->processBlock (buffer, midi);
                    faults += threadPageFaults() - before;
                }
            });
        testkit::drainMessages();
        return faults;
    };

    auto* slot = processor->preSlots[0];
    for (int pass = 0; pass < 2; ++pass)
        for (const char* id : { "CabLoader", "IRLoader", "Chorus", "Tumbrel", "KVVerb", "Carvash", "Pellsworth" })
        {
            SCOPED_TRACE (id);
            slot->setGear (id, nullptr, false);
            ASSERT_TRUE (testkit::waitForWorkOffAudioThread (*processor));
            const long faults = play (40);
            if (pass == 1)
                EXPECT_EQ (faults, 0);
        }
}

namespace
{
// The pages of the process's code (readable and executable mappings of files) that its page
// tables lack, by the kernel's page map: "<file> page <n>" each.
std::vector<std::string> unmappedCodePages()
{
    std::vector<std::string> missing;
    const int pageMap = ::open ("/proc/self/pagemap", O_RDONLY);
    if (pageMap < 0)
        return { "no page map" };
    const auto pageSize = (unsigned long long) sysconf (_SC_PAGESIZE);
    constexpr unsigned long long presentBit = 1ull << 63;
    std::ifstream maps ("/proc/self/maps");
    for (std::string line; std::getline (maps, line);)
    {
        std::istringstream fields (line);
        std::string range, permissions, offset, device, inode, path;
        fields >> range >> permissions >> offset >> device >> inode >> path;
        if (permissions.size() < 3 || permissions[0] != 'r' || permissions[2] != 'x' || path.empty() || path[0] != '/')
            continue;
        const auto dash = range.find ('-');
        const auto start = std::stoull (range.substr (0, dash), nullptr, 16);
        const auto end = std::stoull (range.substr (dash + 1), nullptr, 16);
        std::vector<unsigned long long> entries ((size_t) ((end - start) / pageSize));
        const auto bytes = (ssize_t) (entries.size() * sizeof (entries[0]));
        if (pread (pageMap, entries.data(), (size_t) bytes, (off_t) (start / pageSize * sizeof (entries[0]))) != bytes)
            missing.push_back (path + " unreadable");
        for (size_t i = 0; i < entries.size(); ++i)
            if ((entries[i] & presentBit) == 0)
                missing.push_back (path + " page " + std::to_string (i));
    }
    ::close (pageMap);
    return missing;
}
} // namespace

// Code run for the first time on the audio thread (a swapped-in gear's first block, a rare branch
// of the maths library such as exp's underflow) faults unless its page is mapped, and which pages
// are depends on what ran near them: a gear handed to a slot finds every page of code mapped.
TEST (AudioSafety, AGearHandedToASlotFindsEveryPageOfCodeMapped)
{
    if (::access ("/proc/self/pagemap", R_OK) != 0)
        GTEST_SKIP() << "the kernel's page map cannot be read here";
    Vessimov2::Vessimo slot (nullptr, false);
    slot.setGear ("Norvast", nullptr, false);
    const auto missing = unmappedCodePages();
    EXPECT_TRUE (missing.empty()) << missing.size() << " pages, the first " << missing.front();
}

TEST (AudioSafety, SwappedInGearStartsAtTheSlotsOversampling)
{
    constexpr int blockSize = 256, blocks = 80; // more than the longest factor fade (0.2 s)
    // Amps on the amp core (Carvash, Zentor) and on the generic channel (Grallow), a
    // collection model's tube bank (Pellsworth).
    for (const char* id : { "Carvash", "Zentor", "Grallow", "Pellsworth" })
    {
        SCOPED_TRACE (id);
        auto processor = makeProcessor (blockSize);
        warmUp (*processor, blockSize);
        auto* slot = processor->preSlots[0];
        slot->oversampling.store (2);
        slot->setGear (id, nullptr, false);

        juce::AudioBuffer<float> buffer (2, blockSize);
        long position = 0;
        std::vector<float> levels;
        onAudioThread (
            [&]
            {
                for (int b = 0; b < blocks; ++b)
                {
                    fillTone (buffer, position);
                    juce::dsp::AudioBlock<float> block (buffer);
                    juce::dsp::ProcessContextReplacing<float> context (block);
                    slot->process (context);
                    levels.push_back (buffer.getRMSLevel (0, 0, blockSize));
                }
            });
        ASSERT_EQ (slot->getPlayingGear()->getName(), createGear (id)->getName());
        const float steady = levels.back();
        ASSERT_GT (steady, 1.0e-3f);
        // After the first blocks (the gear's own settling), no block is faded down.
        const auto quietest = std::min_element (levels.begin() + 8, levels.end());
        EXPECT_GT (*quietest, 0.3f * steady) << "block " << (quietest - levels.begin());
        testkit::drainMessages();
    }
}

TEST (AudioSafety, AllocationCounterSeesTheCAllocators)
{
    long counted = 0;
    onAudioThread (
        [&]
        {
            testkit::AllocationCounter counter;
            void* a = std::malloc (16);
            void* b = std::calloc (4, 8);
            a = std::realloc (a, 64);
            auto* c = new int (3);
            counted = counter.count();
            delete c;
            std::free (a);
            std::free (b);
        });
    EXPECT_GE (counted, 4);
}

// The lock counter sees the locks the audio thread must not take: a std::mutex, a
// juce::CriticalSection, a WaitableEvent's signal and the message manager's thread query.
TEST (AudioSafety, LockCounterSeesMutexesEventsAndTheMessageThreadQuery)
{
    long counted = 0, query = 0;
    std::mutex mutex;
    juce::CriticalSection section;
    juce::WaitableEvent event;
    onAudioThread (
        [&]
        {
            testkit::LockCounter counter;
            {
                const std::lock_guard<std::mutex> lock (mutex);
            }
            {
                const juce::ScopedLock lock (section);
            }
            event.signal();
            counted = counter.count();
            testkit::LockCounter queryCounter;
            (void) juce::MessageManager::existsAndIsCurrentThread();
            query = queryCounter.count();
        });
    EXPECT_GE (counted, 3);
    EXPECT_GE (query, 1);
}

// Every parameter of the processor set to NaN or an infinity, through the host's parameter
// path, the automation path MIDI drives (on the audio thread) and the processor's state: it
// takes its default (an infinite normalised value from a host clamps to the range's end), its
// listeners hear a finite value and the output stays finite.
TEST (AudioSafety, NonFiniteParameterValuesTakeTheDefault)
{
    constexpr int blockSize = 256;
    auto processor = makeProcessor (blockSize);
    warmUp (*processor, blockSize);
    auto& parameters = processor->parameters;
    auto& state = parameters.valueTreeState;

    juce::AudioBuffer<float> buffer (2, blockSize);
    long position = 0;
    auto playsFinite = [&]
    {
        for (int b = 0; b < 3; ++b)
        {
            fillTone (buffer, position);
            juce::MidiBuffer midi;
            processor->processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)))
                        return false;
        }
        return true;
    };
    auto check = [&] (const juce::String& id, bool mustBeDefault, const juce::String& what)
    {
        auto* parameter = state.getParameter (id);
        EXPECT_TRUE (std::isfinite (parameter->getValue())) << what;
        EXPECT_TRUE (std::isfinite (state.getRawParameterValue (id)->load())) << what;
        if (mustBeDefault)
            EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue()) << what;
    };

    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };
    const juce::String badNames[] = { "NaN", "+inf", "-inf" };
    ASSERT_TRUE (parameters.parameterIds.contains ("cabmix"));
    for (auto& id : parameters.parameterIds)
        for (size_t v = 0; v < std::size (bad); ++v)
        {
            auto* parameter = state.getParameter (id);
            ASSERT_NE (parameter, nullptr) << id;

            const auto host = id + " = " + badNames[v] + " from the host";
            parameter->setValueNotifyingHost (bad[v]);
            check (id, v == 0, host);
            EXPECT_TRUE (playsFinite()) << host;
            parameter->setValueNotifyingHost (parameter->getDefaultValue());

            if (id.startsWith ("Automation"))
                continue;
            const auto automation = id + " = " + badNames[v] + " through automation on the audio thread";
            parameters.setAutomationSlot ({ id, 1 });
            onAudioThread ([&] { parameters.setAutomationValue (1, bad[v]); });
            check (id, v == 0, automation);
            EXPECT_TRUE (playsFinite()) << automation;
            parameters.setAutomationSlot ({ id, 0 });
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
        }

    // The state: every parameter at once (each is checked on its own).
    for (size_t v = 0; v < std::size (bad); ++v)
    {
        juce::MemoryBlock data;
        processor->getStateInformation (data);
        auto tree = juce::ValueTree::readFromData (data.getData(), data.getSize());
        ASSERT_TRUE (tree.isValid());
        int written = 0;
        for (auto child : tree)
            if (child.hasType ("PARAM"))
            {
                child.setProperty ("value", bad[v], nullptr);
                ++written;
            }
        ASSERT_GE (written, parameters.parameterIds.size());
        juce::MemoryOutputStream out;
        tree.writeToStream (out);
        processor->setStateInformation (out.getData(), (int) out.getDataSize());
        for (auto& id : parameters.parameterIds)
            check (id, true, id + " = " + badNames[v] + " from the state");
        EXPECT_TRUE (playsFinite()) << badNames[v] << " from the state";
        testkit::drainMessages();
    }
}

namespace
{
double threadCpuMs()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1.0e3 + (double) t.tv_nsec * 1.0e-6;
}

// Random gear in random slots and random parameter values, as a user, a host, presets and
// states would send them, on the message thread between runs of the audio thread.
struct SwapStress
{
    Vessimov2AudioProcessor& processor;
    std::mt19937 random;
    juce::StringArray ids = []
    {
        auto all = getBuiltInModelIds();
        all.addArray (Collection::displayNames (false));
        all.addArray (Collection::displayNames (true));
        return all;
    }();

    int pick (int count) { return std::uniform_int_distribution<int> (0, count - 1) (random); }
    float unit() { return std::uniform_real_distribution<float> (0.0f, 1.0f) (random); }

    Vessimov2::Vessimo* anySlot() { return processor.getSlot (Vessimov2AudioProcessor::slotNames()[pick (13)]); }

    void swapGear (int count)
    {
        for (int i = 0; i < count; ++i)
            anySlot()->setGear (pick (8) == 0 ? juce::String ("none") : ids[pick (ids.size())], nullptr, false);
    }

    // A value far outside any range, a huge one, a non-finite one or an ordinary one: the odd
    // ones through the state tree (as a preset or a host's state brings them), ordinary ones
    // through the parameter.
    void setValue (KorvaneBase::ParameterManager& manager, const juce::StringArray& untouched = {})
    {
        if (manager.parameterIds.isEmpty())
            return;
        const auto id = manager.parameterIds[pick (manager.parameterIds.size())];
        auto* parameter = manager.valueTreeState.getParameter (id);
        if (parameter == nullptr || id.startsWith ("Automation") || untouched.contains (id))
            return;
        const auto& range = parameter->getNormalisableRange();
        const float odd[] = { 1.0e30f, -1.0e30f, range.end + 10.0f * (range.end - range.start),
                              range.start - 10.0f * (range.end - range.start),
                              std::numeric_limits<float>::quiet_NaN() };
        const int kind = pick (8);
        if (kind < 5)
        {
            for (auto child : manager.valueTreeState.state)
                if (child.hasType ("PARAM") && child.getProperty ("id").toString() == id)
                    child.setProperty ("value", odd[kind], nullptr);
        }
        else
            parameter->setValueNotifyingHost (unit());
    }

    void setValues (int count)
    {
        for (int i = 0; i < count; ++i)
        {
            if (pick (4) == 0)
            {
                // The processor's own, but not the sections' power: a section switched off
                // plays none of its slots, so their swaps would wait.
                setValue (processor.parameters, { "amp", "pre", "post", "cab" });
                continue;
            }
            if (auto* manager = anySlot()->getNewestGear()->getParameterManager())
                setValue (*manager);
        }
    }
};
} // namespace

// Random gear swaps in every slot among all model ids, random and absurd parameter values and
// preset loads, a few blocks apart: every block's output is finite and within +-16 after the
// output volume. Each block's thread CPU time is measured; the worst is printed.
TEST (AudioSafety, RandomSwapsAndValuesKeepTheOutputFiniteAndBounded)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 128, rounds = 36, blocksPerRound = 8;
    auto processor = makeProcessor (blockSize, rate);
    warmUp (*processor, blockSize);

    SwapStress stress { *processor, std::mt19937 (20261214u) };
    juce::MemoryBlock preset, initial;
    processor->getStateInformation (preset);
    initial = preset;

    juce::AudioBuffer<float> buffer (2, blockSize);
    long position = 0;
    double worstMs = 0.0, totalMs = 0.0;
    std::vector<double> blockMs;
    blockMs.reserve ((size_t) (rounds * blocksPerRound));
    juce::String worstAt;
    float largest = 0.0f;
    int badBlocks = 0;
    juce::String firstBad;
    for (int round = 0; round < rounds; ++round)
    {
        juce::String what = "swaps";
        stress.swapGear (1 + stress.pick (13));
        stress.setValues (4 + stress.pick (8));
        if (round % 6 == 5)
        {
            processor->setStateInformation (preset.getData(), (int) preset.getSize());
            what << ", preset";
        }
        else if (round % 6 == 2)
            processor->getStateInformation (preset);

        onAudioThread (
            [&]
            {
                for (int b = 0; b < blocksPerRound; ++b)
                {
                    fillTone (buffer, position);
                    juce::MidiBuffer midi;
                    const double start = threadCpuMs();
                    processor->processBlock (buffer, midi);
                    const double ms = threadCpuMs() - start;
                    totalMs += ms;
                    blockMs.push_back (ms);
                    if (ms > worstMs)
                    {
                        worstMs = ms;
                        worstAt = "round " + juce::String (round) + " (" + what + "), block " + juce::String (b);
                    }
                    bool bad = false;
                    for (int ch = 0; ch < 2; ++ch)
                        for (int i = 0; i < blockSize; ++i)
                        {
                            const float x = buffer.getSample (ch, i);
                            bad = bad || ! (std::abs (x) <= 16.0f);
                            if (std::isfinite (x))
                                largest = std::max (largest, std::abs (x));
                        }
                    if (bad && badBlocks++ == 0)
                        firstBad = "round " + juce::String (round) + ", block " + juce::String (b);
                }
            });
        testkit::drainMessages();
    }
    std::sort (blockMs.begin(), blockMs.end(), std::greater<>());
    std::cout << "[ cpu      ] worst block " << worstMs << " ms of thread CPU at " << worstAt << "; second "
              << blockMs[1] << " ms, 99th percentile " << blockMs[blockMs.size() / 100] << " ms, mean "
              << totalMs / (rounds * blocksPerRound) << " ms; largest finite sample " << largest << std::endl;
    EXPECT_EQ (badBlocks, 0) << "first at " << firstBad << "; largest finite sample " << largest;

    // Nothing silenced the rig for good: the first state plays again.
    processor->setStateInformation (initial.getData(), (int) initial.getSize());
    EXPECT_TRUE (testkit::pumpUntil (
        [&]
        {
            fillTone (buffer, position);
            juce::MidiBuffer midi;
            processor->processBlock (buffer, midi);
            return buffer.getRMSLevel (0, 0, blockSize) > 1.0e-3f;
        },
        20000));
}
