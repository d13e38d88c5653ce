// Cabinet pack index reader: any bytes give a bounded member list and never read outside them.
#include "cabinet/CabPackIndex.h"
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    juce::MemoryInputStream in (data, size, false);
    juce::String packName;
    const auto entries = readCabPackIndex (in, packName);

    // An index record takes at least 17 bytes (an empty name and two 64-bit values).
    if ((size_t) entries.size() * 17 > size)
        __builtin_trap();

    for (const auto& entry : entries)
        if (entry.info.isValid())
            entry.info.toXmlString();

    // The same bytes once more with the members' thumbnails.
    juce::MemoryInputStream again (data, size, false);
    readCabPackIndex (again, packName, true);
    return 0;
}
