#include "core/LegacyImport.h"
#include "core/base/BuiltInLayouts.h"
#include "core/base/SafeText.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// A file opened only when it is a regular file: a device, pipe or folder never reaches an
// audio reader (reading /dev/zero or a pipe would never end).
class RegularFileStream final : public juce::InputStream
{
public:
    explicit RegularFileStream (const juce::File& file)
    {
        fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        struct stat info {};
        if (fd >= 0 && ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode))
        {
            length = (juce::int64) info.st_size;
        }
        else if (fd >= 0)
        {
            ::close (fd);
            fd = -1;
        }
    }

    ~RegularFileStream() override
    {
        if (fd >= 0)
            ::close (fd);
    }

    bool openedOk() const { return fd >= 0; }

    juce::int64 getTotalLength() override { return length; }
    bool isExhausted() override { return position >= length; }
    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        position = juce::jlimit ((juce::int64) 0, length, newPosition);
        return true;
    }

    int read (void* destination, int maxBytes) override
    {
        if (fd < 0 || maxBytes <= 0)
            return 0;
        ssize_t n;
        do
            n = ::pread (fd, destination, (size_t) maxBytes, (off_t) position);
        while (n < 0 && errno == EINTR);
        if (n <= 0)
            return 0;
        position += n;
        return (int) n;
    }

private:
    int fd = -1;
    juce::int64 length = 0;
    juce::int64 position = 0;
};

bool isRegularFile (const juce::String& path)
{
    struct stat info {};
    return ::stat (path.toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

int read16From (juce::InputStream& in, bool littleEndian)
{
    return (int) (juce::uint16) (littleEndian ? in.readShort() : in.readShortBigEndian());
}

juce::uint32 chunkId (const char* id)
{
    return juce::ByteOrder::littleEndianInt (id); // as InputStream::readInt reads it
}

// Copies the format chunk and the first samples of a WAV or AIFF file into a minimal file of
// the same kind: enough frames for impulseMilliseconds at the highest rate allowed, nothing
// else. JUCE's readers trust their headers (a wide frame loops forever, a sample size that is
// not whole bytes divides by zero, a metadata chunk's size is allocated as given, embedded XML
// is parsed), so they only ever see this copy, whose format was checked here: 1 to
// maxImpulseChannels channels of 8, 16, 24 or 32-bit samples, PCM or float. False for anything
// else. Only the bytes copied are read.
bool copyImpulseFile (juce::InputStream& in, juce::MemoryOutputStream& copy)
{
    using namespace LegacyImport;

    const auto form = (juce::uint32) in.readInt();
    in.skipNextBytes (4);
    const auto kind = (juce::uint32) in.readInt();
    const bool wav = form == chunkId ("RIFF") && kind == chunkId ("WAVE");
    const bool aiff = form == chunkId ("FORM") && (kind == chunkId ("AIFF") || kind == chunkId ("AIFC"));
    if (! wav && ! aiff)
        return false;

    auto read32 = [&in, wav] { return (juce::uint32) (wav ? in.readInt() : in.readIntBigEndian()); };

    // The first format chunk and the first sample chunk.
    constexpr int maxChunks = 10000;
    constexpr juce::int64 maxFormatBytes = 512;
    juce::MemoryBlock format;
    juce::int64 samplesAt = -1, sampleBytes = 0;
    for (int chunk = 0; chunk < maxChunks && in.getNumBytesRemaining() >= 8; ++chunk)
    {
        const auto type = (juce::uint32) in.readInt();
        const auto length = (juce::int64) read32();
        const auto body = in.getPosition();
        if (type == chunkId (wav ? "fmt " : "COMM") && format.isEmpty())
        {
            if (length < (wav ? 16 : 18) || length > maxFormatBytes
                || in.readIntoMemoryBlock (format, (ssize_t) length) != (size_t) length)
                return false;
        }
        else if (type == chunkId (wav ? "data" : "SSND") && samplesAt < 0)
        {
            samplesAt = body;
            sampleBytes = length;
            if (aiff) // offset to the first frame, block size
            {
                const auto offset = (juce::int64) read32();
                samplesAt += 8 + offset;
                sampleBytes -= 8 + offset;
            }
        }
        const auto end = body + length;
        in.setPosition (wav ? end + (length & 1) : end + (end & 1)); // padding as each format has it
    }
    if (format.isEmpty() || samplesAt < 0)
        return false;

    // The format: channels, sample size, and the encodings JUCE's readers handle.
    juce::MemoryInputStream header (format, false);
    int channels = 0, bits = 0;
    if (wav)
    {
        const auto tag = read16From (header, true);
        channels = read16From (header, true);
        header.setPosition (14);
        bits = read16From (header, true);
        if (tag != 1 && tag != 3 && tag != 0xfffe)
            return false;
    }
    else
    {
        channels = read16From (header, false);
        header.setPosition (6);
        bits = read16From (header, false);
        // The rate is an 80-bit float; JUCE shifts its mantissa by (16414 - exponent) bits.
        const auto exponent = read16From (header, false);
        if (exponent < 16383 || exponent > 16414)
            return false;
    }
    if (channels < 1 || channels > maxImpulseChannels || (bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return false;

    const juce::int64 frameBytes = channels * bits / 8;
    const juce::int64 maxFrames = (juce::int64) maxImpulseSampleRate * impulseMilliseconds / 1000;
    const auto wanted = juce::jlimit ((juce::int64) 0, maxFrames, sampleBytes / frameBytes) * frameBytes;

    juce::MemoryBlock samples;
    if (wanted > 0 && in.setPosition (samplesAt))
        in.readIntoMemoryBlock (samples, (ssize_t) wanted);
    samples.setSize (samples.getSize() - samples.getSize() % (size_t) frameBytes);

    // The minimal file: header, format chunk, sample chunk.
    auto write32 = [&copy, wav] (juce::int64 v)
    {
        wav ? copy.writeInt ((int) v) : copy.writeIntBigEndian ((int) v);
    };
    const auto formatBytes = (juce::int64) format.getSize();
    const auto sampleChunkBytes = (juce::int64) samples.getSize() + (aiff ? 8 : 0);
    copy.write (wav ? "RIFF" : "FORM", 4);
    write32 (4 + 8 + formatBytes + (formatBytes & 1) + 8 + sampleChunkBytes + (sampleChunkBytes & 1));
    copy.writeInt ((int) kind);
    copy.write (wav ? "fmt " : "COMM", 4);
    write32 (formatBytes);
    copy << format;
    if (formatBytes & 1)
        copy.writeByte (0);
    copy.write (wav ? "data" : "SSND", 4);
    write32 (sampleChunkBytes);
    if (aiff)
        copy.writeInt64 (0); // offset and block size
    copy << samples;
    if (sampleChunkBytes & 1)
        copy.writeByte (0);
    return true;
}

std::unique_ptr<juce::AudioFormatReader> openImpulseFile (const juce::File& audioFile)
{
    RegularFileStream file (audioFile);
    if (! file.openedOk())
        return {};

    juce::MemoryOutputStream copy;
    if (! copyImpulseFile (file, copy))
        return {};

    juce::AudioFormatManager formats;
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
    return std::unique_ptr<juce::AudioFormatReader> (
        formats.createReaderFor (std::make_unique<juce::MemoryInputStream> (copy.getMemoryBlock(), true)));
}

void writeWav (const juce::AudioBuffer<float>& buffer, int sampleRate, juce::MemoryBlock& destination)
{
    destination.reset();
    auto stream = std::make_unique<juce::MemoryOutputStream> (destination, false);
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
        stream.get(), sampleRate, (unsigned int) buffer.getNumChannels(), 32, {}, 0));
    if (writer == nullptr)
        return;
    stream.release(); // owned by the writer, which completes the header when it is deleted
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    writer->flush();
}

//==============================================================================
struct LegacyPair
{
    juce::String id, value;
};

// The legacy parameters: (id, value text) of every PARAM child whose id is not an automation
// parameter's, in child order.
std::vector<LegacyPair> collectPairs (const juce::ValueTree& legacy)
{
    std::vector<LegacyPair> pairs;
    for (const auto& child : legacy)
    {
        if (! child.hasType ("PARAM"))
            continue;
        auto id = child.getProperty ("id").toString();
        if (! id.contains ("Automation"))
            pairs.push_back ({ std::move (id), child.getProperty ("value").toString() });
    }
    return pairs;
}

float valueAsFloat (const juce::String& text)
{
    return text.getFloatValue();
}

void appendParam (juce::ValueTree& tree, const juce::String& id, const juce::String& value)
{
    tree.appendChild (juce::ValueTree ("PARAM", { { "id", id }, { "value", value } }), nullptr);
}

void appendParam (juce::ValueTree& tree, const juce::String& id, float value)
{
    appendParam (tree, id, juce::String (value));
}

juce::String emptyGearText()
{
    return juce::ValueTree ("none").toXmlString();
}

// A gear state text of the legacy state with the slot's automation text and, when os is
// given, its oversampling choice. Empty when the stored text is not (safe) XML.
juce::String gearText (const juce::ValueTree& legacy, const juce::String& dataKey, const juce::String& automationKey,
                       const juce::String& osKey)
{
    auto tree = SafeText::treeFromXml (legacy.getProperty (dataKey).toString());
    if (! tree.isValid())
        return {};
    tree.setProperty ("automationData", legacy.getProperty (automationKey).toString(), nullptr);
    if (osKey.isNotEmpty())
        tree.setProperty ("os", (int) legacy.getProperty (osKey), nullptr);
    return tree.toXmlString();
}

// A pre or post slot: "null" or nothing is the empty gear.
juce::String slotText (const juce::ValueTree& legacy, const juce::String& dataKey, const juce::String& automationKey,
                       const juce::String& osKey)
{
    const auto stored = legacy.getProperty (dataKey).toString();
    if (stored.isEmpty() || stored == "null")
        return emptyGearText();
    return gearText (legacy, dataKey, automationKey, osKey);
}

//==============================================================================
enum class Conversion
{
    text,      // the legacy text unchanged
    number,    // the text as a float
    percentage // the text as a float, times 100
};

struct CabRule
{
    const char* legacyId;
    bool prefixed;      // legacyId follows the slot's prefix ("cabL" or "cabR")
    int onlySlot;       // -1: both cab slots
    bool cabLoaderOnly; // not applied to an impulse-response loader
    const char* id;
    Conversion conversion;
};

constexpr CabRule cabRules[] = {
    { "Distance", true, -1, true, "distance", Conversion::percentage },
    { "Room", true, -1, true, "room", Conversion::percentage },
    { "Gain", true, -1, false, "level", Conversion::number },
    { "Highpass", true, -1, false, "highpass", Conversion::text },
    { "Lowpass", true, -1, false, "lowpass", Conversion::text },
    { "Pan", true, -1, false, "pan", Conversion::text },
    { "Power", true, -1, false, "power", Conversion::text },
    { "X", true, -1, true, "x", Conversion::text },
    { "Y", true, -1, true, "y", Conversion::text },
    { "cabPhase", false, 0, false, "phase", Conversion::text },
    { "impact", false, -1, false, "impact", Conversion::text },
    { "impactalgo", false, -1, false, "impactalgo", Conversion::text },
    { "is45L", false, 0, true, "is45", Conversion::text },
    { "is45R", false, 1, true, "is45", Conversion::text },
};

void appendConverted (juce::ValueTree& tree, const char* id, Conversion conversion, const juce::String& value)
{
    switch (conversion)
    {
        case Conversion::text: appendParam (tree, id, value); break;
        case Conversion::number: appendParam (tree, id, valueAsFloat (value)); break;
        case Conversion::percentage: appendParam (tree, id, valueAsFloat (value) * 100.0f); break;
    }
}

juce::String cabText (const juce::ValueTree& legacy, const std::vector<LegacyPair>& pairs, int slot)
{
    const juce::String prefix = slot == 0 ? "cabL" : "cabR";
    const auto source = legacy.getProperty (slot == 0 ? "CabL" : "CabR").toString();

    const bool packMember = source.contains (";*_Z");
    const bool cabLoader = packMember || ! source.contains (".wav");
    juce::ValueTree tree (cabLoader ? "CabLoader" : "IRLoader");

    if (cabLoader)
    {
        tree.setProperty ("cabfile", packMember ? source.replace (";*_Z", ".kvcabpack_") : source + ".kvcab", nullptr);
        appendParam (tree, "legacy", 1.0f);
    }
    else if (juce::File::isAbsolutePath (source) && isRegularFile (juce::File (source).getFullPathName()))
    {
        // A relative path is never resolved against the working directory.
        const juce::File file (source);
        juce::MemoryBlock wav;
        impulseResponseToWav (file, wav);
        tree.setProperty ("filename", file.getFileNameWithoutExtension(), nullptr);
        tree.setProperty ("data", juce::var (wav), nullptr);
    }

    for (const auto& pair : pairs)
    {
        for (const auto& rule : cabRules)
        {
            if ((rule.cabLoaderOnly && ! cabLoader) || (rule.onlySlot >= 0 && rule.onlySlot != slot))
                continue;
            const auto matches = rule.prefixed ? pair.id == prefix + rule.legacyId : pair.id == rule.legacyId;
            if (matches)
                appendConverted (tree, rule.id, rule.conversion, pair.value);
        }
    }

    if (cabLoader)
    {
        const auto mic = legacyMicNames.indexOf (legacy.getProperty (slot == 0 ? "MicL" : "MicR").toString());
        if (mic >= 0)
            appendParam (tree, "mic", (float) mic);
    }

    return tree.toXmlString();
}

//==============================================================================
// Processor parameters whose id or range changed: new = (float) ((double) (legacy x scale) + offset).
struct ProcessorRule
{
    const char* legacyId;
    const char* id;
    float scale;
    double offset;
};

constexpr ProcessorRule processorRules[] = {
    { "doubleTracker", "doubleTracker", 1.0f, 0.0 },
    { "gate", "gate", 1.0f, 0.0 },
    { "inVolume", "inVolume", 1.0f, 0.0 },
    { "outVolume", "outVolume", 1.0f, -7.19 },
    { "cabMix", "cabmix", 200.0f, -100.0 },
};

// Section switches and routing, stored as numbers; a missing one reads 0 (off).
constexpr std::pair<const char*, const char*> switchRules[] = {
    { "pedalsOn", "pre" }, { "fxOn", "post" }, { "ampOn", "amp" }, { "cabOn", "cab" }, { "input", "routing" },
};
} // namespace

namespace LegacyImport
{
juce::ValueTree convertState (const juce::ValueTree& legacy, const juce::String& presetName)
{
    if (! legacy.isValid())
        return {};

    const auto pairs = collectPairs (legacy);
    juce::ValueTree state ("Vessimov2");

    state.setProperty ("amp", gearText (legacy, "AmpData", "AmpDataAutomation", "AmpOS"), nullptr);

    for (int i = 0; i < 4; ++i)
    {
        const juce::String n (i);
        state.setProperty ("pedal" + n, slotText (legacy, "PedalData" + n, "PedalDataAutomation" + n, "PedalOS" + n),
                           nullptr);
    }
    state.setProperty ("pedal4", emptyGearText(), nullptr); // the fifth pre slot is new

    for (int i = 0; i < 5; ++i)
    {
        const juce::String n (i);
        state.setProperty ("fx" + n, slotText (legacy, "FXData" + n, "FXDataAutomation" + n, {}), nullptr);
    }

    for (int slot = 0; slot < 2; ++slot)
        state.setProperty ("cab" + juce::String (slot), cabText (legacy, pairs, slot), nullptr);

    for (const auto& pair : pairs)
        for (const auto& rule : processorRules)
            if (pair.id == rule.legacyId)
                appendParam (state, rule.id, (float) ((double) (valueAsFloat (pair.value) * rule.scale) + rule.offset));

    for (const auto& [legacyId, id] : switchRules)
        appendParam (state, id, (float) (int) legacy.getProperty (legacyId));

    auto name = legacy.getProperty ("presetName", "none").toString();
    if (name == "none")
        name = presetName.isNotEmpty() ? presetName : juce::String ("PRESETS");
    state.setProperty ("presetName", name, nullptr);
    return state;
}
} // namespace LegacyImport

bool impulseResponseToWav (const juce::File& audioFile, juce::MemoryBlock& destination)
{
    using namespace LegacyImport;

    // The channel count and sample size were checked on the file's header (copyImpulseFile);
    // the rate, an 80-bit float in an AIFF file, is checked as the reader decoded it.
    auto reader = openImpulseFile (audioFile);
    if (reader == nullptr || ! (reader->sampleRate >= minImpulseSampleRate && reader->sampleRate <= maxImpulseSampleRate))
    {
        writeWav (juce::AudioBuffer<float> (1, 0), 0, destination);
        return false;
    }

    const int sampleRate = (int) reader->sampleRate;
    const int length = sampleRate * impulseMilliseconds / 1000;
    const int channels = (int) juce::jmin (reader->numChannels, (unsigned int) maxImpulseChannels);

    juce::AudioBuffer<float> buffer (channels, length);
    buffer.clear();
    const auto available = (int) juce::jlimit ((juce::int64) 0, (juce::int64) length, reader->lengthInSamples);
    if (available > 0)
        reader->read (buffer.getArrayOfWritePointers(), channels, 0, available);

    writeWav (buffer, sampleRate, destination);
    return true;
}
