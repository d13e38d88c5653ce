#pragma once
// Cabinet files: the old container ".kvcab" (KVPK) and its ZIP pack ".kvcabpack", the current
// single cabinet ".kvcabnew" and its pack ".kvcabpacknew"; readers into one record, writers of
// the two current formats, and the pack-path rules.
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>
#include <utility>
#include <vector>

class CabFileReader;

// A cabinet as the readers deliver it.
struct CabData
{
    juce::Image picture;                               // invalid when none was read
    int speakerCount = 0;                              // 0 when none was read
    juce::AudioBuffer<float> impulseResponse { 1, 0 }; // as decoded; empty when none was read
    float irRate = 0.0f;                               // whole hertz; 0 when none was read
    juce::String problem;                              // why something was not read (empty when all was)
};

namespace CabFiles
{
// Bounds of what a cabinet file may hold; beyond them a file is refused.
constexpr int maxSpeakers = 6;
constexpr juce::int64 maxFileBytes = 64 * 1024 * 1024;
constexpr int maxEntries = 4096;
constexpr size_t maxNameBytes = 4096;
constexpr size_t maxInfoBytes = 1024 * 1024;

// Entry names of the old container.
extern const char* const pictureEntry;  // "#e 3fa "
extern const char* const responseEntry; // " eeKVX9 3 "
extern const char* const speakerEntry;  // "x12"

// File name of the embedded default cabinet and its display name.
extern const char* const defaultCabFile; // "Merrow 4x12.kvcab"
extern const char* const defaultCabName; // "Merrow 4x12"

// A pack path split at the first occurrence of token (".kvcabpack" or ".kvcabpacknew", followed
// by "_") in its file name part, compared without regard to case: the pack file (up to and
// including the token) and the member text after "_". False when the file name part has none.
bool splitPackPath (const juce::String& path, const juce::String& token, juce::String& packFile, juce::String& member);

// The one rule for every pack path: the earlier of the two tokens in the file name part decides
// the kind of pack, the pack file and the member (which may itself hold either token).
struct PackPath
{
    enum class Kind { none, oldPack, newPack };
    Kind kind = Kind::none;
    juce::String packFile; // up to and including the token
    juce::String member;   // the text after the token's "_"
};
PackPath parsePackPath (const juce::String& path);

// The name of an archive member as well-formed text: JUCE keeps a member's name bytes as they
// are, and its string operations step past the end of malformed UTF-8.
juce::String zipEntryName (const juce::ZipFile::ZipEntry& entry);

// The display name of a cabinet path that names no existing file: the member of a pack path
// (without a closing ".kvcabnew" or ".kvcab" for a new pack), otherwise defaultName.
juce::String resolveCabPath (const juce::String& path, const juce::String& defaultName);

// The record of the embedded default cabinet.
CabData readDefaultCab();

// Reads any cabinet path: an existing file by its extension (".kvcabnew" or the old container),
// a pack path by its pack's kind, otherwise the embedded default cabinet. headerText takes a
// ".kvcabnew" file's header, is cleared for the old formats and kept for a new pack's member.
// Safe on any thread but the audio thread.
CabData readAnyCab (const juce::String& path);
CabData readAnyCab (CabFileReader& reader, const juce::String& path, juce::String& headerText);

// Writers of the current formats (and of the old container, for tests and generators).
juce::MemoryBlock writeCabNew (const CabData& cab, const juce::String& name, const juce::String& originalFilename);
struct PackMember
{
    juce::String name;       // file name in the pack, ending in ".kvcab"
    juce::MemoryBlock image; // a complete ".kvcabnew" image
};
juce::MemoryBlock writeCabPackNew (const juce::String& info, const juce::Array<PackMember>& members);
// The same pack written to a stream (false when a write failed), and its size in bytes.
bool writeCabPackNew (juce::OutputStream& out, const juce::String& info, const juce::Array<PackMember>& members);
juce::int64 cabPackNewSize (const juce::String& info, const juce::Array<PackMember>& members);
juce::MemoryBlock writeKvcab (const std::vector<std::pair<juce::String, juce::MemoryBlock>>& entries);
juce::MemoryBlock writeKvcab (const juce::MemoryBlock& pictureFile, const juce::MemoryBlock& audioFile, int speakers);
// The response as a 32-bit float WAV image, and a picture as PNG.
juce::MemoryBlock responseToWav (const juce::AudioBuffer<float>& response, int rate);
juce::MemoryBlock pictureToPng (const juce::Image& picture);
// Writes the response (within AudioDecode's channel and frame bounds) as a 32-bit floating-point
// WAV at the rate (truncated to whole hertz, within AudioDecode's rate bounds) through a hidden
// temporary file renamed over the target: a failure leaves the previous file as it was and no
// stray file. Non-finite samples are written as 0. On failure nothing was written and the result
// says why.
juce::Result writeResponseWav (const juce::File& target, const juce::AudioBuffer<float>& response, double rate);
} // namespace CabFiles

// The index of one old container.
struct CabPackage
{
    juce::StringArray entryNames;
    juce::Array<juce::int64> entryOffsets;
    juce::Array<juce::int64> entrySizes;

    // Rebuilds the index; false (and an empty index) when the magic is not "KVPK" or a count,
    // name, offset or size does not fit the data.
    bool readIndex (const void* data, size_t size);
    // The first entry of that name (exact); empty when missing.
    juce::MemoryBlock getEntry (const void* data, size_t size, const juce::String& name);
};

// Reader of the old formats, with a re-entrant lock over its index.
class CabFileReader
{
public:
    CabData readCab (const juce::String& path);
    CabData readCabData (const void* data, size_t size);

private:
    juce::CriticalSection lock;
    CabPackage package;
};

CabData readCabNew (CabFileReader& reader, const juce::String& path, juce::String& headerText);
CabData readCabPackNew (CabFileReader& reader, const juce::String& path);
CabData readCabNewFromMemory (CabFileReader& reader, const juce::MemoryBlock& image);
