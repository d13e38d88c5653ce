/*
 * Reads cabinets in four forms and writes the current ones. An old cabinet is a "KVPK" index of
 * named entries (picture, response, speaker count): CabPackage parses the index and
 * CabFileReader::readCabData reads the entries. An old pack is a ZIP archive of old cabinets. A
 * new cabinet is an XML "Cab3D" header followed by a length-prefixed thumbnail, a sample count and
 * rate, the samples and a length-prefixed picture. A new pack is a "KVCABNEW" index of such
 * images. readAnyCab picks the reader from the path's form; a path that names nothing those
 * readers find ends at the embedded default cabinet, and every reader reports through
 * CabData::problem.
 */
#include "cabinet/CabFiles.h"
#include "cabinet/AudioDecode.h"
#include "cabinet/CabPackIndex.h"
#include "base/DataFolders.h"
#include "base/FileFaults.h"
#include "base/NativePaths.h"
#include "base/SafeText.h"
#include <cstring>
#include <iterator>
#include "toolkit/EmbeddedResources.h"
#include "toolkit/ImageDecoding.h"

namespace CabFiles
{
// Names of the entries inside an old cabinet's index; readCabData finds entries by these names and
// writeKvcab stores them, so both must match byte for byte.
const char* const pictureEntry = "#e 3fa ";
const char* const responseEntry = " eeKVX9 3 ";
const char* const speakerEntry = "x12";
// Embedded resource that readDefaultCab reads whenever no other cabinet is found.
const char* const defaultCabFile = "Merrow 4x12.kvcab";
const char* const defaultCabName = "Merrow 4x12";
} // namespace CabFiles

namespace
{
using namespace CabFiles;

// A cabinet whose picture does not decode still plays.
const char* const pictureNotRead = "its picture could not be read";

// Refused with the reason a user reads (FileFaults' words).
CabData refused (const juce::String& reason)
{
    // Only the problem is set; every other field keeps its default, so the cabinet has no samples
    // to play.
    CabData cab;
    cab.problem = reason;
    return cab;
}

// The first thing missing from a cabinet that is read.
void note (CabData& cab, const juce::String& reason)
{
    // Later reasons are dropped, so the log names the first thing that went wrong.
    if (cab.problem.isEmpty())
        cab.problem = reason;
}

// Empty input gives an invalid image without calling the decoder; ImageLimits bounds what a decode
// may produce.
juce::Image decodePicture (const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return {};
    return ImageLimits::decodeBounded (data, size);
}

// A response that decodes to no samples leaves irRate as it was and marks the cabinet cut short.
// The cabinet is still returned, so whatever picture and speaker count were read survive.
void decodeResponse (CabData& cab, const void* data, size_t size)
{
    int rate = 0;
    cab.impulseResponse = decodeAudioFromMemory (data, size, rate);
    if (cab.impulseResponse.getNumSamples() > 0)
        cab.irRate = (float) rate;
    else
        note (cab, FileFaults::cutShort);
}

// Reads a whole regular file of at most maxFileBytes that is not empty; false otherwise.
bool loadBounded (const juce::File& file, juce::MemoryBlock& data, juce::String& reason)
{
    // readWhole returns an empty reason on success; an empty file passes it, so it is refused
    // here.
    reason = FileFaults::readWhole (file, maxFileBytes, "cabinet", data);
    if (reason.isEmpty() && data.isEmpty())
        reason = FileFaults::empty;
    return reason.isEmpty();
}

// One wrapper, so the magic strings, header, info and names here all go through the same bounded
// read.
bool readText (juce::InputStream& in, size_t maxBytes, juce::String& text)
{
    return SafeText::readBoundedString (in, maxBytes, text);
}

// Whether a 64-bit count or length read at the stream's position fits what is left of it.
bool fitsRemaining (juce::InputStream& in, juce::int64 bytes)
{
    // A corrupt 64-bit field can be negative, so negative lengths fail as well as lengths past the
    // end.
    return bytes >= 0 && bytes <= in.getNumBytesRemaining();
}

// Strips both separator kinds: "a/b\Room.kvcab" gives "b\Room.kvcab", then "Room.kvcab"; a name
// with neither separator comes back whole.
juce::String nameOfPart (const juce::String& path)
{
    return path.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false);
}
} // namespace

juce::String CabFiles::zipEntryName (const juce::ZipFile::ZipEntry& entry)
{
    // strlen stops at the first zero byte, and textFromUtf8 turns the raw bytes into a usable
    // string even when they are not valid UTF-8.
    const char* raw = entry.filename.toRawUTF8();
    return SafeText::textFromUtf8 (raw, std::strlen (raw));
}

//==============================================================================
bool CabPackage::readIndex (const void* data, size_t size)
{
    // Cleared first, so the lists never hold records of an earlier cabinet.
    entryNames.clear();
    entryOffsets.clear();
    entrySizes.clear();

    juce::MemoryInputStream in (data, size, false);
    juce::String magic;
    // The magic is a zero-terminated string of at most 16 bytes; writeKvcab writes it as the four
    // letters and their zero.
    if (! readText (in, 16, magic) || magic != "KVPK")
        return false;
    const auto count = in.readInt();
    // A record has at least a zero byte and two 32-bit values.
    if (count < 0 || count > maxEntries || (juce::int64) count * 9 > in.getNumBytesRemaining())
        return false;

    // A record that runs out of data ends the loop early. The records read so far stay in the
    // lists, but the result below is false.
    for (int i = 0; i < count; ++i)
    {
        juce::String name;
        if (! readText (in, maxNameBytes, name) || in.getNumBytesRemaining() < 8)
            break;
        const auto offset = (juce::int64) in.readInt();
        const auto length = (juce::int64) in.readInt();
        entryNames.add (name);
        entryOffsets.add (offset);
        entrySizes.add (length);
    }
    // True only when every counted record was read.
    return entryNames.size() == count;
}

juce::MemoryBlock CabPackage::getEntry (const void* data, size_t size, const juce::String& name)
{
    // The index is parsed again on every call, so the lists always describe this data. When
    // parsing fails the lists hold only what was read before it stopped, possibly nothing, and a
    // name not among them gives an empty block.
    readIndex (data, size);
    // indexOf finds the first record with this name; a later duplicate is never returned.
    const int index = entryNames.indexOf (name);
    if (index < 0)
        return {};
    // The check below is written as a subtraction so offset plus length cannot overflow. Example:
    // with size 100, offset 90 and length 20, the entry is refused, since 20 > 100 - 90.
    const auto offset = entryOffsets[index];
    const auto length = entrySizes[index];
    // Offsets and sizes outside the data give nothing (no negative seek, no reading past the end).
    if (offset < 0 || length < 0 || offset > (juce::int64) size || length > (juce::int64) size - offset)
        return {};
    return juce::MemoryBlock (static_cast<const char*> (data) + offset, (size_t) length);
}

//==============================================================================
CabData CabFileReader::readCabData (const void* data, size_t size)
{
    // The lock guards the shared package index, which readIndex and getEntry rewrite. readCab
    // takes the same lock before calling here; a juce::CriticalSection can be re-entered by the
    // thread that holds it.
    const juce::ScopedLock scope (lock);
    // The reason is chosen from the first bytes. Size zero means empty. Bytes that do not begin
    // with "KVPK" and its zero are no cabinet. The right magic with an unreadable index means cut
    // short.
    if (data == nullptr || ! package.readIndex (data, size))
        return refused (size == 0                                        ? juce::String (FileFaults::empty)
                        : size < 5 || std::memcmp (data, "KVPK", 5) != 0 ? FileFaults::notA ("cabinet")
                                                                         : juce::String (FileFaults::cutShort));

    CabData cab;
    // Entries pointing outside the data only mark the cabinet cut short. getEntry then gives
    // nothing for them, and the other entries are still read.
    for (int i = 0; i < package.entryOffsets.size(); ++i)
        if (package.entryOffsets[i] < 0 || package.entrySizes[i] < 0
            || package.entryOffsets[i] + package.entrySizes[i] > (juce::int64) size)
            note (cab, FileFaults::cutShort);
    const auto speakers = package.getEntry (data, size, speakerEntry);
    if (speakers.getSize() >= 4)
    {
        // The first four bytes of the speaker entry are a little-endian count; writeKvcab pads the
        // entry to 32 bytes. A count outside 0..maxSpeakers refuses the whole cabinet. A missing
        // entry is only noted and leaves speakerCount at its default.
        const auto count = (int) juce::ByteOrder::littleEndianInt (speakers.getData());
        if (count < 0 || count > maxSpeakers)
            return refused (FileFaults::cutShort);
        cab.speakerCount = count;
    }
    else
    {
        note (cab, FileFaults::cutShort);
    }

    // A picture that does not decode is noted, but the response is still read.
    const auto picture = package.getEntry (data, size, pictureEntry);
    cab.picture = decodePicture (picture.getData(), picture.getSize());
    if (! cab.picture.isValid())
        note (cab, pictureNotRead);

    // The response is read last, so a missing speaker count or picture is the problem recorded
    // ahead of a bad response.
    const auto response = package.getEntry (data, size, responseEntry);
    decodeResponse (cab, response.getData(), response.getSize());
    return cab;
}

CabData CabFileReader::readCab (const juce::String& path)
{
    const juce::ScopedLock scope (lock);
    // A relative path gives the null File. It counts neither as a file here nor as a pack below,
    // so it ends at the default cabinet.
    const juce::File file (juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File());

    if (file != juce::File() && file.existsAsFile())
    {
        juce::MemoryBlock data;
        juce::String reason;
        if (! loadBounded (file, data, reason))
            return refused (reason);
        return readCabData (data.getData(), data.getSize());
    }

    // A path that is no existing file may name a member of an old pack as
    // "<archive>.kvcabpack_<member>".
    const auto packPath = parsePackPath (path);
    if (file != juce::File() && packPath.kind == PackPath::Kind::oldPack)
    {
        const auto& member = packPath.member;
        const juce::File archiveFile (packPath.packFile);
        // An archive that is missing or larger than maxFileBytes is not opened, and the default
        // cabinet is used instead.
        if (archiveFile.existsAsFile() && archiveFile.getSize() <= maxFileBytes)
        {
            juce::ZipFile zip (archiveFile);
            const auto wanted = member + ".kvcab";
            // The member by its name, or by its file name inside a folder of the archive.
            const juce::ZipFile::ZipEntry* entry = nullptr;
            // The first matching entry wins; entries with "MACOSX" anywhere in their name are
            // passed over.
            for (int i = 0; i < zip.getNumEntries() && entry == nullptr; ++i)
                if (const auto* e = zip.getEntry (i); e != nullptr)
                    if (const auto name = zipEntryName (*e);
                        ! name.contains ("MACOSX") && (name == wanted || nameOfPart (name) == wanted))
                        entry = e;

            if (entry != nullptr)
            {
                // Read at most maxFileBytes whatever the entry claims (no zip bomb).
                const auto tooLarge = FileFaults::tooLarge ("cabinet");
                if (entry->uncompressedSize > maxFileBytes)
                    return refused (tooLarge);
                std::unique_ptr<juce::InputStream> stream (zip.createStreamForEntry (*entry));
                if (stream == nullptr)
                    return refused (FileFaults::cutShort);
                juce::MemoryBlock data;
                // Asking for one byte past the bound tells a stream longer than its entry claimed
                // apart from one exactly at the bound.
                if (stream->readIntoMemoryBlock (data, (ssize_t) maxFileBytes + 1) > (size_t) maxFileBytes)
                    return refused (tooLarge);
                return readCabData (data.getData(), data.getSize());
            }
        }
    }
    // A path that matched nothing, an unreadable archive or a member not found gives the default
    // cabinet rather than an error.
    return readDefaultCab();
}

//==============================================================================
CabData readCabNewFromMemory (CabFileReader&, const juce::MemoryBlock& image)
{
    // Fields are read in the order writeCabNew writes them, all little-endian: header string,
    // int64 thumbnail length and thumbnail, int64 sample count and rate, the floats, int64 picture
    // length and picture.
    juce::MemoryInputStream in (image, false);
    juce::String headerText;
    if (image.isEmpty())
        return refused (FileFaults::empty);
    // The header is the XML text of a "Cab3D" tree: other text starts a file of another kind.
    if (! readText (in, CabPackIndex::maxHeaderBytes, headerText)
        || (headerText.isNotEmpty() && ! headerText.trimStart().startsWithChar ('<')))
        return refused (FileFaults::notA ("cabinet"));

    // The lengths and counts up to the samples must be there whole.
    if (in.getNumBytesRemaining() < 8)
        return refused (FileFaults::cutShort);
    const auto thumbnailLength = in.readInt64();
    if (! fitsRemaining (in, thumbnailLength))
        return refused (FileFaults::cutShort);
    in.skipNextBytes (thumbnailLength); // the thumbnail is not decoded here

    if (in.getNumBytesRemaining() < 16)
        return refused (FileFaults::cutShort);
    // A sample count of 0 needs no rate. Otherwise the rate must lie within AudioDecode's bounds,
    // or the file is taken as damaged.
    const auto sampleCount = in.readInt64();
    const auto rate = in.readInt64();
    if (sampleCount < 0 || sampleCount > AudioDecode::maxFrames
        || (sampleCount > 0 && (rate < AudioDecode::minSampleRate || rate > AudioDecode::maxSampleRate)))
        return refused (FileFaults::cutShort);

    CabData cab;
    // Only the samples the file holds are kept: a short file gives a shorter response.
    const auto available = juce::jmin (sampleCount, in.getNumBytesRemaining() / 4);
    // Example: a count of 1000 samples with 2000 bytes left gives available = 500, so 500 samples
    // are kept and the cabinet is noted cut short.
    if (available < sampleCount)
        note (cab, FileFaults::cutShort);
    if (available > 0)
    {
        juce::AudioBuffer<float> samples (1, (int) available);
        auto* s = samples.getWritePointer (0);
        for (juce::int64 i = 0; i < available; ++i)
        {
            const float v = in.readFloat();
            // Non-finite samples become silence, so no NaN or infinity is passed on.
            s[i] = std::isfinite (v) ? v : 0.0f;
        }
        cab.impulseResponse = std::move (samples);
        cab.irRate = (float) rate;
    }
    // Skips the samples the file claims but does not hold, which leaves a short stream at its end.
    in.skipNextBytes ((sampleCount - available) * 4);

    // From here a file cut short keeps what it holds: the samples play without their picture.
    if (in.getNumBytesRemaining() < 8)
        note (cab, FileFaults::cutShort);
    const auto pictureLength = in.readInt64();
    if (pictureLength < 0)
        return refused (FileFaults::cutShort);
    if (pictureLength > in.getNumBytesRemaining())
        note (cab, FileFaults::cutShort);
    juce::MemoryBlock picture;
    // The read is limited to the bytes left and never asks for more than maxFileBytes; jlimit
    // keeps the requested size within 0..maxFileBytes.
    in.readIntoMemoryBlock (picture, (ssize_t) juce::jlimit ((juce::int64) 0, maxFileBytes, pictureLength));
    cab.picture = decodePicture (picture.getData(), picture.getSize());
    if (! cab.picture.isValid())
        note (cab, pictureNotRead);

    // An empty header parses to a tree without properties; its blank speaker count then reads as
    // 0.
    const auto header = CabPackIndex::parseHeaderText (headerText);
    // At most nine characters: a longer number would overflow the conversion.
    const auto speakerText = header.getProperty ("confx12").toString().trim();
    const int speakers = speakerText.length() <= 9 ? speakerText.getIntValue() : -1;
    // Text that does not parse also gives 0 through getIntValue. Only a negative or too-large
    // count refuses the cabinet, and the refusal drops the samples already read.
    if (speakers < 0 || speakers > maxSpeakers)
        return refused (FileFaults::cutShort);
    cab.speakerCount = speakers;
    return cab;
}

CabData readCabNew (CabFileReader& reader, const juce::String& path, juce::String& headerText)
{
    // A relative or missing path reads the default cabinet through readCab with an empty path;
    // headerText is then left as it was.
    const juce::File file (juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File());
    if (file == juce::File() || ! file.existsAsFile())
        return reader.readCab ({});

    juce::MemoryBlock data;
    juce::String reason;
    if (! loadBounded (file, data, reason))
        return refused (reason);

    // The header is read a second time from the start of the data for the caller. It is handed
    // back whenever a string could be read, even when the cabinet was refused.
    auto cab = readCabNewFromMemory (reader, data);
    juce::MemoryInputStream in (data, false);
    juce::String text;
    if (readText (in, CabPackIndex::maxHeaderBytes, text))
        headerText = text;
    return cab;
}

CabData readCabPackNew (CabFileReader& reader, const juce::String& path)
{
    const auto parsed = CabFiles::parsePackPath (path);
    const auto& packPath = parsed.packFile;
    auto member = parsed.member;
    if (parsed.kind != CabFiles::PackPath::Kind::newPack || ! juce::File::isAbsolutePath (packPath))
        return reader.readCab ({});
    // Records are stored with ".kvcab", so a path member given as "Room" and one given as
    // "Room.kvcab" find the same record.
    if (! member.endsWith (".kvcab")) // a member name may hold the tokens themselves
        member << ".kvcab";

    const juce::File packFile (packPath);
    if (! packFile.existsAsFile())
        return reader.readCab ({});

    auto stream = AudioDecode::openRegularFile (packFile);
    if (stream == nullptr)
        return refused (FileFaults::whyNotOpened (packFile));
    // Reads go through a buffer because the index is read in many small pieces; the buffer does
    // not take ownership of stream.
    juce::BufferedInputStream in (*stream, 8192);

    juce::String magic, info;
    if (stream->getTotalLength() == 0)
        return refused (FileFaults::empty);
    if (! readText (in, 16, magic) || magic != "KVCABNEW")
        return refused (FileFaults::notA ("cabinet pack"));
    if (! readText (in, maxInfoBytes, info))
        return refused (FileFaults::cutShort);

    const auto count = in.readInt64();
    // A record has at least a zero byte and two 64-bit values.
    if (count < 0 || count > maxEntries || count * 17 > in.getNumBytesRemaining())
        return refused (FileFaults::cutShort);

    const auto total = in.getTotalLength();
    // The index is walked in order and the first record with the member's name is read. Only that
    // record's offset and size are checked, against the file's total length and maxFileBytes.
    for (juce::int64 i = 0; i < count; ++i)
    {
        juce::String name;
        if (! readText (in, maxNameBytes, name) || in.getNumBytesRemaining() < 16)
            break;
        const auto offset = in.readInt64();
        const auto size = in.readInt64();
        if (name != member)
            continue;
        if (offset < 0 || size < 0 || offset > total || size > total - offset || size > maxFileBytes)
            return refused (FileFaults::cutShort);
        // Jumps to the member's image; the rest of the index is not read.
        in.setPosition (offset);
        juce::MemoryBlock image;
        in.readIntoMemoryBlock (image, (ssize_t) size);
        return readCabNewFromMemory (reader, image);
    }
    // A name missing from the index, or an index that broke off before reaching it, is refused
    // with the member's name as the user sees it.
    return refused ("the pack holds no cabinet \"" + resolveCabPath (path, {}) + "\"");
}

//==============================================================================
namespace CabFiles
{
// The token is sought only after the last separator of either kind, so a folder named like a pack
// never splits the path, and case is ignored. Example: "/c/My.kvcabpack_Room" with ".kvcabpack"
// gives packFile "/c/My.kvcabpack" and member "Room".
bool splitPackPath (const juce::String& path, const juce::String& token, juce::String& packFile, juce::String& member)
{
    const int separator = juce::jmax (path.lastIndexOfChar ('/'), path.lastIndexOfChar ('\\'));
    const int at = path.indexOfIgnoreCase (separator + 1, token + "_");
    if (at < 0)
        return false;
    packFile = path.substring (0, at + token.length());
    member = path.substring (at + token.length() + 1);
    return true;
}

PackPath parsePackPath (const juce::String& path)
{
    PackPath oldForm, newForm;
    // Both forms are tried. For "/c/P.kvcabpacknew_Room" only the new token matches, because
    // ".kvcabpack_" needs the underscore right after "pack".
    const bool isOld = splitPackPath (path, ".kvcabpack", oldForm.packFile, oldForm.member);
    const bool isNew = splitPackPath (path, ".kvcabpacknew", newForm.packFile, newForm.member);
    // ".kvcabpack_" never matches inside ".kvcabpacknew_": the shorter pack file has the first token.
    if (isNew && (! isOld || newForm.packFile.length() < oldForm.packFile.length()))
    {
        newForm.kind = PackPath::Kind::newPack;
        return newForm;
    }
    if (isOld)
        oldForm.kind = PackPath::Kind::oldPack;
    return isOld ? oldForm : PackPath();
}

juce::String resolveCabPath (const juce::String& path, const juce::String& defaultName)
{
    // Gives the member's display name: for a new pack with its own extension dropped
    // ("Room.kvcabnew" gives "Room"), for an old pack as written, and otherwise defaultName.
    const auto packPath = parsePackPath (path);
    switch (packPath.kind)
    {
        case PackPath::Kind::newPack:
        {
            // Only the member's own extension goes: a name may hold the tokens themselves.
            for (const char* extension : { ".kvcabnew", ".kvcab" })
                if (packPath.member.endsWith (extension))
                    return packPath.member.dropLastCharacters ((int) std::strlen (extension));
            return packPath.member;
        }
        case PackPath::Kind::oldPack: return packPath.member;
        case PackPath::Kind::none: break;
    }
    return defaultName;
}

CabData readDefaultCab()
{
    // A missing resource is refused rather than read through readCab, so this never loops back
    // into itself.
    const auto [data, size] = EmbeddedResources::findByFilename (defaultCabFile);
    CabFileReader reader;
    if (data == nullptr)
        return refused ("the default cabinet is not embedded");
    return reader.readCabData (data, (size_t) size);
}

CabData readAnyCab (const juce::String& path)
{
    CabFileReader reader;
    juce::String header;
    return readAnyCab (reader, path, header);
}

CabData readAnyCab (CabFileReader& reader, const juce::String& path, juce::String& headerText)
{
    const juce::File file (juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File());
    // An existing file is never taken for a pack path, even when its name holds a pack token.
    const bool isFile = file != juce::File() && file.existsAsFile();
    const auto packKind = isFile ? PackPath::Kind::none : parsePackPath (path).kind;
    CabData cab;
    if (packKind == PackPath::Kind::newPack)
    {
        cab = readCabPackNew (reader, path);
    }
    else if (packKind == PackPath::Kind::none && path.toUpperCase().contains (".KVCABNEW"))
    {
        // Only this branch can fill headerText; the old-format branch clears it, and the new-pack
        // branch leaves it as it was.
        cab = readCabNew (reader, path, headerText);
    }
    else
    {
        headerText = {};
        cab = reader.readCab (path);
    }
    // The loader's log: what was not read, with the file.
    if (cab.problem.isNotEmpty())
        juce::Logger::writeToLog (
            juce::String (cab.impulseResponse.getNumSamples() > 0 ? "Cabinet incomplete: " : "Cabinet not read: ")
            + NativePaths::displayName (path) + " (" + cab.problem + ")");
    return cab;
}

// An invalid picture gives an empty block, which writeCabNew stores with length 0.
juce::MemoryBlock pictureToPng (const juce::Image& picture)
{
    juce::MemoryOutputStream png;
    if (picture.isValid())
        juce::PNGImageFormat().writeImageToStream (picture, png);
    return png.getMemoryBlock();
}

juce::MemoryBlock responseToWav (const juce::AudioBuffer<float>& response, int rate)
{
    juce::MemoryBlock data;
    auto stream = std::make_unique<juce::MemoryOutputStream> (data, false);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        juce::WavAudioFormat().createWriterFor (stream.get(), rate,
                                                (unsigned int) juce::jmax (1, response.getNumChannels()), 32, {}, 0));
    // When no writer is made, stream still owns the output stream and frees it on return.
    if (writer == nullptr)
        return {};
    stream.release(); // owned by the writer, which completes the header when it is deleted
    writer->writeFromAudioSampleBuffer (response, 0, response.getNumSamples());
    writer.reset();
    return data;
}

juce::Result writeResponseWav (const juce::File& target, const juce::AudioBuffer<float>& response, double rate)
{
    // Rates are accepted below maxSampleRate + 1, so the truncation below never exceeds
    // maxSampleRate. Example: 48000.7 passes and is written as 48000.
    if (response.getNumChannels() < 1 || response.getNumChannels() > AudioDecode::maxChannels
        || response.getNumSamples() < 1 || response.getNumSamples() > AudioDecode::maxFrames || ! std::isfinite (rate)
        || rate < AudioDecode::minSampleRate || rate >= AudioDecode::maxSampleRate + 1.0)
        return juce::Result::fail ("there is no response to save");
    const int sampleRate = (int) rate;

    // A copy with non-finite samples set to zero, so the saved file holds no NaN or infinity.
    juce::AudioBuffer<float> finite (response.getNumChannels(), response.getNumSamples());
    for (int c = 0; c < response.getNumChannels(); ++c)
    {
        const auto* in = response.getReadPointer (c);
        auto* out = finite.getWritePointer (c);
        for (int i = 0; i < response.getNumSamples(); ++i)
            out[i] = std::isfinite (in[i]) ? in[i] : 0.0f;
    }
    juce::MemoryBlock bytes;
    {
        // The inner scope deletes the writer before the bytes are saved, so bytes hold the
        // finished WAV data.
        auto stream = std::make_unique<juce::MemoryOutputStream> (bytes, false);
        std::unique_ptr<juce::AudioFormatWriter> writer (
            juce::WavAudioFormat().createWriterFor (stream.get(), (double) sampleRate,
                                                    (unsigned int) finite.getNumChannels(), 32, {}, 0));
        if (writer == nullptr)
            return juce::Result::fail ("the response could not be encoded");
        stream.release(); // owned by the writer, which completes the header when it closes
        if (! writer->writeFromAudioSampleBuffer (finite, 0, finite.getNumSamples()))
            return juce::Result::fail ("the response could not be encoded");
    }
    // The target is written only after the whole WAV was built in memory, so an encoding failure
    // leaves it as it was.
    return DataFolders::replaceFileSafely (target, bytes.getData(), bytes.getSize());
}

juce::MemoryBlock writeCabNew (const CabData& cab, const juce::String& name, const juce::String& originalFilename)
{
    // The speaker count goes into the header as text under "confx12", where readCabNewFromMemory
    // parses it back.
    juce::ValueTree header ("Cab3D");
    header.setProperty ("name", name, nullptr);
    header.setProperty ("confx12", juce::String (cab.speakerCount), nullptr);
    header.setProperty ("originalFilename", originalFilename, nullptr);

    // The thumbnail is a 60 by 60 rescale. An invalid picture gives an empty thumbnail and an
    // empty picture, both written with length 0.
    const auto thumbnail = cab.picture.isValid()
                               ? pictureToPng (cab.picture.rescaled (60, 60, juce::Graphics::mediumResamplingQuality))
                               : juce::MemoryBlock();
    const auto picture = pictureToPng (cab.picture);

    const auto headerText = header.toXmlString();
    // Only channel 0 is written; a buffer without channels writes zero samples.
    const int samples = cab.impulseResponse.getNumChannels() > 0 ? cab.impulseResponse.getNumSamples() : 0;
    // The capacity only sizes the allocation: header and its zero, 32 bytes for the four int64
    // fields, the thumbnail, four bytes a sample, and the picture.
    juce::MemoryOutputStream out (headerText.getNumBytesAsUTF8() + 1 + 32 + thumbnail.getSize() + (size_t) samples * 4
                                  + picture.getSize());
    out.writeString (headerText);
    out.writeInt64 ((juce::int64) thumbnail.getSize());
    out << thumbnail;
    out.writeInt64 (samples);
    // The rate is stored as a whole number, truncated.
    out.writeInt64 ((juce::int64) cab.irRate);
    // Little-endian floats, a block at a time.
    juce::uint32 block[4096];
    const auto* source = samples > 0 ? cab.impulseResponse.getReadPointer (0) : nullptr;
    // Example: 10000 samples go out in blocks of 4096, 4096 and 1808.
    for (int start = 0; start < samples; start += (int) std::size (block))
    {
        const int count = juce::jmin ((int) std::size (block), samples - start);
        std::memcpy (block, source + start, (size_t) count * 4);
        // Samples are copied as 32-bit words and swapped on big-endian hosts, which matches
        // readFloat's little-endian read.
        for (int i = 0; i < count; ++i)
            block[i] = juce::ByteOrder::swapIfBigEndian (block[i]);
        out.write (block, (size_t) count * 4);
    }
    out.writeInt64 ((juce::int64) picture.getSize());
    out << picture;
    return out.getMemoryBlock();
}

juce::int64 cabPackNewSize (const juce::String& info, const juce::Array<PackMember>& members)
{
    // Must agree byte for byte with writeCabPackNew: magic and its zero, info and its zero, the
    // int64 count, then for each member its name, a zero, two int64 fields and its image.
    auto size = (juce::int64) std::strlen ("KVCABNEW") + 1 + (juce::int64) info.getNumBytesAsUTF8() + 1 + 8;
    for (const auto& m : members)
        size += (juce::int64) m.name.getNumBytesAsUTF8() + 1 + 16 + (juce::int64) m.image.getSize();
    return size;
}

bool writeCabPackNew (juce::OutputStream& out, const juce::String& info, const juce::Array<PackMember>& members)
{
    bool ok = out.writeString ("KVCABNEW") && out.writeString (info) && out.writeInt64 (members.size());

    // Images begin after the whole index, so the first offset is the index size and each later one
    // adds the previous image's size. Example: with empty info and one member "A.kvcab", the
    // offset is 8+1+0+1+8 = 18, plus 7+1+16 = 42.
    juce::int64 offset = (juce::int64) std::strlen ("KVCABNEW") + 1 + (juce::int64) info.getNumBytesAsUTF8() + 1 + 8;
    for (const auto& m : members)
        offset += (juce::int64) m.name.getNumBytesAsUTF8() + 1 + 16;
    for (const auto& m : members)
    {
        // After the first failed write, ok stays false and the && skips every later write.
        ok = ok && out.writeString (m.name) && out.writeInt64 (offset)
             && out.writeInt64 ((juce::int64) m.image.getSize());
        offset += (juce::int64) m.image.getSize();
    }
    for (const auto& m : members)
        ok = ok && out.write (m.image.getData(), m.image.getSize());
    return ok;
}

juce::MemoryBlock writeCabPackNew (const juce::String& info, const juce::Array<PackMember>& members)
{
    // Allocated up front at the size cabPackNewSize reckons for this index and these images.
    juce::MemoryOutputStream out ((size_t) cabPackNewSize (info, members));
    writeCabPackNew (out, info, members);
    return out.getMemoryBlock();
}

juce::MemoryBlock writeKvcab (const std::vector<std::pair<juce::String, juce::MemoryBlock>>& entries)
{
    // Entries begin after the magic and its zero (5 bytes), the 4-byte count, and for each record
    // its name, a zero and two 32-bit values. Example: a single entry named "ab" starts at 9 + 3 +
    // 8 = 20.
    juce::int64 offset = 5 + 4;
    for (const auto& e : entries)
        offset += (juce::int64) e.first.getNumBytesAsUTF8() + 1 + 8;

    juce::MemoryOutputStream out;
    // Five bytes, so the zero after the letters is written; readIndex reads the magic as a
    // terminated string, and readCabData compares all five bytes.
    out.write ("KVPK", 5);
    out.writeInt ((int) entries.size());
    for (const auto& e : entries)
    {
        out.writeString (e.first);
        out.writeInt ((int) offset);
        out.writeInt ((int) e.second.getSize());
        offset += (juce::int64) e.second.getSize();
    }
    for (const auto& e : entries)
        out << e.second;
    return out.getMemoryBlock();
}

juce::MemoryBlock writeKvcab (const juce::MemoryBlock& pictureFile, const juce::MemoryBlock& audioFile, int speakers)
{
    juce::MemoryOutputStream speakerData;
    // The count comes first as a little-endian int, padded with zeros to 32 bytes, which is the
    // form readCabData reads back.
    speakerData.writeInt (speakers);
    while (speakerData.getDataSize() < 32)
        speakerData.writeByte (0);
    // Readers find entries by name, so this order only decides where each entry's bytes lie.
    return writeKvcab ({ { pictureEntry, pictureFile },
                         { responseEntry, audioFile },
                         { speakerEntry, speakerData.getMemoryBlock() } });
}
} // namespace CabFiles
