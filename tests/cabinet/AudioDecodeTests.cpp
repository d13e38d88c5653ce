// Decoding impulse responses from WAV, AIFF and FLAC bytes within the bounds.
#include "cabinet/AudioDecode.h"
#include "tests/cabinet/CabinetTestKit.h"
#include "tests/testkit/TestKit.h"
#include <algorithm>

using namespace cabtest;

// Covers rates from 8 kHz to 768 kHz, bit depths of 16, 24 and 32, and mono and stereo, and checks
// each decode against the source samples.
TEST (AudioDecode, ReadsEveryFormatAtAnyRateWithinTheBounds)
{
    struct Case
    {
        const char* name;
        juce::MemoryBlock data;
        int rate;
        int channels;
    };
    const auto source = response (2, 1234);
    const Case cases[] = {
        { "wav 16", wav (source, 44100.0, 16), 44100, 2 },
        { "wav 24 at 8 kHz", wav (source, 8000.0, 24), 8000, 2 },
        { "wav float at 768 kHz", wav (source, 768000.0, 32), 768000, 2 },
        { "aiff", audioFile (juce::AiffAudioFormat(), source, 96000.0, 24), 96000, 2 },
        { "flac", audioFile (juce::FlacAudioFormat(), source, 48000.0, 16), 48000, 2 },
        { "flac mono 24", audioFile (juce::FlacAudioFormat(), response (1, 1234), 22050.0, 24), 22050, 1 },
    };
    for (const auto& c : cases)
    {
        ASSERT_GT (c.data.getSize(), 0u) << c.name;
        // Starting the rate at -1 makes a decoder that never sets it fail the check.
        int rate = -1;
        const auto decoded = decodeAudioFromMemory (c.data.getData(), c.data.getSize(), rate);
        EXPECT_EQ (rate, c.rate) << c.name;
        ASSERT_EQ (decoded.getNumChannels(), c.channels) << c.name;
        ASSERT_EQ (decoded.getNumSamples(), 1234) << c.name;
        // A tolerance of 1e-3 is well above 16-bit quantisation, so every depth passes the same
        // check.
        EXPECT_NEAR (decoded.getSample (0, 0), 0.75f, 1.0e-3f) << c.name;
        EXPECT_NEAR (decoded.getSample (c.channels - 1, 77), source.getSample (c.channels - 1, 77), 1.0e-3f) << c.name;
    }
}

// Refusal has one shape: a 1-channel, 0-sample buffer, the rate left unchanged, and a reason in
// lastProblem.
TEST (AudioDecode, AudioOutsideTheBoundsIsRefusedAndLeavesTheRateAlone)
{
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "rate below 8 kHz", wav (response (1, 100), 4000.0) },
        { "flac rate below 8 kHz", audioFile (juce::FlacAudioFormat(), response (1, 100), 4000.0) },
        { "nine channels", wav (response (9, 100), 44100.0) },
        { "not audio", juce::MemoryBlock ("RIFF....WAVEjunk", 16) },
        { "flac magic only", juce::MemoryBlock ("fLaC", 4) },
        { "nothing", juce::MemoryBlock() },
    };
    for (const auto& [name, data] : cases)
    {
        int rate = -1;
        const auto decoded = decodeAudioFromMemory (data.getData(), data.getSize(), rate);
        EXPECT_EQ (decoded.getNumChannels(), 1) << name;
        EXPECT_EQ (decoded.getNumSamples(), 0) << name;
        EXPECT_EQ (rate, -1) << name;
        EXPECT_FALSE (AudioDecode::lastProblem().isEmpty()) << name;
    }
}

TEST (AudioDecode, AiffFrameCountsGiveTheFramesTheFileHolds)
{
    const auto source = response (1, 10);
    const auto aiff = audioFile (juce::AiffAudioFormat(), source, 44100.0);
    const auto* bytes = static_cast<const char*> (aiff.getData());
    const char tag[] = "COMM";
    // In the AIFF COMM chunk the frame count sits 10 bytes after the tag, following the 4-byte
    // size and the 2-byte channel count.
    const auto at = std::search (bytes, bytes + aiff.getSize(), tag, tag + 4) - bytes;
    // Bytes at+10 to at+13 must lie inside the file for the overwrite.
    ASSERT_LT (at + 14, (long) aiff.getSize());

    // A claimed frame count above the 10 frames held yields 10, and a claim of 4 yields 4: the
    // result is the smaller of the claim and the data.
    const std::pair<juce::uint32, int> cases[] = {
        { 0xffffffffu, 10 }, { 0x80000000u, 10 }, { 1000, 10 }, { 10, 10 }, { 4, 4 }
    };
    for (const auto& [claim, expected] : cases)
    {
        // Each claim patches a fresh copy of the file.
        auto data = aiff;
        // AIFF is big-endian, so the claim is byte-swapped on little-endian hosts.
        const auto big = juce::ByteOrder::swapIfLittleEndian (claim);
        std::memcpy (static_cast<char*> (data.getData()) + at + 10, &big, 4);
        int rate = -1;
        const auto decoded = decodeAudioFromMemory (data.getData(), data.getSize(), rate);
        ASSERT_EQ (decoded.getNumSamples(), expected) << claim;
        EXPECT_EQ (rate, 44100) << claim;
        // A clipped count is not treated as a problem.
        EXPECT_TRUE (AudioDecode::lastProblem().isEmpty()) << claim;
        for (int i = 0; i < expected; ++i)
            EXPECT_NEAR (decoded.getSample (0, i), source.getSample (0, i), 1.0e-3f) << claim;
    }

    // Files holding no frame at all are refused: no rate, a reason.
    const juce::AudioBuffer<float> nothing (1, 0);
    const std::pair<const char*, juce::MemoryBlock> empty[] = {
        { "aiff", audioFile (juce::AiffAudioFormat(), nothing, 44100.0) },
        { "wav", wav (nothing, 44100.0) },
        { "flac", audioFile (juce::FlacAudioFormat(), nothing, 44100.0) },
    };
    for (const auto& [name, data] : empty)
    {
        int rate = -1;
        EXPECT_EQ (decodeAudioFromMemory (data.getData(), data.getSize(), rate).getNumSamples(), 0) << name;
        EXPECT_EQ (rate, -1) << name;
        EXPECT_FALSE (AudioDecode::lastProblem().isEmpty()) << name;
    }
}

TEST (AudioDecode, DeclaredLengthsNeverOutgrowTheData)
{
    // A WAV whose data chunk claims far more than the file holds.
    auto data = wav (response (1, 100), 44100.0);
    const juce::uint32 huge = 0x7ffffff0;
    const auto* bytes = static_cast<const char*> (data.getData());
    const char tag[] = "data";
    const auto at = std::search (bytes, bytes + data.getSize(), tag, tag + 4) - bytes;
    ASSERT_LT (at, (long) data.getSize());
    // The WAV data chunk size field follows the tag; it is copied in host order, which matches
    // WAV's little-endian layout on a little-endian host.
    std::memcpy (static_cast<char*> (data.getData()) + at + 4, &huge, 4);
    int rate = 0;
    EXPECT_EQ (decodeAudioFromMemory (data.getData(), data.getSize(), rate).getNumSamples(), 100);

    // Every cut of a FLAC stream decodes without a crash, to no more than its whole length.
    const auto flac = audioFile (juce::FlacAudioFormat(), response (2, 3000), 44100.0);
    // Tries every prefix length in steps of 97 bytes (0, 97, 194, and so on), starting from an
    // empty buffer.
    for (size_t n = 0; n < flac.getSize(); n += 97)
        ASSERT_LE (decodeAudioFromMemory (flac.getData(), n, rate).getNumSamples(), 3000) << n;

    // Files: only regular ones are read.
    EXPECT_EQ (decodeAudioFile (juce::File ("/dev/zero"), rate).getNumSamples(), 0);
    const auto file = testkit::freshFolder ("decode").getChildFile ("r.wav");
    writeFile (file, wav (response (1, 50), 32000.0));
    EXPECT_EQ (decodeAudioFile (file, rate).getNumSamples(), 50);
    EXPECT_EQ (rate, 32000);
}
