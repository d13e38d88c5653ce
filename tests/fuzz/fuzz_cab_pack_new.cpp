// Current cabinet pack (".kvcabpacknew") reader: any bytes give a bounded record.
#include "tests/fuzz/FuzzCabinet.h"
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static fuzzcab::QuietLogger quiet;
    const auto pack = fuzzcab::fileWith (data, size, "fuzz.kvcabpacknew");
    CabFileReader reader;
    fuzzcab::check (readCabPackNew (reader, pack.getFullPathName() + "_Room A"));
    return 0;
}
