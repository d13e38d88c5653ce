/*
 * Reads and writes capture images in one fixed order: magic, the info XML, the settings XML, a
 * size-prefixed picture, the kernel rate, a float count and interleaved kernel pairs. `parse`
 * walks that order strictly and stops at the first check that fails, leaving `error` set and
 * `complete` false. `readHeader` takes the same first steps but stops after the picture and
 * tolerates a short or oversized one. `write` emits the same layout, so its output parses back.
 * `DescriptionHolder` maps an index to its nine texts in `keys` order.
 */
#include "players/capture/CaptureFile.h"
#include "base/FileFaults.h"
#include "base/SafeText.h"

#include <cstring>

namespace ProfilingPlayer
{
// Must stay in the same order as the pointer table in `text`, because `readFrom` pairs `keys[i]`
// with `text (i)`.
const char* const DescriptionHolder::keys[DescriptionHolder::numTexts] = { "name", "author", "amp", "channel", "cab",
                                                                           "mic",  "kind",   "cat", "extra" };

juce::String& DescriptionHolder::text (int index)
{
    juce::String* texts[numTexts] = { &name, &author, &amp, &channel, &cab, &mic, &kind, &cat, &extra };
    // Out-of-range indexes are clamped rather than refused: -1 gives `name` and 12 gives `extra`.
    return *texts[juce::jlimit (0, numTexts - 1, index)];
}

const juce::String& DescriptionHolder::text (int index) const
{
    return const_cast<DescriptionHolder*> (this)->text (index);
}

bool DescriptionHolder::readFrom (const juce::ValueTree& info)
{
    // Any other tree leaves every field untouched; a valid one overwrites all nine, and missing
    // attributes become empty.
    if (! info.isValid() || ! info.hasType ("Info"))
        return false;
    for (int i = 0; i < numTexts; ++i)
        text (i) = info.getProperty (keys[i], juce::String()).toString();
    return true;
}

namespace CaptureFormat
{
using ModellingDSP::KorvaneDSP::AmpStageSettings;

bool switchValue (const juce::String& text)
{
    const auto t = text.trim();
    if (t.equalsIgnoreCase ("true") || t.equalsIgnoreCase ("yes"))
        return true;
    // "2" or " -1 " gives true; "no", "" and "abc" read as 0 and give false.
    return t.getIntValue() != 0;
}

AmpStageSettings readSettings (const juce::ValueTree& tree, SettingsScope scope)
{
    AmpStageSettings s;
    // The fallback is used only when the attribute is absent; a present but non-numeric value
    // reads as 0.
    auto number = [&tree] (const char* key, float fallback)
    { return tree.hasProperty (key) ? tree[key].toString().getFloatValue() : fallback; };
    auto flag = [&tree] (const char* key) { return tree.hasProperty (key) && switchValue (tree[key].toString()); };

    s.kneePosition = number ("initialGainPosition", 0.5f);
    s.maxGainDb = number ("maxGain", 2.0f);
    s.inputFilterOn = flag ("capEnabled");
    s.inputFilterCutoff = number ("capFreq", 15000.0f);
    s.fullToneStack = flag ("tonestackEnabled");
    s.ownerValues[bpos] = number ("bpos", 0.5f);
    s.ownerValues[mpos] = number ("mpos", 0.5f);
    s.ownerValues[tpos] = number ("tpos", 0.5f);
    s.kneeGainDb = number ("inputTrimDB", 0.0f);
    s.powerSectionOn = flag ("hasPoweramp");
    s.ownerValues[powerampMax] = number ("powerampMax", 1.0f);
    s.clipperDrive = number ("powerampBias", 0.1f);
    s.ownerValues[powerampInit] = number ("powerampInit", 0.5f);
    s.ownerValues[powerampCap] = number ("powerampCap", 22.0f);
    s.ownerValues[compensation] = number ("compensation", 1.0f);
    // With `withoutPresenceAndDepth`, these five fields keep the values of a default-constructed
    // `AmpStageSettings`.
    if (scope == SettingsScope::all)
    {
        s.bandSplitOn = flag ("hasPresenceAndDepth");
        s.highSplitCutoff = number ("presFreq", 12000.0f);
        s.lowSplitCutoff = number ("depthFreq", 200.0f);
        s.ownerValues[presMax] = number ("presMax", 6.0f);
        s.ownerValues[depthMax] = number ("depthMax", 6.0f);
    }
    // Set to 1 whatever the tree holds.
    s.negativeCurveDrive = 1.0f;
    return s;
}

namespace
{
// Reads a zero-terminated text; false when it runs over the text limit.
bool readText (juce::InputStream& in, juce::String& text)
{
    return SafeText::readBoundedString (in, (size_t) maxTextBytes, text);
}

juce::ValueTree treeOf (const juce::String& text)
{
    SafeText::XmlLimits limits;
    limits.maxBytes = (size_t) maxTextBytes;
    return SafeText::treeFromXml (text, limits);
}

// An int32, 0 when fewer than four bytes remain.
int readInt (juce::InputStream& in, bool& complete)
{
    char bytes[4] = {};
    complete = in.read (bytes, 4) == 4;
    if (! complete)
        return 0;
    return (int) juce::ByteOrder::littleEndianInt (bytes);
}

const char* const pictureTooLarge = "its picture is too large";

// Reads the picture after its size. A stream's length may be wrong (a file deleted or
// replaced after it was opened reads as shorter or longer): it may refuse a size but never
// sizes the buffer, which holds at most maxPictureBytes.
bool readPicture (juce::InputStream& in, juce::MemoryBlock& picture, bool negativeReadsRest, juce::String& error)
{
    bool complete = false;
    // A missing size field reads as 0, so a stream ending here yields an empty picture, not an
    // error.
    const int declared = readInt (in, complete);
    const auto remaining = in.getNumBytesRemaining();
    picture.reset();
    // Example: declared 100 with 40 bytes left is refused as cut short in strict mode, but lenient
    // mode goes on and reads the 40.
    if ((declared < 0 || (remaining >= 0 && declared > remaining)) && ! negativeReadsRest)
        error = FileFaults::cutShort;
    else if (declared > maxPictureBytes)
        error = pictureTooLarge;
    // Lenient callers get true with an empty picture and the error text, so the header read can
    // still succeed.
    if (error.isNotEmpty())
        return negativeReadsRest;

    // A negative size takes what is there, up to the bound.
    const auto wanted = declared < 0 ? (juce::int64) maxPictureBytes + 1 : (juce::int64) declared;
    const auto got = (juce::int64) in.readIntoMemoryBlock (picture, (ssize_t) wanted);
    if (got > maxPictureBytes || (got < declared && ! negativeReadsRest))
    {
        picture.reset();
        error = got > maxPictureBytes ? pictureTooLarge : FileFaults::cutShort;
        return negativeReadsRest;
    }
    return true;
}
} // namespace

ParsedCapture parse (const void* data, size_t size, SettingsScope scope)
{
    ParsedCapture result;
    juce::MemoryInputStream in (data, size, false);

    juce::String magicText, infoText, settingsText;
    // Checked first so that empty data gets its own reason instead of "not a capture".
    if (size == 0)
    {
        result.error = FileFaults::empty;
        return result;
    }
    if (! readText (in, magicText) || magicText != magic)
    {
        result.error = FileFaults::notA ("capture");
        return result;
    }
    result.magicMatched = true;

    // Past here what the capture's own sizes and values say does not hold together: the file is
    // cut short or damaged (or its picture too large).
    if (! readText (in, infoText) || ! readText (in, settingsText))
    {
        result.error = FileFaults::cutShort;
        return result;
    }
    result.info = treeOf (infoText);
    result.settingsTree = treeOf (settingsText);
    result.settingsValid = result.settingsTree.isValid() && result.settingsTree.hasType ("SnapshotSettings");
    // An invalid settings tree is passed as an empty tree, so every attribute takes its fallback.
    result.settings = readSettings (result.settingsValid ? result.settingsTree : juce::ValueTree(), scope);

    if (! readPicture (in, result.pictureBytes, false, result.error))
        return result;

    bool rateRead = false, countRead = false;
    result.kernelRate = readInt (in, rateRead);
    const int valueCount = readInt (in, countRead);
    // The count is in floats, and each sample is a pair of floats (8 bytes). Example: 7 gives 3
    // pairs, needing 24 bytes, and the odd float is ignored.
    const int length = valueCount / 2;
    if (! rateRead || ! countRead || result.kernelRate < minRate || result.kernelRate > maxRate || valueCount < 2
        || length > maxKernelLength || (juce::int64) length * 8 > in.getNumBytesRemaining())
    {
        result.error = FileFaults::cutShort;
        return result;
    }

    result.pre.setSize (1, length);
    result.post.setSize (1, length);
    auto* pre = result.pre.getWritePointer (0);
    auto* post = result.post.getWritePointer (0);
    // The pairs are copied straight from the caller's buffer at the stream's position; the stream
    // is not read further.
    const auto* bytes = static_cast<const char*> (data) + in.getPosition();
    for (int i = 0; i < length; ++i)
    {
        float pair[2];
        std::memcpy (pair, bytes + (size_t) i * 8, 8);
        pair[0] = juce::ByteOrder::swapIfBigEndian (pair[0]);
        // The file stores little-endian floats, so this swaps only on big-endian hosts.
        pair[1] = juce::ByteOrder::swapIfBigEndian (pair[1]);
        // Non-finite kernel values would never leave the convolution: they read as silence.
        post[length - 1 - i] = std::isfinite (pair[0]) ? pair[0] : 0.0f;
        pre[i] = std::isfinite (pair[1]) ? pair[1] : 0.0f;
        // A single value over the bound refuses the whole capture, and both buffers are emptied so
        // no partial kernel is kept.
        if (std::abs (post[length - 1 - i]) > maxKernelValue || std::abs (pre[i]) > maxKernelValue)
        {
            result.error = FileFaults::cutShort;
            result.pre.setSize (1, 0);
            result.post.setSize (1, 0);
            return result;
        }
    }
    result.complete = true;
    return result;
}

Header readHeader (juce::InputStream& in)
{
    Header header;
    juce::String magicText, infoText, settingsText;
    // Any text running past the limit gives an empty header. The magic is read only to skip it.
    if (! readText (in, magicText) || ! readText (in, infoText) || ! readText (in, settingsText))
        return header;
    header.info = treeOf (infoText);
    juce::String ignored;
    // The lenient picture read's reason is dropped; a refused picture simply leaves `pictureBytes`
    // empty.
    readPicture (in, header.pictureBytes, true, ignored);
    return header;
}

juce::MemoryBlock write (const juce::ValueTree& info, const juce::ValueTree& settings, const juce::MemoryBlock& picture,
                         int kernelRate, const float* pre, const float* post, int length)
{
    juce::MemoryOutputStream out;
    out.writeString (magic);
    out.writeString (info.toXmlString());
    out.writeString (settings.toXmlString());
    // JUCE writes these ints and floats little-endian and the strings as zero-terminated UTF-8,
    // which matches what `parse` reads.
    out.writeInt ((int) picture.getSize());
    out.write (picture.getData(), picture.getSize());
    out.writeInt (kernelRate);
    // Twice the length, because `parse` halves this float count to get the number of pairs.
    out.writeInt (2 * length);
    for (int i = 0; i < length; ++i)
    {
        // `post` is written reversed, undoing the reversal in `parse`, so a write followed by a
        // parse gives back the same kernels.
        out.writeFloat (post[length - 1 - i]);
        out.writeFloat (pre[i]);
    }
    return out.getMemoryBlock();
}
} // namespace CaptureFormat
} // namespace ProfilingPlayer
