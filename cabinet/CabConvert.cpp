#include "cabinet/CabConvert.h"
#include "base/DataFolders.h"
#include "base/SafeText.h"
#include <vector>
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
    bytes = CabFiles::writeCabNew (cab, memberName.replace (".kvcab", ""), memberRecordName (memberName));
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
    return writeWhole (targetFor (file, ".kvcabnew"),
                       CabFiles::writeCabNew (cab, file.getFileNameWithoutExtension(), file.getFileName()), problem);
}

juce::String memberRecordName (const juce::String& entryName)
{
    const auto name = entryName.fromLastOccurrenceOf ("/", false, false);
    // Pack paths name a member without its extension, which readers add back.
    return name.endsWith (".kvcab") ? name : name + ".kvcab";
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

    // The cabinet entries and their record names: the member's own file name, without the
    // folders of the archive (pack paths name members by it). A later member whose file name
    // an earlier one has already taken gets a numbered one.
    struct Wanted
    {
        const juce::ZipFile::ZipEntry* entry;
        juce::String name, record;
    };
    std::vector<Wanted> wanted;
    std::set<juce::String> names, records;
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry (i);
        if (entry == nullptr)
            return fail (problem, "unreadable entry");
        const auto name = CabFiles::zipEntryName (*entry);
        if (isHostileName (name))
            return fail (problem, "entry name not allowed: " + name.substring (0, 200));
        // A cabinet is an entry whose own file name holds ".kvcab".
        if (name.toUpperCase() != "INFO.TXT" && name.contains (".kvcab") && ! name.contains ("MACOSX")
            && name.fromLastOccurrenceOf ("/", false, false).contains (".kvcab"))
        {
            if (! names.insert (name).second)
                return fail (problem, "two members named " + name);
            wanted.push_back ({ entry, name, memberRecordName (name) });
            records.insert (wanted.back().record);
        }
    }
    std::set<juce::String> given;
    for (auto& w : wanted)
    {
        if (given.insert (w.record).second)
            continue;
        const auto stem = w.record.dropLastCharacters (6); // ".kvcab"
        for (int k = 2;; ++k)
        {
            const auto numbered = stem + " (" + juce::String (k) + ").kvcab";
            if (records.count (numbered) == 0 && given.insert (numbered).second)
            {
                w.record = numbered;
                break;
            }
        }
    }

    // The last text of that name counts, as entries are read in archive order.
    juce::String info;
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry (i);
        if (entry == nullptr || CabFiles::zipEntryName (*entry).toUpperCase() != "INFO.TXT")
            continue;
        juce::MemoryBlock text;
        if (! readEntry (zip, *entry, (juce::int64) CabFiles::maxInfoBytes, text))
            return fail (problem, "INFO.TXT unreadable or too large");
        const auto* chars = static_cast<const char*> (text.getData());
        size_t length = 0;
        while (length < text.getSize() && chars[length] != 0)
            ++length;
        info = SafeText::textFromUtf8 (chars, length);
    }

    juce::Array<CabFiles::PackMember> members;
    juce::int64 budget = maxPackBytes, frames = 0;
    auto outputSize = CabFiles::cabPackNewSize (info, members);
    for (const auto& w : wanted)
    {
        juce::MemoryBlock bytes;
        if (! readEntry (zip, *w.entry, juce::jmin (CabFiles::maxFileBytes, budget), bytes))
            return fail (problem, "member " + w.name + " unreadable or too large");
        budget -= (juce::int64) bytes.getSize();
        juce::String why;
        CabFileReader reader;
        const auto cab = reader.readCabData (bytes.getData(), bytes.getSize());
        if (! usable (cab, why))
            return fail (problem, "member " + w.name + ": " + why);
        // Bounds of the whole: the responses decoded and the pack to be written.
        frames += cab.impulseResponse.getNumSamples();
        if (frames > maxPackFrames)
            return fail (problem, "the responses hold more than " + juce::String (maxPackFrames) + " samples in all");
        bytes = CabFiles::writeCabNew (cab, w.name.replace (".kvcab", ""), w.record);
        outputSize += (juce::int64) w.record.getNumBytesAsUTF8() + 1 + 16 + (juce::int64) bytes.getSize();
        if (outputSize > maxPackOutputBytes)
            return fail (problem,
                         "the converted pack would be larger than " + juce::String (maxPackOutputBytes) + " bytes");
        members.add ({ w.record, std::move (bytes) });
    }
    if (members.isEmpty())
        return fail (problem, "no cabinet in the pack");

    const auto target = targetFor (pack, ".kvcabpacknew");
    if (target.isDirectory())
        return fail (problem, "a folder has the name of " + target.getFileName());
    if (! DataFolders::replaceFileSafely (target, [&] (juce::OutputStream& out)
                                          { return CabFiles::writeCabPackNew (out, info, members); }))
        return fail (problem, "could not write " + target.getFullPathName());
    return true;
}

juce::File moveToFolder (const juce::File& file, const juce::File& folder)
{
    if (! folder.createDirectory())
        return {};
    auto destination = folder.getChildFile (file.getFileName());
    if (destination.exists())
        destination = destination.getNonexistentSibling (true);
    if (DataFolders::moveOver (file, destination))
        return destination;
    // Another file system: a whole copy under its own name first, then the original goes.
    juce::FileInputStream in (file);
    if (! in.openedOk()
        || ! DataFolders::replaceFileSafely (destination, [&] (juce::OutputStream& out)
                                             { return out.writeFromInputStream (in, -1) == in.getTotalLength(); }))
        return {};
    if (! file.deleteFile())
    {
        destination.deleteFile();
        return {};
    }
    return destination;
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
