/*
 * Reads and writes the user-folder list files. load sorts a file into nothing, loads or
 * unreadable; readTree and foldersOf turn a loaded tree into Files; write rebuilds the whole XML
 * from a File array. Bytes pass through textKeepingBytes when read and bytesKeepingText when
 * written, so paths that are not valid UTF-8 survive the trip through JUCE's XML. write moves an
 * unreadable file aside before it replaces it.
 */
#include "toolkit/UserFolderList.h"
#include "base/DataFolders.h"
#include "base/SafeText.h"
#include <vector>

namespace UserFolderList
{
juce::File listFileFor (const juce::String& fileName)
{
    return juce::File (getUserDataFolder()).getChildFile (fileName);
}

namespace
{
// Characters that stand for single bytes which are no part of well-formed UTF-8.
constexpr juce::juce_wchar byteCharBase = 0x10ff00;

bool isByteChar (juce::juce_wchar c)
{
    // 0x10FF00 to 0x10FFFF: 256 code points, one per byte value.
    return c >= byteCharBase && c <= byteCharBase + 0xff;
}

// Length of the well-formed UTF-8 sequence (no zero byte) at bytes[0], or 0.
size_t sequenceLength (const juce::uint8* bytes, size_t available)
{
    // Tries lengths 1 to 4, shortest first, never beyond the available bytes.
    for (size_t length = 1; length <= juce::jmin ((size_t) 4, available); ++length)
        if (SafeText::isWellFormedUtf8 (bytes, length))
            return length;
    return 0;
}

enum class FileState {
    nothing,   // missing, empty or blank: nothing to lose
    loads,     // a "Folders" document
    unreadable // anything else, which a write must not replace
};

juce::ValueTree treeOf (const juce::MemoryBlock& bytes)
{
    SafeText::XmlLimits limits;
    // Each file byte can become one character in U+10FF00..U+10FFFF, which takes four bytes in
    // UTF-8, hence the factor of four.
    limits.maxBytes = (size_t) maxFileBytes * 4;
    // The parser takes CR LF and LF alike.
    auto tree = SafeText::treeFromXml (textKeepingBytes (bytes.getData(), bytes.getSize()), limits);
    // A well-formed document with any other root counts as not loaded.
    return tree.hasType ("Folders") ? tree : juce::ValueTree();
}

FileState load (const juce::File& listFile, juce::ValueTree& tree)
{
    // Reset so that every path other than loads leaves an invalid tree.
    tree = {};
    if (! listFile.exists())
        return FileState::nothing;
    juce::FileInputStream in (listFile);
    // The size is checked before reading and again after, since the file may grow in between;
    // reading up to maxFileBytes + 1 lets the second check see that.
    if (! in.openedOk() || in.getTotalLength() > maxFileBytes)
        return FileState::unreadable;
    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock (bytes, maxFileBytes + 1);
    if ((juce::int64) bytes.getSize() > maxFileBytes)
        return FileState::unreadable;
    tree = treeOf (bytes);
    if (tree.isValid())
        return FileState::loads;
    // A file holding only whitespace, or nothing at all, counts as nothing, so write may replace
    // it; any other byte makes the file unreadable.
    for (size_t i = 0; i < bytes.getSize(); ++i)
        if (! juce::CharacterFunctions::isWhitespace ((char) bytes[i]))
            return FileState::unreadable;
    return FileState::nothing;
}
} // namespace

juce::String textKeepingBytes (const void* data, size_t size)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);
    std::vector<juce::juce_wchar> chars;
    // Each step adds at most one character per byte consumed, plus one for the terminator.
    chars.reserve (size + 1);
    for (size_t i = 0; i < size;)
    {
        const auto length = sequenceLength (bytes + i, size - i);
        if (length > 0)
        {
            auto p = juce::CharPointer_UTF8 (reinterpret_cast<const char*> (bytes + i));
            const auto c = p.getAndAdvance();
            // A real U+10FF00 in the file, bytes F4 8F BC 80, would read back as a byte character,
            // so each of its bytes is kept alone instead: U+10FFF4, U+10FF8F, U+10FFBC, U+10FF80.
            if (! isByteChar (c))
            {
                chars.push_back (c);
                i += length;
                continue;
            }
        }
        // Not UTF-8, or a character of the range that stands for bytes: each byte alone.
        for (size_t k = 0; k < juce::jmax ((size_t) 1, length); ++k)
            chars.push_back (byteCharBase + bytes[i + k]);
        i += juce::jmax ((size_t) 1, length);
    }
    chars.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (reinterpret_cast<const juce::juce_wchar*> (chars.data())));
}

juce::MemoryBlock bytesKeepingText (const juce::String& xml)
{
    // JUCE's writer gives every character beyond ASCII as a numeric reference "&#N;".
    const auto text = xml.toStdString();
    juce::MemoryOutputStream out (text.size());
    for (size_t i = 0; i < text.size();)
    {
        // At most 10 digits are read (end < i + 12), so value fits in int64; a reference outside
        // the byte range is copied through unchanged.
        if (text.compare (i, 2, "&#") == 0)
        {
            size_t end = i + 2;
            juce::int64 value = 0;
            while (end < text.size() && end < i + 12 && text[end] >= '0' && text[end] <= '9')
                value = value * 10 + (text[end++] - '0');
            if (end > i + 2 && end < text.size() && text[end] == ';' && isByteChar ((juce::juce_wchar) value))
            {
                // value - byteCharBase is 0..255, the byte that was read.
                out.writeByte ((char) (value - byteCharBase));
                i = end + 1;
                continue;
            }
        }
        out.writeByte (text[i++]);
    }
    return out.getMemoryBlock();
}

juce::ValueTree readTree (const juce::File& listFile)
{
    juce::ValueTree tree;
    // The state is ignored; the tree is valid only when the file loaded.
    load (listFile, tree);
    return tree;
}

juce::Array<juce::File> foldersOf (const juce::ValueTree& tree)
{
    juce::Array<juce::File> result;
    for (const auto& child : tree)
        if (child.hasType ("IR"))
        {
            const auto path = child["path"].toString();
            result.add (juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File());
        }
    return result;
}

juce::Array<juce::File> read (const juce::File& listFile)
{
    return foldersOf (readTree (listFile));
}

bool write (const juce::File& listFile, const juce::Array<juce::File>& list, juce::File* keptAside)
{
    // A list that did not load is never replaced: it is first kept aside under a name of its own.
    juce::ValueTree current;
    if (load (listFile, current) == FileState::unreadable)
    {
        // For example, "UserIRFolders.xml" becomes "UserIRFolders (unread).xml", and
        // getNonexistentSibling picks a free name when that one is taken.
        const auto aside =
            listFile.getSiblingFile (listFile.getFileNameWithoutExtension() + " (unread)" + listFile.getFileExtension())
                .getNonexistentSibling (true);
        // When the move fails, nothing is written and the unreadable file stays where it was.
        if (! DataFolders::moveOver (listFile, aside))
            return false;
        if (keptAside != nullptr)
            *keptAside = aside;
    }

    juce::ValueTree tree ("Folders");
    for (const auto& f : list)
    {
        juce::ValueTree child ("IR");
        child.setProperty ("name", f.getFileNameWithoutExtension(), nullptr);
        child.setProperty ("path", f.getFullPathName(), nullptr);
        tree.appendChild (child, nullptr);
    }
    // CR LF is first folded to LF so it is not doubled, then every LF becomes CR LF.
    const auto bytes = bytesKeepingText (tree.toXmlString().replace ("\r\n", "\n").replace ("\n", "\r\n"));
    return DataFolders::replaceFileSafely (listFile, bytes.getData(), bytes.getSize());
}
} // namespace UserFolderList
