#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include "tests/testkit/TestKit.h"
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#ifdef RIG_RENDER_BINARY
namespace
{
struct Result
{
    juce::uint32 exitCode;
    juce::String output;
};

// Runs the tool once for each argument list, a few at a time.
std::vector<Result> renderAll (const std::vector<juce::StringArray>& argumentLists)
{
    constexpr size_t atOnce = 4;
    std::vector<Result> results;
    for (size_t first = 0; first < argumentLists.size(); first += atOnce)
    {
        std::vector<std::unique_ptr<juce::ChildProcess>> processes;
        for (size_t i = first; i < std::min (first + atOnce, argumentLists.size()); ++i)
        {
            auto args = argumentLists[i];
            args.insert (0, RIG_RENDER_BINARY);
            processes.push_back (std::make_unique<juce::ChildProcess>());
            if (! processes.back()->start (args, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
                processes.back().reset();
        }
        for (auto& process : processes)
        {
            if (process == nullptr)
            {
                results.push_back ({ 255, "could not start" });
                continue;
            }
            auto lines = juce::StringArray::fromLines (process->readAllProcessOutput());
            process->waitForProcessToFinish (60000);
            lines.removeString (juce::SystemStats::getJUCEVersion()); // the library's start-up banner in debug builds
            lines.removeEmptyStrings();
            results.push_back ({ process->getExitCode(), lines.joinIntoString ("\n") });
        }
    }
    return results;
}

Result render (const juce::StringArray& args)
{
    return renderAll ({ args })[0];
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
    EXPECT_EQ (reader->bitsPerSample, 32u);
    EXPECT_TRUE (reader->usesFloatingPointData);
}

TEST (RenderTool, FloatOutputKeepsLevelsAboveFullScale)
{
    auto folder = testkit::freshFolder ("render-float");
    auto in = writeSine (folder.getChildFile ("in.wav"), 48000.0, 1, 12000);
    auto render16dB = [&] (const char* name, juce::StringArray extra)
    {
        auto out = folder.getChildFile (name);
        extra.addArray ({ "--in", in.getFullPathName(), "--out", out.getFullPathName(), "cab=0", "amp=0", "outVolume=16" });
        auto r = render (extra);
        EXPECT_EQ (r.exitCode, 0u) << r.output;
        auto reader = open (out);
        juce::AudioBuffer<float> buffer (2, 12000);
        if (reader != nullptr)
            reader->read (&buffer, 0, 12000, 0, true, true);
        // After the 0.2 s volume ramp.
        return std::make_pair (reader != nullptr ? (int) reader->bitsPerSample : 0, buffer.getMagnitude (0, 11000, 1000));
    };
    // 0.25 raised by 16 dB: about 1.58, above full scale.
    const auto floating = render16dB ("float.wav", {});
    EXPECT_EQ (floating.first, 32);
    EXPECT_NEAR (floating.second, 0.25f * juce::Decibels::decibelsToGain (16.0f), 0.01f);
    const auto fixed = render16dB ("fixed.wav", { "--bits", "24" });
    EXPECT_EQ (fixed.first, 24);
    EXPECT_LE (fixed.second, 1.0f);
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*").size(), 3); // no stray file
}

TEST (RenderTool, BadArgumentsGiveOneLineAndFailure)
{
    auto folder = testkit::freshFolder ("render-bad");
    auto in = writeSine (folder.getChildFile ("in.wav"), 44100.0, 2, 1000);
    auto out = folder.getChildFile ("out.wav").getFullPathName();
    auto junkState = folder.getChildFile ("bad.kvpreset");
    junkState.replaceWithText ("not a state");
    auto notWav = folder.getChildFile ("notes.wav");
    notWav.replaceWithText ("RIFF but not really");
    auto outFolder = folder.getChildFile ("out");
    outFolder.getChildFile ("kept.txt").create();

    // A WAV cut short, and one whose header claims far more frames than its data holds.
    juce::MemoryBlock whole;
    ASSERT_TRUE (in.loadFileAsData (whole));
    auto truncated = folder.getChildFile ("truncated.wav");
    truncated.replaceWithData (whole.getData(), whole.getSize() / 2);
    auto claims = whole;
    auto* bytes = static_cast<char*> (claims.getData());
    auto* data = std::search (bytes, bytes + claims.getSize(), "data", "data" + 4);
    ASSERT_NE (data, bytes + claims.getSize());
    const juce::uint32 claimed = 100000 * 6; // frames of 24-bit stereo
    std::memcpy (data + 4, &claimed, 4);
    auto overclaiming = folder.getChildFile ("overclaiming.wav");
    overclaiming.replaceWithData (claims.getData(), claims.getSize());

    const std::vector<juce::StringArray> cases = {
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
        { "--in", in.getFullPathName(), "--out", out, "--state", junkState.getFullPathName() },
        { "--in", in.getFullPathName(), "--out", out, "amp=NoSuchAmp" },
        { "--in", notWav.getFullPathName(), "--out", out },
        { "--in", truncated.getFullPathName(), "--out", out },
        { "--in", overclaiming.getFullPathName(), "--out", out },
        { "--in", in.getFullPathName(), "--out", out, "--block", "1.5" },
        { "--in", in.getFullPathName(), "--out", out, "--block", "99999999999" },
        { "--in", in.getFullPathName(), "--out", out, "--bits", "20" },
        { "--in", in.getFullPathName(), "--out", out, "inVolume=1000" },
        { "--in", in.getFullPathName(), "--out", out, "inVolume=nan" },
        { "--in", in.getFullPathName(), "--out", outFolder.getFullPathName() },
        { "--in", in.getFullPathName(), "--out", folder.getChildFile ("no/such/folder/out.wav").getFullPathName() },
    };
    const auto results = renderAll (cases);
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const auto& r = results[i];
        EXPECT_NE (r.exitCode, 0u) << cases[i].joinIntoString (" ");
        const auto lines = juce::StringArray::fromLines (r.output.trim());
        EXPECT_EQ (lines.size(), 1) << r.output;
        EXPECT_TRUE (r.output.startsWith ("rig_render: ")) << r.output;
    }

    // Nothing written, nothing deleted, no stray file.
    EXPECT_TRUE (outFolder.getChildFile ("kept.txt").existsAsFile());
    juce::StringArray names;
    for (auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (f.getFileName());
    names.sort (false);
    EXPECT_EQ (names, juce::StringArray ({ "bad.kvpreset", "in.wav", "notes.wav", "out", "overclaiming.wav", "truncated.wav" }));
}
#endif
