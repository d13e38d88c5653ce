// "rig_bench --swaps": the audio thread's cost while gear changes. Every block's thread CPU
// time (the time the thread ran, not the time it waited for a core) is recorded, with the
// event that came before it:
//  - one gear at a time: each model swapped into a slot, then its oversampling changed
//    (through the fade, the factor change and back), the worst block of each;
//  - a seeded random run: swaps in every slot among all model ids, oversampling changes,
//    parameter values, preset loads (the host's state) and scene loads (by MIDI);
// and prints the worst blocks, the percentiles and the events behind the worst ones.
// Run it pinned to one core: taskset -c 3 rig_bench --swaps [rounds] [seed] [model,model...]
#include "bench/Bench.h"
#include "base/CodePages.h"
#include "tests/testkit/LastingThread.h"
#include "core/GearFactory.h"
#include "core/PluginProcessor.h"
#include "gear/collection/CollectionModels.h"
#include <juce_events/juce_events.h>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/resource.h>
#include <mutex>
#include <pthread.h>
#include <random>
#include <thread>

namespace
{
double threadCpuMs()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1.0e3 + (double) t.tv_nsec * 1.0e-6;
}

// The blocks of one round run on a thread of its own that lives for the whole run.
using AudioThread = testkit::LastingThread;

// Serves the message queue until a marker posted last has run.
void drainMessages()
{
    for (int i = 0; i < 3; ++i)
    {
        auto ran = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([ran] { ran->store (true); });
        while (! ran->load())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
}

// Page faults of the calling thread: memory first touched on the audio thread (a buffer
// allocated but never written where it was built) costs a fault per page.
long threadPageFaults()
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

struct Block
{
    double ms;
    long faults;
    int event; // index into the event texts
    int index; // the block's number after the event
};

struct Probe
{
    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 128;

    Vessimov2AudioProcessor processor;
    AudioThread audio { "rig_audio" };
    juce::AudioBuffer<float> buffer { 2, blockSize };
    long position = 0;
    std::vector<Block> blocks;
    juce::StringArray events;

    Probe()
    {
        // JUCE's Desktop, made on the first panel a swap builds, starts a child process (the
        // desktop theme query): the fork leaves every page of the process copy-on-write, and
        // the audio thread's next write to each page faults. The app makes it at start-up.
        juce::Desktop::getInstance();
        processor.setPlayConfigDetails (2, 2, rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
        // The records never grow on the audio thread, and their pages are touched here.
        blocks.resize (1 << 20);
        blocks.clear();
        play (64, "warm-up");
        blocks.clear();
        events.clear();
    }

    void fill()
    {
        for (int i = 0; i < blockSize; ++i, ++position)
        {
            const double t = (double) (position % 12000) / rate;
            const auto v =
                (float) (0.3 * std::exp (-t * 6.0) * std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * t));
            buffer.setSample (0, i, v);
            buffer.setSample (1, i, v);
        }
    }

    // Plays the blocks after an event; the first block gets the MIDI.
    double play (int count, const juce::String& event, const juce::MidiBuffer& firstMidi = {})
    {
        events.add (event);
        const int eventIndex = events.size() - 1;
        double worst = 0.0;
        audio.perform (
            [&]
            {
                for (int b = 0; b < count; ++b)
                {
                    fill();
                    juce::MidiBuffer midi;
                    if (b == 0)
                        midi = firstMidi;
                    const long faults = threadPageFaults();
                    const double start = threadCpuMs();
                    processor.processBlock (buffer, midi);
                    const double ms = threadCpuMs() - start;
                    blocks.push_back ({ ms, threadPageFaults() - faults, eventIndex, b });
                    worst = std::max (worst, ms);
                }
            });
        drainMessages();
        return worst;
    }
};

juce::StringArray allModelIds()
{
    auto ids = getBuiltInModelIds();
    ids.addArray (Collection::displayNames (false));
    ids.addArray (Collection::displayNames (true));
    ids.removeDuplicates (false);
    return ids;
}

void report (const char* title, std::vector<Block> blocks, const juce::StringArray& events, int shown)
{
    if (blocks.empty())
        return;
    // What a block cost beyond the median block after the same event (the rig's own cost,
    // which a dozen oversampled gears make large): the preparation an event left to it.
    std::vector<double> excess;
    {
        std::vector<std::vector<double>> perEvent ((size_t) events.size());
        for (auto& b : blocks)
            perEvent[(size_t) b.event].push_back (b.ms);
        std::vector<double> medians;
        for (auto& list : perEvent)
        {
            std::sort (list.begin(), list.end());
            medians.push_back (list.empty() ? 0.0 : list[list.size() / 2]);
        }
        for (auto& b : blocks)
            excess.push_back (b.ms - medians[(size_t) b.event]);
        std::sort (excess.begin(), excess.end(), std::greater<>());
    }
    std::sort (blocks.begin(), blocks.end(), [] (const Block& a, const Block& b) { return a.ms > b.ms; });
    auto rank = [&] (double fraction)
    { return blocks[(size_t) std::min ((double) blocks.size() - 1, fraction * (double) blocks.size())].ms; };
    double total = 0.0;
    long faults = 0;
    for (auto& b : blocks)
    {
        total += b.ms;
        faults += b.faults;
    }
    std::printf ("\n%s: %zu blocks of %d samples at %.0f Hz (budget %.2f ms)\n", title, blocks.size(), Probe::blockSize,
                 Probe::rate, 1000.0 * Probe::blockSize / Probe::rate);
    std::printf ("  worst %.3f ms, 99.9th percentile %.3f ms, 99th %.3f ms, median %.3f ms, mean %.3f ms\n",
                 blocks[0].ms, rank (0.001), rank (0.01), rank (0.5), total / (double) blocks.size());
    std::printf ("  page faults on the audio thread: %ld\n", faults);
    std::printf (
        "  beyond the median block after the same event: worst %.3f ms, 99.9th percentile %.3f ms, 99th %.3f ms\n",
        excess[0], excess[std::min (excess.size() - 1, excess.size() / 1000)],
        excess[std::min (excess.size() - 1, excess.size() / 100)]);
    for (int i = 0; i < shown && i < (int) blocks.size(); ++i)
        std::printf ("  %8.3f ms %5ld faults  block %d after: %s\n", blocks[(size_t) i].ms, blocks[(size_t) i].faults,
                     blocks[(size_t) i].index, events[blocks[(size_t) i].event].toRawUTF8());
    // The blocks that took the most page faults (memory first touched on the audio thread).
    std::stable_sort (blocks.begin(), blocks.end(),
                      [] (const Block& a, const Block& b) { return a.faults > b.faults; });
    std::printf ("  the most page faults:\n");
    for (int i = 0; i < shown && i < (int) blocks.size() && blocks[(size_t) i].faults > 0; ++i)
        std::printf ("  %8.3f ms %5ld faults  block %d after: %s\n", blocks[(size_t) i].ms, blocks[(size_t) i].faults,
                     blocks[(size_t) i].index, events[blocks[(size_t) i].event].toRawUTF8());
}
} // namespace

namespace rigbench
{
int runSwapProbe (int rounds, unsigned seed, const std::string& models)
{
    // A fresh user folder: the probe saves preset files and must not touch the real ones.
    auto home =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("rig_bench_swaps", "");
    home.getChildFile ("config").createDirectory();
    home.getChildFile ("data").createDirectory();
    setenv ("XDG_CONFIG_HOME", home.getChildFile ("config").getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DATA_HOME", home.getChildFile ("data").getFullPathName().toRawUTF8(), 1);

    {
        // What the first gear hand-over costs the message thread to map the program's code.
        const auto mapStart = std::chrono::steady_clock::now();
        const auto mapped = KorvaneBase::CodePages::mapLoadedCode();
        const std::chrono::duration<double, std::milli> mapTime = std::chrono::steady_clock::now() - mapStart;
        std::printf ("Code mapped ahead of the first gear: %.1f MiB in %.1f ms\n", (double) mapped / (1 << 20),
                     mapTime.count());

        Probe probe;
        auto& processor = probe.processor;
        const auto ids = allModelIds();
        // The one-at-a-time sweep may be narrowed to a comma-separated list of model ids.
        auto sweepIds = ids;
        if (! models.empty())
            sweepIds = juce::StringArray::fromTokens (juce::String (models), ",", "");
        const auto slots = Vessimov2AudioProcessor::slotNames();

        // One gear at a time, in the first pedal slot: the swap, then the oversampling choices.
        std::vector<Block> single;
        std::vector<std::pair<double, juce::String>> perModel;
        for (auto& id : sweepIds)
        {
            auto* slot = processor.getSlot ("pedal0");
            const auto from = probe.blocks.size();
            slot->oversampling.store (0);
            slot->setGear (id, nullptr, false);
            probe.play (8, "swap to " + id);
            for (int os : { 1, 2, 0 })
            {
                slot->oversampling.store (os);
                // The factor change waits for a fade of at most 0.2 s.
                probe.play ((int) (0.25 * Probe::rate / Probe::blockSize), id + ": oversampling " + juce::String (os));
            }
            double worst = 0.0;
            for (auto i = from; i < probe.blocks.size(); ++i)
                worst = std::max (worst, probe.blocks[i].ms);
            perModel.push_back ({ worst, id });
        }
        processor.getSlot ("pedal0")->setGear ("none", nullptr, false);
        probe.play (4, "swap to none");
        std::sort (perModel.begin(), perModel.end(), std::greater<>());
        std::printf ("One model at a time (%d models), the worst block of each, the 15 slowest:\n", sweepIds.size());
        for (size_t i = 0; i < perModel.size() && i < 15; ++i)
            std::printf ("  %8.3f ms  %s\n", perModel[i].first, perModel[i].second.toRawUTF8());
        // Every model's worst block, by name, for comparing runs.
        std::sort (perModel.begin(), perModel.end(), [] (const auto& a, const auto& b) { return a.second < b.second; });
        std::printf ("Every model's worst block (ms):");
        for (size_t i = 0; i < perModel.size(); ++i)
            std::printf ("%s%s %.3f", i % 8 == 0 ? "\n  " : ", ", perModel[i].second.toRawUTF8(), perModel[i].first);
        std::printf ("\n");
        report ("One model at a time", probe.blocks, probe.events, 10);

        // The random run.
        probe.blocks.clear();
        probe.events.clear();
        std::mt19937 random (seed);
        auto pick = [&random] (int count) { return std::uniform_int_distribution<int> (0, count - 1) (random); };

        auto folder = home.getChildFile ("scenes");
        folder.createDirectory();
        juce::Array<juce::File> scenes;
        juce::MemoryBlock preset;
        processor.getStateInformation (preset);
        processor.midiManager.scenes.clear();

        for (int round = 0; round < rounds; ++round)
        {
            juce::String what;
            juce::MidiBuffer midi;
            const int kind = round % 8;
            if (kind == 5)
            {
                processor.setStateInformation (preset.getData(), (int) preset.getSize());
                what = "preset load";
            }
            else if (kind == 7 && ! scenes.isEmpty())
            {
                const int number = pick (scenes.size());
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 40 + number, 127), 0);
                what = "scene " + juce::String (number) + " by MIDI";
            }
            else
            {
                for (int i = 1 + pick (13); --i >= 0;)
                {
                    auto* slot = processor.getSlot (slots[pick (slots.size())]);
                    const auto id = pick (8) == 0 ? juce::String ("none") : ids[pick (ids.size())];
                    slot->oversampling.store (pick (3));
                    slot->setGear (id, nullptr, false);
                    what << (what.isEmpty() ? "" : ", ") << id;
                }
                for (int i = pick (4); --i >= 0;)
                {
                    auto* slot = processor.getSlot (slots[pick (slots.size())]);
                    const int os = pick (3);
                    slot->oversampling.store (os);
                    what << ", os " << os;
                    if (auto* manager = slot->getNewestGear()->getParameterManager())
                        if (! manager->parameterIds.isEmpty())
                            if (auto* parameter = manager->valueTreeState.getParameter (
                                    manager->parameterIds[pick (manager->parameterIds.size())]))
                                if (! parameter->getParameterID().startsWith ("Automation"))
                                    parameter->setValueNotifyingHost (
                                        std::uniform_real_distribution<float> (0.0f, 1.0f) (random));
                }
                what = "swaps: " + what;
            }

            probe.play (kind == 7 ? 1 : 16, "round " + juce::String (round) + ", " + what, midi);
            if (kind == 7)
                probe.play (16, "round " + juce::String (round) + ", " + what + " (loaded)");

            if (kind == 2)
                processor.getStateInformation (preset);
            if (kind == 3 && scenes.size() < 8)
            {
                auto file = folder.getChildFile ("Scene" + juce::String (scenes.size()) + ".kvpreset");
                if (processor.presetManager.savePresetFile (file))
                {
                    processor.midiManager.scenes.add ({ file, 40 + scenes.size() });
                    scenes.add (file);
                }
            }
        }
        report ("Random swaps, oversampling, presets and scenes", probe.blocks, probe.events, 12);
    }
    home.deleteRecursively();
    return 0;
}
} // namespace rigbench
