// User folder lists: any list file reads within the bounds; writing the list back never loses
// what was there (a list that did not load is kept aside whole), keeps the paths' bytes, and
// reads back as the same list.
#include "toolkit/UserFolderList.h"
#include "tests/fuzz/FuzzCabinet.h"
#include <cstdint>
#include <cstring>
#include <string>

namespace
{
// JUCE's comparison hands the null data of empty blocks to memcmp.
bool same (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    return a.getSize() == b.getSize() && (a.getSize() == 0 || std::memcmp (a.getData(), b.getData(), a.getSize()) == 0);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static fuzzcab::QuietLogger quiet;
    const auto file = fuzzcab::fileWith (data, size, "UserIRFolders.xml"); // none for no bytes
    const auto original = size > 0 ? juce::MemoryBlock (data, size) : juce::MemoryBlock();
    const auto folder = file.getParentDirectory();

    const auto tree = UserFolderList::readTree (file);
    const auto folders = UserFolderList::foldersOf (tree);
    juce::File aside;
    if (! UserFolderList::write (file, folders, &aside))
        __builtin_trap();

    // Loaded or not, the old bytes are still there: rewritten from the list or kept aside whole.
    if (aside != juce::File())
    {
        juce::MemoryBlock kept;
        if (tree.isValid() || ! aside.loadFileAsData (kept) || ! same (kept, original))
            __builtin_trap();
        aside.deleteFile();
    }

    if (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) != 1)
        __builtin_trap();

    // The list written reads back as the same list, and writing it again gives the same bytes.
    if (UserFolderList::read (file) != folders)
        __builtin_trap();
    juce::MemoryBlock first, second;
    file.loadFileAsData (first);
    if (! UserFolderList::write (file, UserFolderList::read (file)))
        __builtin_trap();
    file.loadFileAsData (second);
    if (! same (first, second))
        __builtin_trap();

    // Text taken from any bytes gives the same bytes back, the characters that stand for bytes
    // written as JUCE's writer does, as numeric references.
    if (std::string (reinterpret_cast<const char*> (data), size).find ("&#") != std::string::npos)
        return 0;
    const auto text = UserFolderList::textKeepingBytes (data, size);
    juce::String escaped;
    for (auto c : text)
        escaped << (c < 0x10ff00 ? juce::String::charToString (c) : "&#" + juce::String ((int) c) + ";");
    if (! same (UserFolderList::bytesKeepingText (escaped), original))
        __builtin_trap();
    return 0;
}
