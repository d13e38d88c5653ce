/*
 * Decodes an impulse-response file held in memory into a float buffer and its sample rate. Data
 * that starts with the FLAC magic goes through libFLAC's stream decoder, which pulls bytes from
 * the array through callbacks. Anything else must parse as WAV or AIFF: only its header, its first
 * format chunk and whole frames of its first sample chunk are rewritten into a minimal copy, which
 * JUCE's readers then decode. Every path bounds channels, sample rate and frame count by
 * AudioDecode's limits. A failure returns an empty one-channel buffer and stores its reason in a
 * thread-local string that lastProblem returns; a success clears that string.
 */
#include "cabinet/AudioDecode.h"
#include "base/FileFaults.h"
#include "base/NativePaths.h"
#include <FLAC/stream_decoder.h>
#include <cstring>
#include <vector>
#include <cmath>

namespace
{
int read16From (juce::InputStream& in, bool littleEndian)
{
    // The cast through uint16 keeps the result in 0 to 65535, with no sign extension, so 0xfffe
    // compares as 65534.
    return (int) (juce::uint16) (littleEndian ? in.readShort() : in.readShortBigEndian());
}

juce::uint32 chunkId (const char* id)
{
    // readInt reads little-endian, so a chunk id read with readInt equals this value exactly when
    // the file's four bytes spell the id in order. This holds for big-endian AIFF ids as well.
    return juce::ByteOrder::littleEndianInt (id); // as InputStream::readInt reads it
}

// Per thread, so decodes on different threads keep separate reasons; every success path resets it
// to empty.
thread_local juce::String problem;

const char* const noAudio = "the file holds no audio";

juce::AudioBuffer<float> refuse (const juce::String& reason)
{
    problem = reason;
    // One channel and zero samples, which callers can tell from a decoded buffer by its sample
    // count.
    return juce::AudioBuffer<float> (1, 0);
}

bool startsWith (const void* data, size_t size, const char* magic, size_t magicSize)
{
    return size >= magicSize && std::memcmp (data, magic, magicSize) == 0;
}

// FLAC through libFLAC's stream decoder (JUCE's FLAC reader shifts negative samples, which is
// undefined). Every frame must match the stream description; decoding stops at the frame budget.
class FlacDecoder
{
public:
    FlacDecoder (const juce::uint8* bytes, size_t size, juce::int64 budgetFrames)
        : data (bytes),
          length (size),
          budget (budgetFrames)
    {
    }

    ~FlacDecoder()
    {
        if (decoder != nullptr)
            FLAC__stream_decoder_delete (decoder);
    }

    // Returns a refusal when the decoder cannot start, when the metadata gives no usable
    // STREAMINFO, when the rate is out of range, when a frame does not match the stream, or when
    // no frame was decoded.
    juce::AudioBuffer<float> decode (int& rate)
    {
        decoder = FLAC__stream_decoder_new();
        if (decoder == nullptr
            || FLAC__stream_decoder_init_stream (decoder, readCallback, seekCallback, tellCallback, lengthCallback,
                                                 eofCallback, writeCallback, metadataCallback, errorCallback, this)
                   != FLAC__STREAM_DECODER_INIT_STATUS_OK)
            return refuse ("FLAC decoder not available");

        // channels stays 0 when metadataCallback found no STREAMINFO or refused its channel count
        // or bit depth.
        if (! FLAC__stream_decoder_process_until_end_of_metadata (decoder) || channels == 0)
            return refuse (FileFaults::cutShort);
        if (sampleRate < AudioDecode::minSampleRate || sampleRate > AudioDecode::maxSampleRate)
            return refuse ("sample rate outside " + juce::String (AudioDecode::minSampleRate) + " to "
                           + juce::String (AudioDecode::maxSampleRate) + " Hz");

        // Declared length (when given) and the budget bound what is kept.
        if (declaredFrames > 0)
            budget = juce::jmin (budget, declaredFrames);
        // A large declared length does not reserve its full size up front; each vector grows past
        // 65536 only as frames arrive.
        for (auto& c : samples)
            c.reserve ((size_t) juce::jmin (budget, (juce::int64) 65536));

        // Decodes one frame at a time until the budget is filled, the stream ends, a frame is
        // rejected, or libFLAC reports an error.
        while (! failed && (juce::int64) samples[0].size() < budget
               && FLAC__stream_decoder_get_state (decoder) != FLAC__STREAM_DECODER_END_OF_STREAM)
            if (! FLAC__stream_decoder_process_single (decoder))
                break;
        if (failed)
            return refuse (FileFaults::cutShort);

        // writeCallback never pushes past the budget, so this min only guards the cast to int.
        const auto frames = (int) juce::jmin ((juce::int64) samples[0].size(), budget);
        if (frames < 1)
            return refuse (noAudio);
        juce::AudioBuffer<float> buffer (channels, frames);
        for (int c = 0; c < channels; ++c)
            std::copy (samples[(size_t) c].begin(), samples[(size_t) c].begin() + frames, buffer.getWritePointer (c));
        problem = {};
        rate = sampleRate;
        return buffer;
    }

private:
    static FlacDecoder& self (void* client) { return *static_cast<FlacDecoder*> (client); }

    static FLAC__StreamDecoderReadStatus readCallback (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes,
                                                       void* client)
    {
        auto& d = self (client);
        // Serves at most the bytes left in the array; a request at the end returns 0 bytes and
        // END_OF_STREAM.
        const auto n = juce::jmin (*bytes, d.length - d.position);
        std::memcpy (buffer, d.data + d.position, n);
        d.position += n;
        *bytes = n;
        return n == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
    }

    static FLAC__StreamDecoderSeekStatus seekCallback (const FLAC__StreamDecoder*, FLAC__uint64 offset, void* client)
    {
        auto& d = self (client);
        // Seeking exactly to the end is allowed, and a following read then reports end of stream.
        if (offset > d.length)
            return FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
        d.position = (size_t) offset;
        return FLAC__STREAM_DECODER_SEEK_STATUS_OK;
    }

    static FLAC__StreamDecoderTellStatus tellCallback (const FLAC__StreamDecoder*, FLAC__uint64* offset, void* client)
    {
        *offset = self (client).position;
        return FLAC__STREAM_DECODER_TELL_STATUS_OK;
    }

    static FLAC__StreamDecoderLengthStatus lengthCallback (const FLAC__StreamDecoder*, FLAC__uint64* length,
                                                           void* client)
    {
        *length = self (client).length;
        return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
    }

    static FLAC__bool eofCallback (const FLAC__StreamDecoder*, void* client)
    {
        auto& d = self (client);
        return d.position >= d.length;
    }

    static void metadataCallback (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* client)
    {
        auto& d = self (client);
        // Only the first STREAMINFO block counts; later metadata blocks of any type are ignored.
        if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO || d.channels != 0)
            return;
        const auto& info = metadata->data.stream_info;
        // An out-of-range block leaves channels at 0, which decode reports as a file cut short.
        if (info.channels < 1 || info.channels > (unsigned) AudioDecode::maxChannels || info.bits_per_sample < 4
            || info.bits_per_sample > 32)
            return;
        d.channels = (int) info.channels;
        d.bits = (int) info.bits_per_sample;
        d.sampleRate = (int) info.sample_rate;
        // total_samples is 0 when the stream does not declare a length; decode then keeps the
        // budget as it is.
        d.declaredFrames = (juce::int64) juce::jmin (info.total_samples, (FLAC__uint64) AudioDecode::maxFrames);
        d.samples.resize ((size_t) d.channels);
    }

    static FLAC__StreamDecoderWriteStatus writeCallback (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                         const FLAC__int32* const buffer[], void* client)
    {
        auto& d = self (client);
        // Each frame must keep the channel count and bit depth of STREAMINFO, since samples was
        // sized, and scale is derived, from those values.
        if (d.channels == 0 || (int) frame->header.channels != d.channels
            || (int) frame->header.bits_per_sample != d.bits)
        {
            d.failed = true; // a frame unlike the stream's description
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }
        const auto room = d.budget - (juce::int64) d.samples[0].size();
        // Keeps only the frames that still fit the budget; for example, with room 100 and a
        // 4096-frame block, 100 frames are kept.
        const auto n = (size_t) juce::jlimit ((juce::int64) 0, room, (juce::int64) frame->header.blocksize);
        // Full scale of a signed sample of this depth; for 24 bits, scale is 1/2^23, so 8388607
        // maps to just under 1.0.
        const double scale = 1.0 / (double) ((juce::int64) 1 << (d.bits - 1));
        for (int c = 0; c < d.channels; ++c)
            for (size_t i = 0; i < n; ++i)
                d.samples[(size_t) c].push_back ((float) ((double) buffer[c][i] * scale));
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    static void errorCallback (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

    const juce::uint8* data;
    size_t length;
    size_t position = 0;
    juce::int64 budget;
    juce::int64 declaredFrames = 0;
    FLAC__StreamDecoder* decoder = nullptr;
    int channels = 0, bits = 0, sampleRate = 0;
    std::vector<std::vector<float>> samples;
    bool failed = false;
};

// Reads at most `frames` frames of every channel (at most maxChannels) from sample 0.
juce::AudioBuffer<float> readAll (juce::AudioFormatReader& reader, juce::int64 frameBudget, int& rate)
{
    // Written as a negated range test so that a NaN rate is refused too.
    if (! (reader.sampleRate >= AudioDecode::minSampleRate && reader.sampleRate <= AudioDecode::maxSampleRate))
        return refuse ("sample rate outside " + juce::String (AudioDecode::minSampleRate) + " to "
                       + juce::String (AudioDecode::maxSampleRate) + " Hz");
    if (reader.numChannels < 1 || reader.numChannels > (unsigned int) AudioDecode::maxChannels)
        return refuse ("channel count outside 1 to " + juce::String (AudioDecode::maxChannels));

    const int channels = (int) reader.numChannels;
    // The frame count is clamped to 0 and to the smaller of maxFrames and the budget, which keeps
    // the cast to int in range.
    const auto frames =
        (int) juce::jlimit ((juce::int64) 0, juce::jmin ((juce::int64) AudioDecode::maxFrames, frameBudget),
                            reader.lengthInSamples);
    if (frames < 1)
        return refuse (noAudio);
    juce::AudioBuffer<float> buffer (channels, frames);
    // Leaves silence in any frames the reader does not fill.
    buffer.clear();
    reader.read (buffer.getArrayOfWritePointers(), channels, 0, frames);

    // Non-finite samples of a float file never reach a convolution.
    for (int c = 0; c < channels; ++c)
    {
        auto* s = buffer.getWritePointer (c);
        for (int i = 0; i < frames; ++i)
            if (! std::isfinite (s[i]))
                s[i] = 0.0f;
    }

    problem = {};
    rate = (int) reader.sampleRate;
    return buffer;
}

// The parts of a WAV or AIFF file its minimal copy keeps.
struct SoundChunks
{
    bool wav = false;
    juce::uint32 kind = 0;
    juce::MemoryBlock format;
    // samplesAt stays -1 until a sample chunk is found, which findChunks uses to keep only the
    // first one.
    juce::int64 samplesAt = -1, sampleBytes = 0;
};

juce::uint32 read32From (juce::InputStream& in, bool littleEndian)
{
    return (juce::uint32) (littleEndian ? in.readInt() : in.readIntBigEndian());
}

// The file header: RIFF/WAVE, or FORM/AIFF or AIFC.
bool readForm (juce::InputStream& in, SoundChunks& chunks)
{
    const auto form = (juce::uint32) in.readInt();
    in.skipNextBytes (4);
    chunks.kind = (juce::uint32) in.readInt();
    // The RIFF length field between the form id and the kind is skipped, since writeCopy
    // recomputes it.
    chunks.wav = form == chunkId ("RIFF") && chunks.kind == chunkId ("WAVE");
    const bool aiff = form == chunkId ("FORM") && (chunks.kind == chunkId ("AIFF") || chunks.kind == chunkId ("AIFC"));
    return chunks.wav || aiff;
}

// The first format chunk and the first sample chunk.
bool findChunks (juce::InputStream& in, SoundChunks& chunks)
{
    // Caps the chunks walked, so a file of many tiny chunks cannot loop long; each pass also needs
    // at least an 8-byte chunk header left.
    constexpr int maxChunks = 10000;
    constexpr juce::int64 maxFormatBytes = 512;
    const bool wav = chunks.wav;
    for (int chunk = 0; chunk < maxChunks && in.getNumBytesRemaining() >= 8; ++chunk)
    {
        const auto type = (juce::uint32) in.readInt();
        // WAV chunk lengths are little-endian and AIFF lengths big-endian; only the ids are read
        // in one byte order.
        const auto length = (juce::int64) read32From (in, wav);
        const auto body = in.getPosition();
        if (type == chunkId (wav ? "fmt " : "COMM") && chunks.format.isEmpty())
        {
            // A format chunk shorter than the fields frameBytesOf reads, or longer than 512 bytes,
            // stops the search.
            if (length < (wav ? 16 : 18) || length > maxFormatBytes
                || in.readIntoMemoryBlock (chunks.format, (ssize_t) length) != (size_t) length)
                return false;
        }
        else if (type == chunkId (wav ? "data" : "SSND") && chunks.samplesAt < 0)
        {
            chunks.samplesAt = body;
            chunks.sampleBytes = length;
            if (! wav) // offset to the first frame, block size
            {
                // SSND starts with a 4-byte offset and a 4-byte block size; the frames start at
                // body + 8 + offset, and the sample byte count shrinks by the same amount.
                const auto offset = (juce::int64) read32From (in, wav);
                chunks.samplesAt += 8 + offset;
                chunks.sampleBytes -= 8 + offset;
            }
        }
        const auto end = body + length;
        // WAV pads by the chunk's length and AIFF by its end position; for example, a 7-byte WAV
        // chunk whose body starts at 12 resumes at 20.
        in.setPosition (wav ? end + (length & 1) : end + (end & 1)); // padding as each format has it
    }
    return ! chunks.format.isEmpty() && chunks.samplesAt >= 0;
}

// The format: channels, sample size, and the encodings JUCE's readers handle. Returns the bytes
// of one frame, 0 for a format refused.
juce::int64 frameBytesOf (const SoundChunks& chunks, int channelLimit)
{
    juce::MemoryInputStream header (chunks.format, false);
    int channels = 0, bits = 0;
    if (chunks.wav)
    {
        // WAV fmt layout: the format tag is at byte 0, channels at byte 2 and bits per sample at
        // byte 14. Only three tag values are accepted.
        const auto tag = read16From (header, true);
        channels = read16From (header, true);
        header.setPosition (14);
        bits = read16From (header, true);
        if (tag != 1 && tag != 3 && tag != 0xfffe)
            return 0;
    }
    else
    {
        // AIFF COMM layout: channels at byte 0, the frame count at bytes 2 to 5, the sample size
        // at byte 6, and the rate's 80-bit float from byte 8, whose first two bytes are the sign
        // and exponent.
        channels = read16From (header, false);
        header.setPosition (6);
        bits = read16From (header, false);
        // The rate is an 80-bit float; JUCE shifts its mantissa by (16414 - exponent) bits.
        const auto exponent = read16From (header, false);
        // This range keeps JUCE's shift between 0 and 31 bits, which also means a rate of at least
        // 1 Hz.
        if (exponent < 16383 || exponent > 16414)
            return 0;
    }
    if (channels < 1 || channels > channelLimit || (bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return 0;
    // Bytes of one frame; for example, 2 channels of 24 bits give 6.
    return channels * bits / 8;
}

// Whole frames of the sample chunk, at most maxFrames.
juce::MemoryBlock readFrames (juce::InputStream& in, const SoundChunks& chunks, juce::int64 frameBytes,
                              juce::int64 maxFrames)
{
    // Takes the smaller of maxFrames and the whole frames the chunk declares, in bytes. A negative
    // byte count clamps to 0.
    const auto wanted =
        juce::jlimit ((juce::int64) 0, juce::jmax ((juce::int64) 0, maxFrames), chunks.sampleBytes / frameBytes)
        * frameBytes;
    juce::MemoryBlock samples;
    if (wanted > 0 && chunks.samplesAt >= 0 && in.setPosition (chunks.samplesAt))
        in.readIntoMemoryBlock (samples, (ssize_t) wanted);
    // A short read is trimmed to whole frames; for example, 1003 bytes read with 6-byte frames
    // keep 1002.
    samples.setSize (samples.getSize() - samples.getSize() % (size_t) frameBytes);
    return samples;
}

// An AIFF reader takes its length from the format chunk: the copy's names the frames it holds,
// no more than the file declared (a declared count is unsigned).
void limitAiffFrameCount (juce::MemoryBlock& format, juce::MemoryBlock& samples, juce::int64 frameBytes)
{
    auto* count = static_cast<juce::uint8*> (format.getData()) + 2;
    // The frame count sits at bytes 2 to 5 of COMM, big-endian.
    const auto declared = (juce::int64) juce::ByteOrder::bigEndianInt (count);
    // For example, a declared count of 1000 with 600 frames held rewrites the count as 600; a
    // declared 400 with 600 held trims the samples to 400 frames.
    const auto held = juce::jmin (declared, (juce::int64) samples.getSize() / frameBytes);
    samples.setSize ((size_t) (held * frameBytes));
    for (int i = 0; i < 4; ++i)
        count[i] = (juce::uint8) (held >> (24 - 8 * i));
}

// The minimal file: header, format chunk, sample chunk.
void writeCopy (juce::MemoryOutputStream& copy, const SoundChunks& chunks, const juce::MemoryBlock& samples)
{
    const bool wav = chunks.wav;
    auto write32 = [&copy, wav] (juce::int64 v) { wav ? copy.writeInt ((int) v) : copy.writeIntBigEndian ((int) v); };
    const auto formatBytes = (juce::int64) chunks.format.getSize();
    const auto sampleChunkBytes = (juce::int64) samples.getSize() + (wav ? 0 : 8);
    copy.write (wav ? "RIFF" : "FORM", 4);
    // The form length counts the kind, both chunk headers, both bodies and their padding bytes;
    // for a 16-byte fmt and 1000 sample bytes it is 4 + 8 + 16 + 8 + 1000 = 1036.
    write32 (4 + 8 + formatBytes + (formatBytes & 1) + 8 + sampleChunkBytes + (sampleChunkBytes & 1));
    // The kind is written back with writeInt because readForm read it with readInt, so its four
    // bytes come out in their original order.
    copy.writeInt ((int) chunks.kind);
    copy.write (wav ? "fmt " : "COMM", 4);
    write32 (formatBytes);
    copy << chunks.format;
    if (formatBytes & 1)
        copy.writeByte (0);
    copy.write (wav ? "data" : "SSND", 4);
    write32 (sampleChunkBytes);
    // The 8 bytes counted in sampleChunkBytes for AIFF; a zero offset places the frames right
    // after them.
    if (! wav)
        copy.writeInt64 (0); // offset and block size
    copy << samples;
    if (sampleChunkBytes & 1)
        copy.writeByte (0);
}
} // namespace

namespace AudioDecode
{
std::unique_ptr<juce::InputStream> openRegularFile (const juce::File& file)
{
    return NativePaths::openRegularFile (file);
}

bool copyWavOrAiff (juce::InputStream& in, juce::MemoryOutputStream& copy, int channelLimit, juce::int64 maxFrames)
{
    SoundChunks chunks;
    // problem is set before each step, so a false return leaves the reason of the step that
    // failed, which lastProblem then returns.
    problem = FileFaults::notA ("WAV, AIFF or FLAC");
    if (! readForm (in, chunks))
        return false;
    problem = FileFaults::cutShort;
    if (! findChunks (in, chunks))
        return false;
    const auto frameBytes = frameBytesOf (chunks, channelLimit);
    problem = "its audio format is not one the loader plays (1 to " + juce::String (channelLimit)
              + " channels of 8, 16, 24 or 32-bit samples)";
    if (frameBytes == 0)
        return false;
    problem = {};
    auto samples = readFrames (in, chunks, frameBytes, maxFrames);
    // The copy's frame count must match the frames it holds, since an AIFF reader takes its length
    // from the format chunk.
    if (! chunks.wav)
        limitAiffFrameCount (chunks.format, samples, frameBytes);
    writeCopy (copy, chunks, samples);
    return true;
}

std::unique_ptr<juce::AudioFormatReader> readerForCopy (const juce::MemoryBlock& copy)
{
    juce::AudioFormatManager formats;
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
    // The stream is built to keep its own copy of the block, so the reader does not depend on the
    // caller's MemoryBlock after this returns.
    return std::unique_ptr<juce::AudioFormatReader> (
        formats.createReaderFor (std::make_unique<juce::MemoryInputStream> (copy, true)));
}

juce::String lastProblem()
{
    return problem;
}
} // namespace AudioDecode

juce::AudioBuffer<float> decodeAudioFromMemory (const void* data, size_t size, int& rate)
{
    using namespace AudioDecode;
    if (data == nullptr || size == 0)
        return refuse (FileFaults::empty);

    if (startsWith (data, size, "fLaC", 4))
    {
        // The frame budget also grows with the compressed size, so a small file cannot decode to
        // more than size times maxSamplesPerCompressedByte frames.
        const auto budget = juce::jmin ((juce::int64) maxFrames, (juce::int64) size * maxSamplesPerCompressedByte);
        FlacDecoder flac (static_cast<const juce::uint8*> (data), size, budget);
        return flac.decode (rate);
    }

    juce::MemoryInputStream in (data, size, false);
    juce::MemoryOutputStream copy;
    if (! copyWavOrAiff (in, copy, maxChannels, maxFrames))
        return refuse (lastProblem());
    // The copy is decoded by a fresh reader; a null reader means JUCE could not parse the copy.
    auto reader = readerForCopy (copy.getMemoryBlock());
    if (reader == nullptr)
        return refuse (FileFaults::cutShort);
    return readAll (*reader, maxFrames, rate);
}

juce::AudioBuffer<float> decodeAudioFile (const juce::File& file, int& rate)
{
    using namespace AudioDecode;
    juce::MemoryBlock bytes;
    // readWhole gives an empty string on success and otherwise the reason, which becomes this
    // thread's problem.
    if (const auto why = FileFaults::readWhole (file, maxFileBytes, "impulse response", bytes); why.isNotEmpty())
        return refuse (why);
    return decodeAudioFromMemory (bytes.getData(), bytes.getSize(), rate);
}
