// Old cabinet pack (ZIP of containers) reader: any archive gives a bounded record.
#include "tests/fuzz/FuzzCabinet.h"
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static fuzzcab::QuietLogger quiet;
    const auto pack = fuzzcab::fileWith (data, size, "fuzz.kvcabpack");
    CabFileReader reader;
    fuzzcab::check (reader.readCab (pack.getFullPathName() + "_Room A"));
    return 0;
}
