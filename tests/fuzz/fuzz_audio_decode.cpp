// Impulse-response decoding (WAV, AIFF, FLAC): any bytes give audio within the bounds or none.
#include "cabinet/AudioDecode.h"
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    int rate = -1;
    const auto audio = decodeAudioFromMemory (data, size, rate);
    if (audio.getNumChannels() > AudioDecode::maxChannels || audio.getNumSamples() > AudioDecode::maxFrames)
        __builtin_trap();
    if (audio.getNumSamples() > 0 && (rate < AudioDecode::minSampleRate || rate > AudioDecode::maxSampleRate))
        __builtin_trap();
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (! std::isfinite (audio.getSample (c, i)))
                __builtin_trap();
    return 0;
}
