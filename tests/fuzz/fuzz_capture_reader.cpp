// Capture files: the full parse (both settings scopes) and the browser's header read. A parse
// either refuses with a reason or gives kernels within the limits (length and values) and a
// usable rate.
#include "players/capture/CaptureFile.h"
#include <cmath>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace ProfilingPlayer::CaptureFormat;
    for (auto scope : { SettingsScope::all, SettingsScope::withoutPresenceAndDepth })
    {
        const auto parsed = parse (data, size, scope);
        if (parsed.complete)
        {
            if (parsed.kernelRate < minRate || parsed.kernelRate > maxRate || parsed.pre.getNumSamples() < 1
                || parsed.pre.getNumSamples() > maxKernelLength
                || parsed.post.getNumSamples() != parsed.pre.getNumSamples())
                __builtin_trap();
            // Every kernel value is finite and within the bound.
            for (const auto* kernel : { &parsed.pre, &parsed.post })
                for (int i = 0; i < kernel->getNumSamples(); ++i)
                    if (! (std::abs (kernel->getSample (0, i)) <= maxKernelValue))
                        __builtin_trap();
        }
        else if (parsed.error.isEmpty())
        {
            __builtin_trap();
        }
    }
    juce::MemoryInputStream in (data, size, false);
    const auto header = readHeader (in);
    if (header.pictureBytes.getSize() > size)
        __builtin_trap();
    return 0;
}
