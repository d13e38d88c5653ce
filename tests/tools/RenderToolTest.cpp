#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include "tests/testkit/TestKit.h"

#ifdef RIG_RENDER_BINARY
namespace
{
struct Result
{
    juce::uint32 exitCode;
    juce::String output;
};

Result render (juce::StringArray args)
{
    args.insert (0, RIG_RENDER_BINARY);
    juce::ChildProcess process;
    if (! process.start (args, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return { 255, "could not start" };
    auto lines = juce::StringArray::fromLines (process.readAllProcessOutput());
    process.waitForProcessToFinish (60000);
    lines.removeString (juce::SystemStats::getJUCEVersion()); // the library's start-up banner in debug builds
    lines.removeEmptyStrings();
    return { process.getExitCode(), lines.joinIntoString ("\n") };
}

juce::File writeSine (const juce::File& file, double rate, int channels, int length)
{
    juce::AudioBuffer<float> buffer (channels, length);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < length; ++i)
            buffer.setSample (ch, i, 0.25f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * i / rate));
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), rate,
                                                                          (unsigned) channels, 24, {}, 0));
    writer->writeFromAudioSampleBuffer (buffer, 0, length);
    return file;
}

std::unique_ptr<juce::AudioFormatReader> open (const juce::File& f)
{
    juce::WavAudioFormat wav;
    return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (new juce::FileInputStream (f), true));
}
} // namespace

TEST (RenderTool, RendersAFileThroughTheProcessor)
{
    auto folder = testkit::freshFolder ("render");
    auto in = writeSine (folder.getChildFile ("in.wav"), 48000.0, 1, 12000);
    auto out = folder.getChildFile ("out.wav");
    // Cab section off and the output 6 dB down: the result is the input at half level on both sides.
    auto r = render ({ "--in", in.getFullPathName(), "--out", out.getFullPathName(), "--block", "256",
                       "cab=0", "outVolume=-6.0206", "amp=0" });
    ASSERT_EQ (r.exitCode, 0u) << r.output;
    auto reader = open (out);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->lengthInSamples, 12000);
    juce::AudioBuffer<float> buffer (2, 12000);
    reader->read (&buffer, 0, 12000, 0, true, true);
    // After the 0.2 s volume ramp the level settles at half.
    EXPECT_NEAR (buffer.getMagnitude (0, 11000, 1000), 0.125f, 0.002f);
    EXPECT_NEAR (buffer.getMagnitude (1, 11000, 1000), 0.125f, 0.002f);
}

TEST (RenderTool, BadArgumentsGiveOneLineAndFailure)
{
    auto folder = testkit::freshFolder ("render-bad");
    auto in = writeSine (folder.getChildFile ("in.wav"), 44100.0, 2, 1000);
    auto out = folder.getChildFile ("out.wav").getFullPathName();
    const juce::StringArray cases[] = {
        {},
        { "--in", in.getFullPathName() },
        { "--in", folder.getChildFile ("missing.wav").getFullPathName(), "--out", out },
        { "--in", in.getFullPathName(), "--out", out, "--block", "0" },
        { "--in", in.getFullPathName(), "--out", out, "--bogus" },
        { "--in", in.getFullPathName(), "--out", out, "noSuchParameter=1" },
        { "--in", in.getFullPathName(), "--out", out, "inVolume=loud" },
        { "--in", in.getFullPathName(), "--out", out, "nowhere:gain=1" },
        { "--in", in.getFullPathName(), "--out", out, "--state", folder.getChildFile ("none.kvpreset").getFullPathName() },
        { "--in", in.getFullPathName(), "--out", out, "--midi", in.getFullPathName() },
    };
    for (auto& args : cases)
    {
        auto r = render (args);
        EXPECT_NE (r.exitCode, 0u) << args.joinIntoString (" ");
        const auto lines = juce::StringArray::fromLines (r.output.trim());
        EXPECT_EQ (lines.size(), 1) << r.output;
        EXPECT_TRUE (r.output.startsWith ("rig_render: ")) << r.output;
    }
}
#endif
