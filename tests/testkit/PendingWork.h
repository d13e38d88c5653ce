#pragma once
// Waiting on the processor's pending-work query instead of a clock.
#include "core/PluginProcessor.h"
#include "tests/testkit/TestKit.h"

namespace testkit
{
// Serves the message loop until no work of the processor runs off the audio thread; false when
// some still runs after the timeout (a generous bound, for failing only).
inline bool waitForWorkOffAudioThread (Vessimov2AudioProcessor& processor, int timeoutMilliseconds = 60000)
{
    return pumpUntil ([&] { return ! processor.getPendingWork().offAudioThread; }, timeoutMilliseconds);
}

// Lets everything pending finish: work off the audio thread while the message loop is served,
// then silent blocks for the audio thread's part (swaps, hand-overs, cross-overs, fade-ins),
// each only once no other thread works. False when the processor has not settled within
// maxBlocks blocks or a wait timed out.
inline bool settle (Vessimov2AudioProcessor& processor, int maxBlocks = 10000)
{
    const int blockSize = juce::jmax (1, processor.getBlockSize());
    juce::AudioBuffer<float> silence (juce::jmax (2, processor.getTotalNumOutputChannels()), blockSize);
    juce::MidiBuffer midi;
    for (int block = 0; block <= maxBlocks; ++block)
    {
        if (! waitForWorkOffAudioThread (processor))
            return false;
        if (! processor.getPendingWork().awaitingBlocks)
            return true;
        silence.clear();
        processor.processBlock (silence, midi);
    }
    return false;
}
} // namespace testkit
