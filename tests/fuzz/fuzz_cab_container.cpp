// Old cabinet container (KVPK) reader: any bytes give a bounded record.
#include "tests/fuzz/FuzzCabinet.h"
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static fuzzcab::QuietLogger quiet;
    CabFileReader reader;
    fuzzcab::check (reader.readCabData (data, size));
    return 0;
}
