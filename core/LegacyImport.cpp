/*
 * Converts a legacy state tree into the new processor state. Gear slot texts are re-parsed and
 * carry their automation text and oversampling choice. Each cabinet entry becomes a "CabLoader" or
 * an "IRLoader" tree, filled by walking every legacy parameter pair against a rule table.
 * Processor parameters are rescaled through a second table, and switches are copied as numbers. An
 * impulse-response file named by the state is decoded and rewritten as a fixed-length float WAV
 * image.
 */
#include "core/LegacyImport.h"
#include "base/BuiltInLayouts.h"
#include "base/SafeText.h"
#include "cabinet/AudioDecode.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
bool isRegularFile (const juce::String& path)
{
    struct stat info
    {};
    return ::stat (path.toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

std::unique_ptr<juce::AudioFormatReader> openImpulseFile (const juce::File& audioFile)
{
    using namespace LegacyImport;
    auto file = AudioDecode::openRegularFile (audioFile);
    if (file == nullptr)
        return {};

    // Only the format and the frames kept reach JUCE's reader (see AudioDecode::copyWavOrAiff).
    juce::MemoryOutputStream copy;
    // The frame cap is the longest impulse at the highest rate allowed: 768000 × 200 / 1000 =
    // 153600 frames.
    if (! AudioDecode::copyWavOrAiff (*file, copy, maxImpulseChannels,
                                      (juce::int64) maxImpulseSampleRate * impulseMilliseconds / 1000))
        return {};
    return AudioDecode::readerForCopy (copy.getMemoryBlock());
}

void writeWav (const juce::AudioBuffer<float>& buffer, int sampleRate, juce::MemoryBlock& destination)
{
    // Resetting first leaves destination empty when no writer can be made.
    destination.reset();
    auto stream = std::make_unique<juce::MemoryOutputStream> (destination, false);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        juce::WavAudioFormat().createWriterFor (stream.get(), sampleRate, (unsigned int) buffer.getNumChannels(), 32,
                                                {}, 0));
    if (writer == nullptr)
        return;
    // On failure the unique_ptr still deletes the stream. On success the writer owns it, and its
    // destructor at the end of this function finalises the header.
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
        // Every matching child is kept in child order, duplicates included, so a repeated id later
        // appends repeated PARAMs.
        if (! id.contains ("Automation"))
            pairs.push_back ({ std::move (id), child.getProperty ("value").toString() });
    }
    return pairs;
}

float valueAsFloat (const juce::String& text)
{
    // Text that is not a number reads as 0.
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
enum class Conversion {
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

    // A pack member is marked by ";*_Z" in the source text. Any source without ".wav", compared
    // case-sensitively, is also treated as a cab loader.
    const bool packMember = source.contains (";*_Z");
    const bool cabLoader = packMember || ! source.contains (".wav");
    juce::ValueTree tree (cabLoader ? "CabLoader" : "IRLoader");

    if (cabLoader)
    {
        // The marker becomes the pack extension: "A;*_ZB" turns into "A.kvcabpack_B". A plain
        // source such as "A" gets ".kvcab" appended.
        tree.setProperty ("cabfile", packMember ? source.replace (";*_Z", ".kvcabpack_") : source + ".kvcab", nullptr);
        appendParam (tree, "legacy", 1.0f);
    }
    else if (juce::File::isAbsolutePath (source) && isRegularFile (juce::File (source).getFullPathName()))
    {
        // A relative path is never resolved against the working directory.
        const juce::File file (source);
        juce::MemoryBlock wav;
        // The result is not checked: an unreadable file still stores the empty one-channel WAV
        // image.
        impulseResponseToWav (file, wav);
        tree.setProperty ("filename", file.getFileNameWithoutExtension(), nullptr);
        tree.setProperty ("data", juce::var (wav), nullptr);
    }

    // The pairs form the outer loop, so the PARAMs follow legacy order, not table order. For
    // example, "cabLDistance" with value "0.35" matches the "Distance" rule for slot 0 and becomes
    // distance 35.
    for (const auto& pair : pairs)
    {
        for (const auto& rule : cabRules)
        {
            // These rules apply to a cab loader only or to one slot only; here they are skipped
            // for the other kind of loader or the other slot.
            if ((rule.cabLoaderOnly && ! cabLoader) || (rule.onlySlot >= 0 && rule.onlySlot != slot))
                continue;
            const auto matches = rule.prefixed ? pair.id == prefix + rule.legacyId : pair.id == rule.legacyId;
            if (matches)
                appendConverted (tree, rule.id, rule.conversion, pair.value);
        }
    }

    if (cabLoader)
    {
        // The mic is stored as its index in legacyMicNames. A name not in that list gives -1 and
        // adds no "mic" PARAM.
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
    { "doubleTracker", "doubleTracker", 1.0f, 0.0 }, { "gate", "gate", 1.0f, 0.0 },
    { "inVolume", "inVolume", 1.0f, 0.0 },           { "outVolume", "outVolume", 1.0f, -7.19 },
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

    // The amp goes through gearText, not slotText, so an empty or "null" amp text becomes an empty
    // string rather than the empty gear.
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
        // Rack effect slots pass no oversampling key, so no "os" property is set on them.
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
    // A missing name and the literal "none" are handled alike: the caller's name is used, or
    // "PRESETS" for a host state.
    if (name == "none")
        name = presetName.isNotEmpty() ? presetName : juce::String ("PRESETS");
    state.setProperty ("presetName", name, nullptr);
    return state;
}
} // namespace LegacyImport

bool impulseResponseToWav (const juce::File& audioFile, juce::MemoryBlock& destination)
{
    using namespace LegacyImport;

    // The channel count and sample size were checked on the file's header (AudioDecode::copyWavOrAiff);
    // the rate, an 80-bit float in an AIFF file, is checked as the reader decoded it.
    auto reader = openImpulseFile (audioFile);
    // The negated range test also rejects a NaN rate.
    if (reader == nullptr
        || ! (reader->sampleRate >= minImpulseSampleRate && reader->sampleRate <= maxImpulseSampleRate))
    {
        writeWav (juce::AudioBuffer<float> (1, 0), 0, destination);
        return false;
    }

    const int sampleRate = (int) reader->sampleRate;
    // The length comes from the truncated rate: 44100.7 Hz becomes 44100, giving 44100 × 200 /
    // 1000 = 8820 samples.
    const int length = sampleRate * impulseMilliseconds / 1000;
    const int channels = (int) juce::jmin (reader->numChannels, (unsigned int) maxImpulseChannels);

    juce::AudioBuffer<float> buffer (channels, length);
    buffer.clear();
    // A shorter file fills only its own frames, and the cleared buffer pads the rest with silence.
    // A longer file is cut at length.
    const auto available = (int) juce::jlimit ((juce::int64) 0, (juce::int64) length, reader->lengthInSamples);
    if (available > 0)
        reader->read (buffer.getArrayOfWritePointers(), channels, 0, available);

    writeWav (buffer, sampleRate, destination);
    return true;
}
