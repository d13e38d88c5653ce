#include "cabinet/CabConvert.h"
#include "core/base/DataFolders.h"
#include <set>

namespace CabConvert
{
namespace
{
bool fail (juce::String& problem, const juce::String& why)
{
    problem = why;
    return false;
}

// A cabinet without an impulse response is no cabinet: it is not converted.
bool usable (const CabData& cab, juce::String& problem)
{
    if (cab.impulseResponse.getNumChannels() > 0 && cab.impulseResponse.getNumSamples() > 0 && cab.irRate > 0.0f)
        return true;
    return fail (problem, cab.problem.isNotEmpty() ? cab.problem : juce::String ("no impulse response"));
}

bool writeWhole (const juce::File& target, const juce::MemoryBlock& image, juce::String& problem)
{
    if (target.isDirectory())
        return fail (problem, "a folder has the name of " + target.getFileName());
    if (! DataFolders::replaceFileSafely (target, image.getData(), image.getSize()))
        return fail (problem, "could not write " + target.getFullPathName());
    return true;
}

// A member name that could be taken for a path outside the pack: absolute, with a drive or
// a backslash, or with an empty, "." or ".." part.
bool isHostileName (const juce::String& name)
{
    if (name.isEmpty() || name.getNumBytesAsUTF8() > CabFiles::maxNameBytes || name.startsWithChar ('/')
        || name.containsChar ('\\') || name.containsChar (':'))
        return true;
    for (auto c : name)
        if (c < 0x20)
            return true;
    juce::StringArray parts;
    parts.addTokens (name, "/", {});
    for (int i = 0; i < parts.size(); ++i)
    {
        const auto& part = parts[i];
        // A folder entry ends with "/": its last part is empty.
        if (part == "." || part == ".." || (part.isEmpty() && i != parts.size() - 1))
            return true;
    }
    return false;
}

// Reads a whole ZIP entry of at most limit bytes, whatever its header claims.
bool readEntry (juce::ZipFile& zip, const juce::ZipFile::ZipEntry& entry, juce::int64 limit, juce::MemoryBlock& data)
{
    if (entry.uncompressedSize < 0 || entry.uncompressedSize > limit)
        return false;
    std::unique_ptr<juce::InputStream> stream (zip.createStreamForEntry (entry));
    if (stream == nullptr)
        return false;
    data.reset();
    return stream->readIntoMemoryBlock (data, (ssize_t) limit + 1) <= (size_t) limit;
}
} // namespace

juce::File targetFor (const juce::File& oldFile, const juce::String& newExtension)
{
    return oldFile.getSiblingFile (oldFile.getFileNameWithoutExtension() + newExtension);
}

bool convertCabImage (juce::MemoryBlock& bytes, const juce::String& memberName, juce::String& problem)
{
    CabFileReader reader;
    const auto cab = reader.readCabData (bytes.getData(), bytes.getSize());
    if (! usable (cab, problem))
        return false;
    bytes = CabFiles::writeCabNew (cab, memberName.replace (".kvcab", ""), memberName);
    return true;
}

bool convertCabFile (const juce::File& file, juce::String& problem)
{
    if (! file.existsAsFile())
        return fail (problem, "no such file");
    CabFileReader reader;
    const auto cab = reader.readCab (file.getFullPathName());
    if (! usable (cab, problem))
        return false;
    return writeWhole (targetFor (file, ".kvcabnew"), CabFiles::writeCabNew (cab, file.getFileNameWithoutExtension(), file.getFileName()),
                       problem);
}

bool convertCabPack (const juce::File& pack, juce::String& problem)
{
    if (! pack.existsAsFile())
        return fail (problem, "no such file");
    if (pack.getSize() > CabFiles::maxFileBytes)
        return fail (problem, "pack larger than " + juce::String (CabFiles::maxFileBytes) + " bytes");

    juce::ZipFile zip (pack);
    if (zip.getNumEntries() == 0)
        return fail (problem, "not a ZIP archive, or an empty one");
    if (zip.getNumEntries() > CabFiles::maxEntries)
        return fail (problem, "more than " + juce::String (CabFiles::maxEntries) + " entries");

    juce::String info;
    juce::Array<CabFiles::PackMember> members;
    std::set<juce::String> names;
    juce::int64 budget = maxPackBytes;
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry (i);
        if (entry == nullptr)
            return fail (problem, "unreadable entry");
        const auto name = CabFiles::zipEntryName (*entry);
        if (isHostileName (name))
            return fail (problem, "entry name not allowed: " + name.substring (0, 200));

        if (name.toUpperCase() == "INFO.TXT")
        {
            juce::MemoryBlock text;
            if (! readEntry (zip, *entry, (juce::int64) CabFiles::maxInfoBytes, text))
                return fail (problem, "INFO.TXT unreadable or too large");
            const auto* chars = static_cast<const char*> (text.getData());
            size_t length = 0;
            while (length < text.getSize() && chars[length] != 0)
                ++length;
            info = juce::String::fromUTF8 (chars, (int) length);
        }
        else if (name.contains (".kvcab") && ! name.contains ("MACOSX"))
        {
            if (! names.insert (name).second)
                return fail (problem, "two members named " + name);
            juce::MemoryBlock bytes;
            if (! readEntry (zip, *entry, juce::jmin (CabFiles::maxFileBytes, budget), bytes))
                return fail (problem, "member " + name + " unreadable or too large");
            budget -= (juce::int64) bytes.getSize();
            juce::String why;
            if (! convertCabImage (bytes, name, why))
                return fail (problem, "member " + name + ": " + why);
            members.add ({ name, std::move (bytes) });
        }
    }
    if (members.isEmpty())
        return fail (problem, "no cabinet in the pack");
    return writeWhole (targetFor (pack, ".kvcabpacknew"), CabFiles::writeCabPackNew (info, members), problem);
}

juce::File moveToFolder (const juce::File& file, const juce::File& folder)
{
    if (! folder.createDirectory())
        return {};
    auto destination = folder.getChildFile (file.getFileName());
    if (destination.exists())
        destination = destination.getNonexistentSibling (true);
    return file.moveFileTo (destination) ? destination : juce::File();
}

void convertCabFiles (juce::Array<juce::File>& files, const juce::File& oldFolder, juce::Array<juce::File>& failed)
{
    for (const auto& file : files)
    {
        juce::String problem;
        if (! convertCabFile (file, problem) || moveToFolder (file, oldFolder) == juce::File())
        {
            DBG ("cabinet not converted: " << file.getFullPathName() << ": " << problem);
            failed.add (file);
        }
    }
    files.clear();
}
} // namespace CabConvert
