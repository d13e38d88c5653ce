// The response export writer: any response, rate or cabinet is written as a WAV that reads
// back as written, or refused leaving the previous file and no stray file.
#include "tests/fuzz/FuzzCabinet.h"
#include <cmath>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static fuzzcab::QuietLogger quiet;
    if (size < 1)
        return 0;
    const auto folder = fuzzcab::fileWith (nullptr, 0, "previous.wav").getParentDirectory();
    const auto target = folder.getChildFile ("previous.wav");
    target.replaceWithText ("previous");

    // First byte 0: channels, frames, a rate and samples from the bytes; otherwise a ".kvcabnew"
    // image whose response is exported at its own rate.
    juce::AudioBuffer<float> response;
    double rate = 0.0;
    if (data[0] == 0)
    {
        juce::MemoryInputStream in (data + 1, size - 1, false);
        const int channels = (int) (juce::uint8) in.readByte() % 10;
        const int frames = (int) ((juce::uint32) in.readInt() % (AudioDecode::maxFrames + 2));
        rate = in.readDouble();
        const auto available = in.getNumBytesRemaining() / 4;
        if (frames > 0 && channels > 0
            && (juce::int64) channels * frames > juce::jmax ((juce::int64) 64, available) * 64)
            return 0; // a large response only from enough bytes: keeps each run short
        response.setSize (channels, frames);
        response.clear();
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames && ! in.isExhausted(); ++i)
                response.setSample (c, i, in.readFloat());
    }
    else
    {
        CabFileReader reader;
        const auto cab = readCabNewFromMemory (reader, juce::MemoryBlock (data + 1, size - 1));
        fuzzcab::check (cab);
        response = cab.impulseResponse;
        rate = cab.irRate;
    }

    const bool written = CabFiles::writeResponseWav (target, response, rate);
    if (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) != 1)
        __builtin_trap();
    if (! written)
    {
        if (target.loadFileAsString() != "previous")
            __builtin_trap();
        return 0;
    }

    juce::MemoryBlock wav;
    target.loadFileAsData (wav);
    int readRate = 0;
    const auto back = decodeAudioFromMemory (wav.getData(), wav.getSize(), readRate);
    if (back.getNumChannels() != response.getNumChannels() || back.getNumSamples() != response.getNumSamples()
        || readRate != (int) rate)
        __builtin_trap();
    for (int c = 0; c < response.getNumChannels(); ++c)
        for (int i = 0; i < response.getNumSamples(); ++i)
        {
            const float v = response.getSample (c, i);
            const float expected = std::isfinite (v) ? v : 0.0f;
            const float got = back.getSample (c, i);
            if (std::memcmp (&expected, &got, sizeof (float)) != 0 && ! (expected == 0.0f && got == 0.0f))
                __builtin_trap();
        }
    return 0;
}
