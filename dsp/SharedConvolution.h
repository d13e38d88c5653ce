#pragma once
// One background loader for every convolution engine of the process, in place of a thread per
// engine. JUCE's engines post their commands (build a response, free a replaced engine) to the
// loader's queue, which takes them from one thread at a time. The audio thread posts while it
// runs an engine; any other thread posts only while it holds postLock, which the audio thread
// only ever tries (it never waits for it).
#include <juce_dsp/juce_dsp.h>

class SharedConvolutionLoader
{
public:
    // Room for the commands of many engines between two runs of the loader thread.
    static constexpr int queueEntries = 1024;

    SharedConvolutionLoader() : queue (queueEntries) {}

    // Any thread but the audio thread: runs every command posted so far here and now (or waits
    // for the loader thread to finish the one it runs). On return each engine built from a
    // response posted before the call is ready for its owner's next block.
    void runPostedCommands()
    {
        const juce::ScopedLock scope (flushLock);
        flusher.prepare ({ 44100.0, 1, 1 }); // preparing an engine first runs the queue's commands
    }

    juce::dsp::ConvolutionMessageQueue queue;
    juce::SpinLock postLock;

private:
    juce::CriticalSection flushLock;
    juce::dsp::Convolution flusher { queue }; // never processes: it only drains the queue
};

// Keeps the shared loader (and its thread) alive while any engine uses it: an owner declares
// the handle before its engines, so that the engines go first.
using SharedConvolutionLoaderHandle = juce::SharedResourcePointer<SharedConvolutionLoader>;
