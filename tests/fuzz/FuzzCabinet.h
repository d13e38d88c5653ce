#pragma once
// Shared checks of the cabinet fuzz targets.
#include "cabinet/AudioDecode.h"
#include "cabinet/CabFiles.h"
#include <unistd.h>

namespace fuzzcab
{
// Readers log why they refuse a file; the fuzz runs keep quiet.
struct QuietLogger final : juce::Logger
{
    QuietLogger() { juce::Logger::setCurrentLogger (this); }
    void logMessage (const juce::String&) override {}
};

// A record within the bounds: speakers 0..6, a response of at most 8 channels and the frame
// limit, a rate within the bounds whenever there is a response.
inline void check (const CabData& cab)
{
    const auto& r = cab.impulseResponse;
    if (cab.speakerCount < 0 || cab.speakerCount > CabFiles::maxSpeakers
        || r.getNumChannels() > AudioDecode::maxChannels || r.getNumSamples() > AudioDecode::maxFrames)
        __builtin_trap();
    if (r.getNumSamples() > 0 && (cab.irRate < AudioDecode::minSampleRate || cab.irRate > AudioDecode::maxSampleRate))
        __builtin_trap();
}

// A temporary file holding the bytes, named with the given extension.
inline juce::File fileWith (const uint8_t* data, size_t size, const char* name)
{
    static const juce::File folder = []
    {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("rig-fuzz-" + juce::String (getpid()));
        f.createDirectory();
        return f;
    }();
    const auto file = folder.getChildFile (name);
    file.replaceWithData (data, size);
    return file;
}
} // namespace fuzzcab
