/*
 * Tests how a legacy cabinet impulse-response file becomes a stored WAV image, either through
 * importedCab (a LegacyState holding only CabR, converted, with its cab1 slot taken) or by calling
 * impulseResponseToWav directly. Helpers write a 16-bit ramp whose every sample is known, decode
 * the resulting image back to floats and read raw header fields, so expectResponse can compare
 * each kept sample exactly and check the silence that pads it. Other helpers build malformed
 * inputs by patching bytes at offsets found with chunkOffset or by appending chunks. The tests
 * then check that the converter rejects or ignores these inputs, and that a failure still yields
 * an image with one channel, rate 0 and no data.
 */
#include <gtest/gtest.h>
#include "tests/legacy/LegacyHelpers.h"
#include "tests/testkit/TestKit.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <algorithm>
#include <chrono>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Distinct, exactly representable at 16 bits: sample i of channel c.
float sampleAt (int channel, int i)
{
    // Values run from -1000/2048 to 999/2048 in whole steps of 1/2048, so they pass through 16-bit
    // writing and 32-bit float reading unchanged; e.g. channel 1, sample 3 gives (21 + 1000) %
    // 2000 - 1000 = 21, so 21/2048.
    return (float) ((i * 7 + channel * 1000) % 2000 - 1000) / 2048.0f;
}

juce::AudioBuffer<float> ramp (int channels, int length)
{
    juce::AudioBuffer<float> buffer (channels, length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            buffer.setSample (c, i, sampleAt (c, i));
    return buffer;
}

juce::File writeAudio (const juce::File& file, juce::AudioFormat&& format, double rate, int channels, int length)
{
    // Removed first because createOutputStream appends to a file that already exists.
    file.deleteFile();
    auto out = file.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (out.get(), rate, (unsigned int) channels, 16, {}, 0));
    // On failure the stream is still owned by out and freed with it; the empty File returned then
    // makes later reads of it fail.
    if (writer == nullptr)
        return {};
    // The writer now owns the stream and finishes the header when it is destroyed at the end of
    // this function, so the file is complete only once the function returns.
    out.release();
    writer->writeFromAudioSampleBuffer (ramp (channels, length), 0, length);
    return file;
}

struct Decoded
{
    bool ok = false;
    double rate = 0;
    int bits = 0;
    bool floating = false;
    juce::AudioBuffer<float> samples;
};

Decoded decode (const juce::MemoryBlock& wav)
{
    Decoded d;
    std::unique_ptr<juce::AudioFormatReader> reader (
        juce::WavAudioFormat().createReaderFor (new juce::MemoryInputStream (wav, false), true));
    // An image that no reader accepts leaves ok false and the buffer empty.
    if (reader == nullptr)
        return d;
    d.ok = true;
    d.rate = reader->sampleRate;
    d.bits = (int) reader->bitsPerSample;
    d.floating = reader->usesFloatingPointData;
    d.samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (d.samples.getArrayOfWritePointers(), d.samples.getNumChannels(), 0, d.samples.getNumSamples());
    return d;
}

// Expects the kept samples of the file's ramp followed by silence.
void expectResponse (const Decoded& d, int channels, int length, int fileLength)
{
    // The image must be 32-bit float, which makes exact comparison valid for the 16-bit-exact
    // ramp: sample i is compared with the ramp while i < fileLength, and with 0 after that.
    ASSERT_TRUE (d.ok);
    EXPECT_EQ (d.bits, 32);
    EXPECT_TRUE (d.floating);
    ASSERT_EQ (d.samples.getNumChannels(), channels);
    ASSERT_EQ (d.samples.getNumSamples(), length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            ASSERT_EQ (d.samples.getSample (c, i), i < fileLength ? sampleAt (c, i) : 0.0f) << c << " " << i;
}

// The header fields of a WAV image: channel count, sample rate and data bytes.
struct WavHeader
{
    int channels = -1;
    juce::uint32 rate = 0;
    juce::int64 dataBytes = -1;
};

// Offset of the first occurrence of a four-letter chunk id, or -1.
int chunkOffset (const juce::MemoryBlock& data, const char* id)
{
    const auto* bytes = static_cast<const char*> (data.getData());
    const auto* end = bytes + data.getSize();
    // A plain byte search over the whole image rather than a walk through chunks, so the first
    // match anywhere counts, including one inside sample data.
    const auto* found = std::search (bytes, end, id, id + 4);
    return found == end ? -1 : (int) (found - bytes);
}

WavHeader headerOf (const juce::MemoryBlock& wav)
{
    WavHeader h;
    const auto* bytes = static_cast<const char*> (wav.getData());
    const auto fmt = chunkOffset (wav, "fmt ");
    const auto data = chunkOffset (wav, "data");
    // Anything that does not start with RIFF, or lacks either id, leaves channels and dataBytes at
    // -1, which is distinct from a real empty image (1, 0, 0).
    if (wav.getSize() < 12 || std::memcmp (bytes, "RIFF", 4) != 0 || fmt < 0 || data < 0)
        return h;
    // The fmt body starts 8 bytes after its id (4 for the id, 4 for the size), so channels sit at
    // +10 and the rate at +12; the data size follows its id at +4.
    h.channels = juce::ByteOrder::littleEndianShort (bytes + fmt + 10);
    h.rate = juce::ByteOrder::littleEndianInt (bytes + fmt + 12);
    h.dataBytes = juce::ByteOrder::littleEndianInt (bytes + data + 4);
    return h;
}

juce::MemoryBlock fileBytes (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}

// A copy of source with bytes replaced at offset.
juce::File patchedCopy (const juce::File& source, const juce::String& name, int offset, std::vector<juce::uint8> patch)
{
    auto data = fileBytes (source);
    // offset plus the patch size must lie within the file; callers pass offsets found by
    // chunkOffset.
    std::memcpy (static_cast<char*> (data.getData()) + offset, patch.data(), patch.size());
    // Passing the source's own name overwrites the source in place, as the sampler and huge-file
    // tests do.
    const auto file = source.getSiblingFile (name);
    file.replaceWithData (data.getData(), data.getSize());
    return file;
}

// The body of an extensible "fmt " chunk: 16-bit PCM, 44100 Hz, the given channel count.
juce::MemoryBlock extensibleFormat (int channels)
{
    juce::MemoryOutputStream body;
    // Tag 0xfffe marks the extensible layout; writeShort and writeInt write little-endian. The
    // byte rate is 44100 * channels * 2 (300 channels: 26,460,000) and the block align is channels
    // * 2, matching 16-bit samples.
    body.writeShort ((short) 0xfffe);
    body.writeShort ((short) channels);
    body.writeInt (44100);
    body.writeInt (44100 * channels * 2);
    body.writeShort ((short) (channels * 2));
    body.writeShort (16);
    body.writeShort (22); // extension size
    body.writeShort (16); // valid bits
    body.writeInt (3);    // channel mask: left, right
    const juce::uint8 pcm[16] = { 1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 };
    body.write (pcm, sizeof (pcm));
    return body.getMemoryBlock();
}

// A copy of a WAV file with one more chunk at its end, the RIFF size grown to cover it.
juce::File withExtraChunk (const juce::File& source, const juce::String& name, const char* id,
                           const juce::MemoryBlock& body)
{
    juce::MemoryOutputStream out;
    out << fileBytes (source);
    out.write (id, 4);
    out.writeInt ((int) body.getSize());
    out << body;
    auto data = out.getMemoryBlock();
    // The RIFF size counts everything after its own 8-byte id and size, so it is the whole length
    // minus 8, stored little-endian at offset 4.
    const auto riffSize = juce::ByteOrder::swapIfBigEndian ((juce::uint32) data.getSize() - 8);
    std::memcpy (static_cast<char*> (data.getData()) + 4, &riffSize, 4);
    const auto file = source.getSiblingFile (name);
    file.replaceWithData (data.getData(), data.getSize());
    return file;
}

std::vector<juce::uint8> littleEndian32 (juce::uint32 v)
{
    // Lowest byte first, as WAV headers store it.
    return { (juce::uint8) v, (juce::uint8) (v >> 8), (juce::uint8) (v >> 16), (juce::uint8) (v >> 24) };
}

std::vector<juce::uint8> littleEndian16 (int v)
{
    return { (juce::uint8) v, (juce::uint8) (v >> 8) };
}
std::vector<juce::uint8> bigEndian16 (int v)
{
    return { (juce::uint8) (v >> 8), (juce::uint8) v };
}

juce::ValueTree importedCab (const juce::String& path)
{
    LegacyState legacy;
    legacy.set ("CabR", path);
    // Only CabR is set, so the cab1 slot of the converted state reflects the impulse file alone.
    return slotTree (legacy.convert(), "cab1");
}
} // namespace

TEST (LegacyImpulse, ResponseIsCutToTwoHundredMillisecondsAtTheFileRate)
{
    const auto folder = testkit::freshFolder ("ir-cut");
    const auto file = writeAudio (folder.getChildFile ("Room A.wav"), juce::WavAudioFormat(), 44100.0, 2, 44100);

    const auto cab = importedCab (file.getFullPathName());
    ASSERT_TRUE (cab.hasType ("IRLoader"));
    // The stored name is the file name without its extension.
    EXPECT_EQ (cab["filename"].toString(), "Room A");
    const auto* data = cab["data"].getBinaryData();
    ASSERT_NE (data, nullptr);

    const auto decoded = decode (*data);
    EXPECT_EQ (decoded.rate, 44100.0);
    // One second at 44100 Hz is cut to 0.2 s, 44100 * 0.2 = 8820 samples per channel, all of them
    // ramp values because fileLength 44100 exceeds that.
    expectResponse (decoded, 2, 8820, 44100);
    // No rules of a cabinet loader.
    EXPECT_TRUE (paramsOf (cab).empty());
}

TEST (LegacyImpulse, ShortResponsesArePaddedAndAiffIsRead)
{
    const auto folder = testkit::freshFolder ("ir-pad");
    const struct
    {
        const char* name;
        bool aiff;
        double rate;
        int channels, length, expectedLength;
    } cases[] = {
        { "short.wav", false, 48000.0, 1, 100, 9600 },
        { "aiff inside.wav", true, 22050.0, 2, 5000, 4410 },
        { "odd rate.wav", true, 44100.9, 1, 10, 8820 }, // the rate is truncated to whole hertz
    };
    // Expected lengths are 0.2 s at the whole-hertz rate: 48000 gives 9600 (100 written, the rest
    // silence), 22050 gives 4410 (5000 written, cut), and 44100.9 becomes 44100, giving 8820.
    for (const auto& c : cases)
    {
        // The AIFF cases keep a .wav name, so the converter must read them by their content, not
        // by the extension.
        const auto file =
            c.aiff ? writeAudio (folder.getChildFile (c.name), juce::AiffAudioFormat(), c.rate, c.channels, c.length)
                   : writeAudio (folder.getChildFile (c.name), juce::WavAudioFormat(), c.rate, c.channels, c.length);
        juce::MemoryBlock wav;
        EXPECT_TRUE (impulseResponseToWav (file, wav)) << c.name;
        const auto decoded = decode (wav);
        EXPECT_EQ (decoded.rate, std::floor (c.rate)) << c.name;
        expectResponse (decoded, c.channels, c.expectedLength, c.length);
    }
}

TEST (LegacyImpulse, FilesOutsideTheBoundsGiveAnEmptyImage)
{
    const auto folder = testkit::freshFolder ("ir-unreadable");
    const auto text = folder.getChildFile ("notes.wav");
    text.replaceWithText ("not audio at all");

    // Headers whose rate, channel count or sample size JUCE's readers would take at their word:
    // huge allocations, frames wider than the readers' buffer (an endless loop) or a frame
    // size of zero (a division by zero).
    const auto wavFile = writeAudio (folder.getChildFile ("base.wav"), juce::WavAudioFormat(), 44100.0, 1, 100);
    const auto aiffFile = writeAudio (folder.getChildFile ("base.aif"), juce::AiffAudioFormat(), 44100.0, 1, 100);
    // fmt and comm are the starts of the chunk bodies. In a WAV fmt body the channels are at +2
    // and the rate at +4. In an AIFF COMM body the channels are at +0 and the sample size at +6,
    // after the 4-byte frame count, both big-endian.
    const auto fmt = chunkOffset (fileBytes (wavFile), "fmt ") + 8;
    const auto comm = chunkOffset (fileBytes (aiffFile), "COMM") + 8;

    // Text, a channel count one above the limit, rates of 4 GHz, 1 MHz and 999 Hz, 65535-channel
    // frames in both formats, and sample sizes of 4 and 60000 bits.
    const juce::File files[] = {
        text,
        writeAudio (folder.getChildFile ("many.wav"), juce::WavAudioFormat(), 48000.0,
                    LegacyImport::maxImpulseChannels + 1, 200),
        patchedCopy (wavFile, "rate 4G.wav", fmt + 4, littleEndian32 (4000000000u)),
        patchedCopy (wavFile, "rate 1M.wav", fmt + 4, littleEndian32 (1000000u)),
        patchedCopy (wavFile, "rate 999.wav", fmt + 4, littleEndian32 (999u)),
        patchedCopy (wavFile, "wide frames.wav", fmt + 2, littleEndian16 (65535)),
        patchedCopy (aiffFile, "wide frames.aif", comm, bigEndian16 (65535)),
        patchedCopy (aiffFile, "four bits.aif", comm + 6, bigEndian16 (4)),
        patchedCopy (aiffFile, "huge samples.aif", comm + 6, bigEndian16 (60000)),
    };

    for (const auto& file : files)
    {
        juce::MemoryBlock wav;
        // A rejected file still leaves a well-formed image: one channel, rate 0, no data bytes.
        EXPECT_FALSE (impulseResponseToWav (file, wav)) << file.getFileName();
        const auto header = headerOf (wav);
        EXPECT_EQ (header.channels, 1) << file.getFileName();
        EXPECT_EQ (header.rate, 0u) << file.getFileName();
        EXPECT_EQ (header.dataBytes, 0) << file.getFileName();
    }

    // The import still names such a file and stores the image.
    const auto cab = importedCab (text.getFullPathName());
    EXPECT_EQ (cab["filename"].toString(), "notes");
    EXPECT_NE (cab["data"].getBinaryData(), nullptr);

    // The bounds themselves are accepted.
    for (juce::uint32 rate :
         { (juce::uint32) LegacyImport::minImpulseSampleRate, (juce::uint32) LegacyImport::maxImpulseSampleRate })
    {
        juce::MemoryBlock wav;
        // The same copy name is rewritten for each bound. The image keeps 0.2 s of one 32-bit
        // channel, rate / 5 * 4 bytes, so 44100 Hz would give 8820 * 4 = 35280.
        EXPECT_TRUE (impulseResponseToWav (patchedCopy (wavFile, "edge.wav", fmt + 4, littleEndian32 (rate)), wav))
            << rate;
        EXPECT_EQ (headerOf (wav).rate, rate);
        EXPECT_EQ (headerOf (wav).dataBytes, (juce::int64) rate / 5 * 4);
    }
}

TEST (LegacyImpulse, OnlyTheFormatAndTheSamplesReachTheReader)
{
    // Chunks that JUCE's readers would act on: a later format of 300 channels, embedded XML
    // that its parser never returns from, a sampler chunk claiming 2 GB.
    const auto folder = testkit::freshFolder ("ir-metadata");
    const auto wavFile = writeAudio (folder.getChildFile ("base.wav"), juce::WavAudioFormat(), 44100.0, 1, 100);
    const juce::String hangingXml = "<w s=\"\"><?x?>/";
    const juce::File files[] = {
        withExtraChunk (wavFile, "late format.wav", "fmt ", extensibleFormat (300)),
        withExtraChunk (wavFile, "xml.wav", "axml",
                        juce::MemoryBlock (hangingXml.toRawUTF8(), hangingXml.getNumBytesAsUTF8())),
        withExtraChunk (wavFile, "sampler.wav", "smpl", juce::MemoryBlock (64, true)),
    };
    const auto sampler = files[2];
    // Offset of the smpl chunk's size field; overwriting the file in place makes that field claim
    // far more than the 64 bytes that follow.
    const auto smplLength = chunkOffset (fileBytes (sampler), "smpl") + 4;
    patchedCopy (sampler, sampler.getFileName(), smplLength, littleEndian32 (0x7ffffff0u));

    // Every file holds the same 100-sample mono ramp, so each image must match it, padded to 8820
    // samples.
    for (const auto& file : files)
    {
        juce::MemoryBlock wav;
        EXPECT_TRUE (impulseResponseToWav (file, wav)) << file.getFileName();
        expectResponse (decode (wav), 1, 8820, 100);
    }
}

TEST (LegacyImpulse, OnlyRegularFilesWithAbsolutePathsAreOpened)
{
    const auto folder = testkit::freshFolder ("ir-special");
    // A directory, a FIFO and a link to /dev/zero all carry a .wav name, so only their file type
    // can rule them out.
    const auto directory = folder.getChildFile ("folder.wav");
    ASSERT_TRUE (directory.createDirectory());
    const auto pipe = folder.getChildFile ("pipe.wav");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto zero = folder.getChildFile ("zero.wav");
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (zero, true));

    // A relative path is not resolved against the working directory.
    const auto previous = juce::File::getCurrentWorkingDirectory();
    ASSERT_TRUE (folder.setAsCurrentWorkingDirectory());
    // relative.wav really exists in the working directory, so a failed import shows that relative
    // paths are refused rather than not found.
    writeAudio (folder.getChildFile ("relative.wav"), juce::WavAudioFormat(), 44100.0, 1, 10);

    for (const auto& path :
         { directory.getFullPathName(), pipe.getFullPathName(), zero.getFullPathName(), juce::String ("relative.wav") })
    {
        // The slot is still an IRLoader, only without filename and data.
        const auto cab = importedCab (path);
        EXPECT_TRUE (cab.hasType ("IRLoader")) << path;
        EXPECT_FALSE (cab.hasProperty ("filename")) << path;
        EXPECT_FALSE (cab.hasProperty ("data")) << path;
    }
    // The loop above uses only EXPECT, so this restore is reached whatever it reports and later
    // tests get the old working directory back.
    previous.setAsCurrentWorkingDirectory();

    // Called directly, the converter never blocks on a pipe or reads a device.
    for (const auto& file : { pipe, zero, directory })
    {
        juce::MemoryBlock wav;
        EXPECT_FALSE (impulseResponseToWav (file, wav)) << file.getFileName();
        EXPECT_EQ (headerOf (wav).dataBytes, 0);
    }
}

TEST (LegacyImpulse, OnlyTheKeptSamplesAreRead)
{
    // A header claiming about 4 GB of samples in a sparse file of that size.
    const auto folder = testkit::freshFolder ("ir-huge");
    const auto file = writeAudio (folder.getChildFile ("huge.wav"), juce::WavAudioFormat(), 44100.0, 1, 1000);
    const auto dataOffset = chunkOffset (fileBytes (file), "data");
    // The data size field sits 4 bytes after its id; patching it in place makes the header claim
    // 0xfffffff0 bytes.
    patchedCopy (file, file.getFileName(), dataOffset + 4, littleEndian32 (0xfffffff0u));
    // Extending the file to the data start (id plus size, 8 bytes) plus the claimed size matches
    // the header; the added space reads as zeros, so samples past 1000 are silence.
    ASSERT_EQ (::truncate (file.getFullPathName().toRawUTF8(), (off_t) 0xfffffff0u + dataOffset + 8), 0);

    const auto start = std::chrono::steady_clock::now();
    juce::MemoryBlock wav;
    ASSERT_TRUE (impulseResponseToWav (file, wav));
    // The 5-second bound shows that only the 8820 kept samples are read, not the whole claimed
    // data.
    EXPECT_LT (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count(), 5.0);
    expectResponse (decode (wav), 1, 8820, 1000);
}
