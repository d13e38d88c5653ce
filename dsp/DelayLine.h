#pragma once
// Mono fractional delay line with linear interpolation, read and written like
// juce::dsp::DelayLine<float, Linear>, whose storage is allocated once (allocate)
// and never on the processing thread: a later maximum only changes the ring's length.
#include "dsp/DspMath.h"
#include <algorithm>
#include <cmath>
#include <vector>

namespace ModellingDSP
{
namespace KorvaneDSP
{

class FractionalDelayLine
{
public:
    // Storage for delays up to maxDelaySamples; sets that maximum.
    void allocate (int maxDelaySamples)
    {
        const int size = std::max (4, std::max (0, maxDelaySamples) + 1);
        storage.assign ((size_t) size, 0.0f);
        setMaximumDelay (maxDelaySamples);
    }

    // New maximum (limited to the storage); empties the line like JUCE's line does.
    void setMaximumDelay (int maxDelaySamples)
    {
        const int wanted = std::max (4, std::max (0, maxDelaySamples) + 1);
        totalSize = std::min (wanted, (int) storage.size());
        reset();
    }

    void reset()
    {
        std::fill (storage.begin(), storage.begin() + totalSize, 0.0f);
        writePos = readPos = 0;
    }

    int getMaximumDelay() const noexcept { return totalSize - 1; }
    int getCapacity() const noexcept { return (int) storage.size() - 1; }

    // Values far below hearing are stored as 0, so that decaying feedback never turns denormal.
    void push (float x) noexcept
    {
        if (totalSize <= 0)
            return;
        storage[(size_t) writePos] = KorvaneDSP::settleState (x, 1.0e-25f);
        writePos = (writePos + totalSize - 1) % totalSize;
    }

    // A negative (or NaN) delay keeps the previous one; larger ones are limited.
    float pop (float delaySamples, bool updateReadPointer) noexcept
    {
        if (totalSize <= 0)
            return 0.0f;

        if (delaySamples >= 0.0f)
        {
            delay = std::min (delaySamples, (float) (totalSize - 1));
            delayInt = (int) std::floor (delay);
            delayFrac = delay - (float) delayInt;
        }

        int index1 = readPos + delayInt;
        int index2 = index1 + 1;
        if (index2 >= totalSize)
        {
            index1 %= totalSize;
            index2 %= totalSize;
        }
        const float value1 = storage[(size_t) index1];
        const float value2 = storage[(size_t) index2];
        const float result = value1 + delayFrac * (value2 - value1);

        if (updateReadPointer)
            readPos = (readPos + totalSize - 1) % totalSize;
        return result;
    }

private:
    std::vector<float> storage;
    int totalSize = 0;
    int writePos = 0, readPos = 0;
    float delay = 0.0f, delayFrac = 0.0f;
    int delayInt = 0;
};

} // namespace KorvaneDSP
} // namespace ModellingDSP
