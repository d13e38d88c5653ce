// Old cabinet pack conversion: any archive is converted within the bounds or refused with a
// reason, writing nothing; what it writes reads back member by member.
#include "cabinet/CabConvert.h"
#include "cabinet/CabPackIndex.h"
#include "tests/fuzz/FuzzCabinet.h"
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static fuzzcab::QuietLogger quiet;
    const auto pack = fuzzcab::fileWith (data, size, "fuzz.kvcabpack");
    const auto target = pack.getSiblingFile ("fuzz.kvcabpacknew");
    target.deleteFile();

    juce::String problem;
    const bool converted = CabConvert::convertCabPack (pack, problem);
    if (converted != problem.isEmpty() || converted != target.existsAsFile()
        || target.getSize() > CabConvert::maxPackOutputBytes)
        __builtin_trap();
    // Nothing else is left in the folder, hidden or not.
    if (pack.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories)
        != (pack.exists() ? 1 : 0) + (converted ? 1 : 0))
        __builtin_trap();
    if (! converted)
        return 0;

    juce::String info;
    const auto members = readCabPackIndex (target, info);
    if (members.isEmpty())
        __builtin_trap();
    CabFileReader reader;
    for (const auto& member : members)
    {
        // Records are named by their own file name, which a pack path reaches.
        if (member.name.containsChar ('/') || member.info.getProperty ("originalFilename").toString() != member.name)
            __builtin_trap();
        const auto cab = readCabPackNew (reader, target.getFullPathName() + "_" + member.name);
        fuzzcab::check (cab);
        if (cab.impulseResponse.getNumSamples() == 0)
            __builtin_trap();
    }
    target.deleteFile();
    return 0;
}
