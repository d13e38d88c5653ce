#pragma once
// Hostile ZIP archives for the tests and the fuzz seeds (header only: the fuzz build uses it).
#include <juce_core/juce_core.h>

namespace testkit
{
// A ZIP archive whose central directory lists count entries, all pointing at the one stored
// entry of the archive given, named "R000.kvcab" and on.
inline juce::MemoryBlock sharedDataZip (const juce::MemoryBlock& oneEntryZip, int count)
{
    const auto* bytes = static_cast<const juce::uint8*> (oneEntryZip.getData());
    const auto size = oneEntryZip.getSize();
    const auto* end = bytes + size - 22; // the end record, without a comment
    const auto directoryOffset = juce::ByteOrder::littleEndianInt (end + 16);
    const auto* entry = bytes + directoryOffset; // fixed fields, then name, extra field, comment

    juce::MemoryOutputStream out;
    out.write (bytes, directoryOffset);
    for (int i = 0; i < count; ++i)
    {
        const auto name = "R" + juce::String (i).paddedLeft ('0', 3) + ".kvcab";
        out.write (entry, 28);
        out.writeShort ((short) name.length());
        out.writeShort (0);
        out.writeShort (0);
        out.write (entry + 34, 12);
        out.write (name.toRawUTF8(), (size_t) name.length());
    }
    const auto newDirectorySize = (juce::uint32) (out.getDataSize() - directoryOffset);
    out.writeInt (0x06054b50);
    out.writeShort (0);
    out.writeShort (0);
    out.writeShort ((short) count);
    out.writeShort ((short) count);
    out.writeInt ((int) newDirectorySize);
    out.writeInt ((int) directoryOffset);
    out.writeShort (0);
    return out.getMemoryBlock();
}
} // namespace testkit
