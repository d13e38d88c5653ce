#pragma once
// Decoding of impulse-response audio (WAV, AIFF, FLAC) from untrusted bytes.
#include <juce_audio_formats/juce_audio_formats.h>
#include <memory>

namespace AudioDecode
{
// What a decoded response may be: rates in whole hertz, channels, frames per channel.
constexpr int minSampleRate = 8000;
constexpr int maxSampleRate = 768000;
constexpr int maxChannels = 8;
constexpr int maxFrames = 1 << 20;
// A compressed (FLAC) stream decodes to at most this many samples per byte of input.
constexpr int maxSamplesPerCompressedByte = 512;
// Largest audio file read into memory.
constexpr juce::int64 maxFileBytes = 64 * 1024 * 1024;

// A stream over the file when it is a regular file (not a device, pipe or folder); null
// otherwise. Reading it never blocks on anything but the disk.
std::unique_ptr<juce::InputStream> openRegularFile (const juce::File& file);

// Copies the first format chunk and the first maxFrames frames of a WAV or AIFF stream into a
// minimal file of the same kind. JUCE's readers trust their headers (a wide frame loops forever,
// a sample size that is not whole bytes divides by zero, a metadata chunk's size is allocated as
// given, embedded XML is parsed), so they only ever see such a copy, whose format was checked
// here: 1 to channelLimit channels of 8, 16, 24 or 32-bit samples, PCM or float. False for
// anything else. Only the bytes copied are read.
bool copyWavOrAiff (juce::InputStream& in, juce::MemoryOutputStream& copy, int channelLimit, juce::int64 maxFrames);

// The reader for a checked WAV or AIFF copy (or null); it keeps a copy of its own.
std::unique_ptr<juce::AudioFormatReader> readerForCopy (const juce::MemoryBlock& copy);

// Why the last decode on this thread gave nothing (empty after a success).
juce::String lastProblem();
} // namespace AudioDecode

// The audio in a WAV, AIFF or FLAC image: every channel (at most AudioDecode::maxChannels) and
// the whole length (at most AudioDecode::maxFrames), read from sample 0; rate is set to the
// reader's rate truncated to whole hertz. A file declaring more frames than it holds gives the
// frames it holds. Anything that is not such audio within the bounds, or holds no frame, gives
// one channel of 0 samples and leaves rate untouched (AudioDecode::lastProblem says why).
juce::AudioBuffer<float> decodeAudioFromMemory (const void* data, size_t size, int& rate);

// The same for a regular file of at most AudioDecode::maxFileBytes.
juce::AudioBuffer<float> decodeAudioFile (const juce::File& file, int& rate);
