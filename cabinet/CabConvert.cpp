#include "cabinet/CabConvert.h"
#include "base/DataFolders.h"
#include "base/FileFaults.h"
#include "base/NativePaths.h"
#include "base/SafeText.h"
#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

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
    if (const auto written = DataFolders::replaceFileSafely (target, image.getData(), image.getSize());
        written.failed())
        return fail (problem, "could not write " + target.getFullPathName() + ": " + written.getErrorMessage());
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

// Little-endian fields of ZIP records.
juce::uint32 field16 (const juce::uint8* p)
{
    return (juce::uint32) juce::ByteOrder::littleEndianShort (p);
}

juce::uint32 field32 (const juce::uint8* p)
{
    return juce::ByteOrder::littleEndianInt (p);
}

constexpr juce::uint32 endRecordSignature = 0x06054b50, directorySignature = 0x02014b50,
                       localHeaderSignature = 0x04034b50;
constexpr int endRecordBytes = 22, directoryRecordBytes = 46, localHeaderBytes = 30;
constexpr juce::int64 endRecordSearchBytes = 1 << 20;

// The central directory's offset and entry count, found as juce::ZipFile finds them: the last
// MiB searched backwards in steps of 22 bytes, the first signature of a step taken, and an
// offset that points just past the directory's signature moved back onto it. -1 when none.
juce::int64 findCentralDirectory (juce::InputStream& in, int& count)
{
    const auto total = in.getTotalLength();
    const auto lowest = juce::jmax ((juce::int64) 0, total - endRecordSearchBytes);
    const auto first = juce::jmax ((juce::int64) 0, lowest - endRecordBytes);
    juce::MemoryBlock tail;
    if (! in.setPosition (first)
        || in.readIntoMemoryBlock (tail, (ssize_t) (total - first)) != (size_t) (total - first))
        return -1;
    tail.ensureSize (tail.getSize() + 4, true); // a signature is read up to three bytes past the end
    const auto* bytes = static_cast<const juce::uint8*> (tail.getData());

    for (auto pos = total; pos > lowest;)
    {
        pos = juce::jmax ((juce::int64) 0, pos - endRecordBytes);
        if (total - pos < endRecordBytes)
            return -1;
        for (int i = 0; i < endRecordBytes; ++i)
        {
            const auto* record = bytes + (pos - first) + i;
            if (field32 (record) != endRecordSignature)
                continue;
            if (total - (pos + i) < endRecordBytes)
                return -1;
            count = (int) field16 (record + 10);
            auto offset = (juce::int64) field32 (record + 16);
            auto signatureAt = [&in] (juce::int64 at)
            { return in.setPosition (at) && (juce::uint32) in.readInt() == directorySignature; };
            if (offset >= 4 && ! signatureAt (offset) && signatureAt (offset - 4))
                offset -= 4;
            return offset;
        }
    }
    return -1;
}

// Whether two entries of the archive share bytes (headers or data), as juce::ZipFile reads
// them: such an archive lists one member's bytes again and again, each decoded anew. Only the
// central directory and the entries' local headers are read.
bool entriesOverlap (juce::InputStream& in)
{
    int count = 0;
    const auto directory = findCentralDirectory (in, count);
    const auto total = in.getTotalLength();
    if (directory < 0 || directory >= total)
        return false;
    juce::MemoryBlock records;
    const auto size = (size_t) (total - directory);
    if (! in.setPosition (directory) || in.readIntoMemoryBlock (records, (ssize_t) size) != size)
        return false;
    const auto* bytes = static_cast<const juce::uint8*> (records.getData());

    std::vector<std::pair<juce::int64, juce::int64>> extents; // [start, end) of each entry
    for (size_t pos = 0, i = 0; i < (size_t) count; ++i)
    {
        if (pos + directoryRecordBytes > size)
            break;
        const auto* record = bytes + pos;
        const auto nameBytes = field16 (record + 28);
        if (pos + directoryRecordBytes + nameBytes > size)
            break;
        const auto start = (juce::int64) field32 (record + 42);
        juce::int64 headerBytes = 0;
        juce::uint8 header[localHeaderBytes];
        if (in.setPosition (start) && in.read (header, localHeaderBytes) == localHeaderBytes
            && field32 (header) == localHeaderSignature)
            headerBytes = localHeaderBytes + field16 (header + 26) + field16 (header + 28);
        const auto end = start + headerBytes + (juce::int64) field32 (record + 20);
        if (end > start)
            extents.emplace_back (start, end);
        pos += directoryRecordBytes + nameBytes + field16 (record + 30) + field16 (record + 32);
    }
    std::sort (extents.begin(), extents.end());
    for (size_t i = 1; i < extents.size(); ++i)
        if (extents[i].first < extents[i - 1].second)
            return true;
    return false;
}

// A cabinet entry of a pack and the name of its record in the new pack.
struct Wanted
{
    const juce::ZipFile::ZipEntry* entry;
    juce::String name, record;
};

// The cabinet entries and their record names: the member's own file name, without the
// folders of the archive (pack paths name members by it). A later member whose file name an
// earlier one has already taken gets a numbered one.
bool chooseMembers (juce::ZipFile& zip, std::vector<Wanted>& wanted, juce::String& problem)
{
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
    return true;
}

// The pack's description: the last INFO.TXT, as entries are read in archive order.
bool readPackInfo (juce::ZipFile& zip, juce::String& info, juce::String& problem)
{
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
    return true;
}

// Each wanted member read and converted, within the bounds of the whole: the bytes read, the
// responses decoded and the pack to be written.
bool convertMembers (juce::ZipFile& zip, const std::vector<Wanted>& wanted, const juce::String& info,
                     juce::Array<CabFiles::PackMember>& members, juce::String& problem)
{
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
    return true;
}

bool writePack (const juce::File& target, const juce::String& info, const juce::Array<CabFiles::PackMember>& members,
                juce::String& problem)
{
    if (target.isDirectory())
        return fail (problem, "a folder has the name of " + target.getFileName());
    if (const auto written =
            DataFolders::replaceFileSafely (target, [&] (juce::OutputStream& out)
                                            { return CabFiles::writeCabPackNew (out, info, members); });
        written.failed())
        return fail (problem, "could not write " + target.getFullPathName() + ": " + written.getErrorMessage());
    return true;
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

    // Entries over the same bytes are refused before anything is decoded.
    if (auto in = NativePaths::openRegularFile (pack); in == nullptr)
        return fail (problem, "not a regular file");
    else if (entriesOverlap (*in))
        return fail (problem, "entries of the archive overlap");

    juce::ZipFile zip (pack);
    if (zip.getNumEntries() == 0)
        return fail (problem, "not a ZIP archive, or an empty one");
    if (zip.getNumEntries() > CabFiles::maxEntries)
        return fail (problem, "more than " + juce::String (CabFiles::maxEntries) + " entries");

    std::vector<Wanted> wanted;
    juce::String info;
    juce::Array<CabFiles::PackMember> members;
    if (! chooseMembers (zip, wanted, problem) || ! readPackInfo (zip, info, problem)
        || ! convertMembers (zip, wanted, info, members, problem))
        return false;
    if (members.isEmpty())
        return fail (problem, "no cabinet in the pack");
    return writePack (targetFor (pack, ".kvcabpacknew"), info, members, problem);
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

juce::Result installCabPack (const juce::File& pack, const juce::File& folder)
{
    const auto target = folder.getChildFile (pack.getFileName());
    if (target == pack)
        return juce::Result::ok();
    auto in = NativePaths::openRegularFile (pack);
    if (in == nullptr)
        return juce::Result::fail (FileFaults::whyNotOpened (pack));
    const auto length = in->getTotalLength();
    if (length == 0)
        return juce::Result::fail (FileFaults::empty);
    if (length > CabFiles::maxFileBytes)
        return juce::Result::fail (FileFaults::tooLarge ("cabinet pack"));
    // A ZIP archive with entries; one that starts as a ZIP but lists none was cut short.
    char start[4] = {};
    const bool startsAsZip = in->read (start, 4) == 4 && std::memcmp (start, "PK\x03\x04", 4) == 0;
    if (juce::ZipFile (*in).getNumEntries() == 0)
        return juce::Result::fail (startsAsZip ? juce::String (FileFaults::cutShort)
                                               : FileFaults::notA ("cabinet pack"));
    in->setPosition (0);
    return DataFolders::replaceFileSafely (target, [&] (juce::OutputStream& out)
                                           { return out.writeFromInputStream (*in, -1) == length; });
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
