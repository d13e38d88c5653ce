// Current cabinet (".kvcabnew") reader: any bytes give a bounded record.
#include "tests/fuzz/FuzzCabinet.h"
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static fuzzcab::QuietLogger quiet;
    CabFileReader reader;
    const auto cab = readCabNewFromMemory (reader, juce::MemoryBlock (data, size));
    fuzzcab::check (cab);
    if ((size_t) cab.impulseResponse.getNumSamples() * 4 > size)
        __builtin_trap(); // never more samples than the file holds
    return 0;
}
