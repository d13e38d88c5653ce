#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include "base/DataFolders.h"
#include "base/NativePaths.h"
#include "core/PluginProcessor.h"
#include "players/Mirabold.h"
#include "players/capture/CapturePack.h"
#include "tests/cabinet/CabinetTestKit.h"
#include "tests/testkit/FactoryPresets.h"
#include "tests/testkit/PendingWork.h"
#include "tests/testkit/TestKit.h"
#include "toolkit/EmbeddedResources.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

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
            buffer.setSample (ch, i,
                              0.25f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * i / rate));
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), rate, (unsigned) channels, 24, {}, 0));
    writer->writeFromAudioSampleBuffer (buffer, 0, length);
    return file;
}

// A RIFF WAVE file of the given chunks; fmtSize replaces the fmt chunk's stated size when set.
juce::File writeRiff (const juce::File& file, int bits, bool withData, juce::uint32 fmtSize = 16)
{
    juce::MemoryOutputStream body;
    body.write ("WAVE", 4);
    body.write ("fmt ", 4);
    body.writeInt ((int) fmtSize);
    body.writeShort (1); // PCM
    body.writeShort (1);
    body.writeInt (48000);
    body.writeInt (48000 * ((bits + 7) / 8));
    body.writeShort ((short) ((bits + 7) / 8));
    body.writeShort ((short) bits);
    if (withData)
    {
        body.write ("data", 4);
        body.writeInt (400);
        for (int i = 0; i < 400; ++i)
            body.writeByte ((char) (i * 7));
    }
    else
    {
        body.write ("LIST", 4);
        body.writeInt (4);
        body.write ("INFO", 4);
    }
    juce::MemoryOutputStream whole;
    whole.write ("RIFF", 4);
    whole.writeInt ((int) body.getDataSize());
    whole << body.getMemoryBlock();
    file.replaceWithData (whole.getData(), whole.getDataSize());
    return file;
}

std::unique_ptr<juce::AudioFormatReader> open (const juce::File& f)
{
    juce::WavAudioFormat wav;
    return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (new juce::FileInputStream (f), true));
}

juce::File writeBuffer (const juce::File& file, const juce::AudioBuffer<float>& buffer, double rate)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), rate, (unsigned) buffer.getNumChannels(), 32, {}, 0));
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    return file;
}

juce::AudioBuffer<float> readAll (const juce::File& file)
{
    auto reader = open (file);
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    return buffer;
}

// The state of a prepared processor with the given processor parameters set, as a file.
bool writeState (const juce::File& file, std::initializer_list<std::pair<const char*, float>> values)
{
    Vessimov2AudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    for (auto [id, value] : values)
    {
        auto* p = processor.parameters.valueTreeState.getParameter (id);
        if (p == nullptr)
            return false;
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return file.replaceWithData (state.getData(), state.getSize());
}

// A plucked-string stand-in for a guitar's DI: decaying harmonics of a few notes and a touch of
// seeded noise.
juce::AudioBuffer<float> makeDi (double rate, int length)
{
    juce::AudioBuffer<float> di (1, length);
    juce::Random noise (17);
    const double notes[] = { 82.41, 110.0, 146.83, 196.0 };
    for (int i = 0; i < length; ++i)
    {
        const int note = (int) (i / (rate * 0.4)) % 4;
        const double t = std::fmod (i / rate, 0.4);
        double v = 0.0;
        for (int h = 1; h <= 6; ++h)
            v += std::sin (2.0 * juce::MathConstants<double>::pi * notes[note] * h * t) * std::exp (-t * 3.0 * h) / h;
        di.setSample (0, i, (float) (0.3 * v + 0.002 * (noise.nextFloat() - 0.5f)));
    }
    return di;
}

// Every file and folder below the root with its size and modification time, one line each.
juce::String folderTree (const juce::File& root)
{
    juce::StringArray lines;
    for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFilesAndDirectories))
        lines.add (entry.getFile().getRelativePathFrom (root) + " " + juce::String (entry.getFileSize()) + " "
                   + juce::String (entry.getModificationTime().toMilliseconds()));
    lines.sort (false);
    return lines.joinIntoString ("\n");
}

// A state whose amp slot holds the capture player playing the capture file, chosen as the
// player's browser chooses it.
bool writeCaptureState (const juce::File& file, const juce::File& capture)
{
    Vessimov2AudioProcessor processor;
    processor.setPlayConfigDetails (2, 2, 48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    auto* slot = processor.getSlot ("amp");
    slot->setGear ("Mirabold", nullptr, false);
    auto* player = dynamic_cast<SnapshotProcessor*> (slot->getNewestGear());
    if (player == nullptr)
        return false;
    const auto row = ProfilingPlayerGUI::CaptureRowData::read (capture);
    player->core->loadCallback (row.filePath, row.picture, row.description);
    if (! testkit::settle (processor) || player->core->currentFile != capture.getFullPathName())
        return false;
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return file.replaceWithData (state.getData(), state.getSize());
}

// The largest difference between the first channels over their first samples.
float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int length)
{
    float difference = 0.0f;
    for (int i = 0; i < length; ++i)
        difference = std::max (difference, std::abs (a.getSample (0, i) - b.getSample (0, i)));
    return difference;
}

double energy (const juce::AudioBuffer<float>& b, int channel, int start, int end)
{
    double sum = 0.0;
    for (int i = start; i < std::min (end, b.getNumSamples()); ++i)
        sum += (double) b.getSample (channel, i) * b.getSample (channel, i);
    return sum;
}
} // namespace

TEST (RenderTool, RendersAFileThroughTheProcessor)
{
    auto folder = testkit::freshFolder ("render");
    auto in = writeSine (folder.getChildFile ("in.wav"), 48000.0, 1, 12000);
    auto out = folder.getChildFile ("out.wav");
    // Cab section off and the output 6 dB down: the result is the input at half level on both sides.
    auto r = render ({ "--in", in.getFullPathName(), "--out", out.getFullPathName(), "--block", "256", "cab=0",
                       "outVolume=-6.0206", "amp=0" });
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

// A state sets the input and output volumes from the first written block on (the volume ramps
// are for changes while playing).
TEST (RenderTool, AStatePlaysAtItsVolumesFromTheFirstBlock)
{
    auto folder = testkit::freshFolder ("render-state-volumes");
    auto in = writeSine (folder.getChildFile ("in.wav"), 48000.0, 1, 12000);
    auto stateFile = folder.getChildFile ("louder.kvpreset");
    ASSERT_TRUE (
        writeState (stateFile, { { "amp", 0.0f }, { "cab", 0.0f }, { "inVolume", 4.0f }, { "outVolume", 2.0f } }));
    auto out = folder.getChildFile ("out.wav");
    auto r = render ({ "--in", in.getFullPathName(), "--out", out.getFullPathName(), "--block", "256", "--state",
                       stateFile.getFullPathName() });
    ASSERT_EQ (r.exitCode, 0u) << r.output;
    const auto buffer = readAll (out);
    ASSERT_EQ (buffer.getNumSamples(), 12000);
    // The sine's 0.25 raised by 6 dB in the first block as after the 0.2 s a ramp takes.
    const float expected = 0.25f * juce::Decibels::decibelsToGain (6.0f);
    EXPECT_NEAR (buffer.getMagnitude (0, 0, 256), expected, 0.002f);
    EXPECT_NEAR (buffer.getMagnitude (0, 11000, 1000), expected, 0.002f);
}

// A state whose capture player plays a capture of the capture folder, by a plain name and by a
// name that is not UTF-8, renders (its load waits for the default capture's fade-out, which
// only blocks move on) and plays what the tool plays with the same capture chosen by argument,
// from the first sample. Nothing in the user's folders changes.
TEST (RenderTool, AStatesCaptureFromTheCaptureFolderPlays)
{
    const auto captures = ProfilingPlayerGUI::captureFolder();
    const auto pack = EmbeddedResources::findByFilename ("Base Pack.SnapshotPack");
    ASSERT_NE (pack.first, nullptr);
    juce::MemoryInputStream packStream (pack.first, (size_t) pack.second, false);
    ASSERT_TRUE (ProfilingPlayerGUI::installSnapshotPack (packStream, captures).installed);
    const auto plain = captures.getChildFile ("Base Pack/Base Pack1.KVSnapshot");
    juce::MemoryBlock capture;
    ASSERT_TRUE (plain.loadFileAsData (capture));
    const auto rawPath = NativePaths::bytesOf (captures.getFullPathName()) + "/Base Pack/\xf0\xae.KVSnapshot";
    const int fd = ::open (rawPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE (fd, 0);
    ASSERT_EQ (::write (fd, capture.getData(), capture.getSize()), (ssize_t) capture.getSize());
    ::close (fd);
    const juce::File raw (NativePaths::pathFromBytes (rawPath));

    auto folder = testkit::freshFolder ("render-capture-state");
    const auto in = writeBuffer (folder.getChildFile ("di.wav"), makeDi (48000.0, 24000), 48000.0);
    const auto plainState = folder.getChildFile ("plain.kvpreset"), rawState = folder.getChildFile ("raw.kvpreset");
    ASSERT_TRUE (writeCaptureState (plainState, plain));
    ASSERT_TRUE (writeCaptureState (rawState, raw));

    const juce::File roots[] = { DataFolders::userConfigRoot(), DataFolders::userDataRoot() };
    std::vector<juce::String> before;
    for (const auto& root : roots)
        before.push_back (folderTree (root));

    const char* names[] = { "plain", "raw", "chosen", "default" };
    const juce::StringArray rigs[] = { { "--state", plainState.getFullPathName() },
                                       { "--state", rawState.getFullPathName() },
                                       { "amp=CAPTURE:" + plain.getFullPathName() },
                                       { "amp=Mirabold" } };
    std::vector<juce::StringArray> cases;
    for (size_t i = 0; i < std::size (rigs); ++i)
    {
        juce::StringArray args { "--in", in.getFullPathName(), "--out",
                                 folder.getChildFile (juce::String (names[i]) + ".wav").getFullPathName(), "cab=0" };
        args.addArray (rigs[i]);
        cases.push_back (args);
    }
    const auto results = renderAll (cases);
    for (size_t i = 0; i < cases.size(); ++i)
        ASSERT_EQ (results[i].exitCode, 0u) << names[i] << ": " << results[i].output;

    auto bytes = [&] (const char* name)
    {
        juce::MemoryBlock data;
        folder.getChildFile (juce::String (name) + ".wav").loadFileAsData (data);
        return data;
    };
    const auto chosen = bytes ("chosen");
    EXPECT_GT (chosen.getSize(), 24000u * 8);
    EXPECT_TRUE (bytes ("plain") == chosen);
    EXPECT_TRUE (bytes ("raw") == chosen);
    // The default capture sounds unlike the chosen one, in the first block too.
    const auto chosenAudio = readAll (folder.getChildFile ("chosen.wav")),
               defaultAudio = readAll (folder.getChildFile ("default.wav"));
    ASSERT_EQ (chosenAudio.getNumSamples(), 24000);
    ASSERT_EQ (defaultAudio.getNumSamples(), 24000);
    EXPECT_GT (largestDifference (chosenAudio, defaultAudio, 512), 0.1f * chosenAudio.getMagnitude (0, 0, 512));

    for (size_t i = 0; i < std::size (roots); ++i)
        EXPECT_EQ (folderTree (roots[i]), before[i]) << roots[i].getFullPathName();
}

// The tempo the application keeps in the user's settings plays no part: a tempo-synced delay
// repeats at 120 BPM whatever tempo is stored.
TEST (RenderTool, TheStoredTempoPlaysNoPart)
{
    auto folder = testkit::freshFolder ("render-tempo");
    juce::AudioBuffer<float> impulse (1, 48000);
    impulse.clear();
    impulse.setSample (0, 0, 0.5f);
    const auto in = writeBuffer (folder.getChildFile ("impulse.wav"), impulse, 48000.0);
    const auto settingsFile = DataFolders::userConfigRoot().getChildFile ("Rigmora/settings.ini");
    std::vector<juce::MemoryBlock> outputs;
    for (int tempo : { 90, 200 })
    {
        juce::ValueTree settings ("settings");
        settings.setProperty ("bpm", tempo, nullptr);
        juce::MemoryOutputStream stored;
        settings.writeToStream (stored);
        settingsFile.getParentDirectory().createDirectory();
        ASSERT_TRUE (settingsFile.replaceWithData (stored.getData(), stored.getDataSize()));
        const auto out = folder.getChildFile ("out" + juce::String (tempo) + ".wav");
        const auto r = render ({ "--in", in.getFullPathName(), "--out", out.getFullPathName(), "amp=none", "cab=0",
                                 "fx0=DelayTS", "fx0:delay=6" });
        ASSERT_EQ (r.exitCode, 0u) << r.output;
        outputs.emplace_back();
        ASSERT_TRUE (out.loadFileAsData (outputs.back()));
    }
    EXPECT_GT (outputs[0].getSize(), 48000u * 8);
    EXPECT_TRUE (outputs[0] == outputs[1]);
    // A quarter note at 120 BPM: the echo 0.5 s after the impulse.
    const auto echoes = readAll (folder.getChildFile ("out90.wav"));
    ASSERT_EQ (echoes.getNumSamples(), 48000);
    EXPECT_GT (std::abs (echoes.getSample (0, 24000)), 0.1f);
    settingsFile.deleteFile();
}

#ifdef RIG_BENCH_BINARY
// rig_bench's --help prints the usage, and a filter that matches no case says so and fails; neither
// touches the results file.
TEST (BenchTool, HelpAndAFilterMatchingNothingLeaveTheResultsAlone)
{
    auto folder = testkit::freshFolder ("bench-help");
    const auto results = folder.getChildFile ("bench-results.json");
    ASSERT_TRUE (results.replaceWithText ("earlier results"));
    // The program writes into the working folder: the test's folder while the cases run.
    struct WorkingFolder
    {
        juce::File was = juce::File::getCurrentWorkingDirectory();
        ~WorkingFolder() { was.setAsCurrentWorkingDirectory(); }
    } restored;
    folder.setAsCurrentWorkingDirectory();
    struct Case
    {
        const char* argument;
        bool succeeds;
        const char* says;
    };
    for (const auto& c : { Case { "--help", true, "usage: rig_bench" }, Case { "-h", true, "usage: rig_bench" },
                           Case { "no-such-case", false, "no case matches" } })
    {
        juce::ChildProcess process;
        ASSERT_TRUE (process.start (juce::StringArray { RIG_BENCH_BINARY, c.argument },
                                    juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
        const auto output = process.readAllProcessOutput();
        ASSERT_TRUE (process.waitForProcessToFinish (60000));
        EXPECT_EQ (process.getExitCode() == 0, c.succeeds) << c.argument << ": " << output;
        EXPECT_TRUE (output.contains (c.says)) << c.argument << ": " << output;
        EXPECT_EQ (results.loadFileAsString(), "earlier results") << c.argument;
    }
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}
#endif

TEST (RenderTool, FloatOutputKeepsLevelsAboveFullScale)
{
    auto folder = testkit::freshFolder ("render-float");
    auto in = writeSine (folder.getChildFile ("in.wav"), 48000.0, 1, 12000);
    auto render16dB = [&] (const char* name, juce::StringArray extra)
    {
        auto out = folder.getChildFile (name);
        extra.addArray (
            { "--in", in.getFullPathName(), "--out", out.getFullPathName(), "cab=0", "amp=0", "outVolume=16" });
        auto r = render (extra);
        EXPECT_EQ (r.exitCode, 0u) << r.output;
        auto reader = open (out);
        juce::AudioBuffer<float> buffer (2, 12000);
        if (reader != nullptr)
            reader->read (&buffer, 0, 12000, 0, true, true);
        // After the 0.2 s volume ramp.
        return std::make_pair (reader != nullptr ? (int) reader->bitsPerSample : 0,
                               buffer.getMagnitude (0, 11000, 1000));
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
    const char dataTag[] = "data";
    auto* data = std::search (bytes, bytes + claims.getSize(), dataTag, dataTag + 4);
    ASSERT_NE (data, bytes + claims.getSize());
    const juce::uint32 claimed = 100000 * 6; // frames of 24-bit stereo
    std::memcpy (data + 4, &claimed, 4);
    auto overclaiming = folder.getChildFile ("overclaiming.wav");
    overclaiming.replaceWithData (claims.getData(), claims.getSize());
    // Headers the reader takes without complaint and then reads as silence or nothing.
    auto twelveBits = writeRiff (folder.getChildFile ("twelve.wav"), 12, true);
    auto noData = writeRiff (folder.getChildFile ("nodata.wav"), 16, false);
    auto hugeFormat = writeRiff (folder.getChildFile ("hugefmt.wav"), 16, true, 0xfffffff0u);

    const std::vector<juce::StringArray> cases = {
        {},
        { "--in", in.getFullPathName() },
        { "--in", folder.getChildFile ("missing.wav").getFullPathName(), "--out", out },
        { "--in", in.getFullPathName(), "--out", out, "--block", "0" },
        { "--in", in.getFullPathName(), "--out", out, "--bogus" },
        { "--in", in.getFullPathName(), "--out", out, "noSuchParameter=1" },
        { "--in", in.getFullPathName(), "--out", out, "inVolume=loud" },
        { "--in", in.getFullPathName(), "--out", out, "nowhere:gain=1" },
        { "--in", in.getFullPathName(), "--out", out, "--state",
          folder.getChildFile ("none.kvpreset").getFullPathName() },
        { "--in", in.getFullPathName(), "--out", out, "--midi", in.getFullPathName() },
        { "--in", in.getFullPathName(), "--out", out, "--state", junkState.getFullPathName() },
        { "--in", in.getFullPathName(), "--out", out, "amp=NoSuchAmp" },
        // Known gear in a slot it does not belong to.
        { "--in", in.getFullPathName(), "--out", out, "amp=IRLoader" },
        { "--in", in.getFullPathName(), "--out", out, "amp=Spindrel" },
        { "--in", in.getFullPathName(), "--out", out, "fx0=QuenlowHaldrun" },
        { "--in", in.getFullPathName(), "--out", out, "pedal0=IRLoader" },
        { "--in", in.getFullPathName(), "--out", out, "amp=CAPTURE:" + in.getFullPathName() },
        { "--in", in.getFullPathName(), "--out", out,
          "amp=CAPTURE:" + folder.getChildFile ("missing.KVSnapshot").getFullPathName() },
        // Cabinets not found, not cabinets, or in a slot that takes none.
        { "--in", in.getFullPathName(), "--out", out, "cab0=CAB:No Such Cab" },
        { "--in", in.getFullPathName(), "--out", out, "cab1=CAB:No Such Cab" },
        { "--in", in.getFullPathName(), "--out", out, "cab0=CAB:" },
        { "--in", in.getFullPathName(), "--out", out,
          "cab0=CAB:" + folder.getChildFile ("missing.kvcabnew").getFullPathName() },
        { "--in", in.getFullPathName(), "--out", out,
          "cab1=CAB:" + folder.getChildFile ("missing.kvcabpacknew").getFullPathName() + "_A.kvcab" },
        { "--in", in.getFullPathName(), "--out", out, "cab0=CAB:" + in.getFullPathName() },
        { "--in", in.getFullPathName(), "--out", out, "cab0=CAB:" + folder.getFullPathName() },
        { "--in", in.getFullPathName(), "--out", out, "pedal0=CAB:" + in.getFullPathName() },
        { "--in", notWav.getFullPathName(), "--out", out },
        { "--in", truncated.getFullPathName(), "--out", out },
        { "--in", overclaiming.getFullPathName(), "--out", out },
        { "--in", twelveBits.getFullPathName(), "--out", out },
        { "--in", noData.getFullPathName(), "--out", out },
        { "--in", hugeFormat.getFullPathName(), "--out", out },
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
    EXPECT_EQ (names, juce::StringArray ({ "bad.kvpreset", "hugefmt.wav", "in.wav", "nodata.wav", "notes.wav", "out",
                                           "overclaiming.wav", "truncated.wav", "twelve.wav" }));
}

TEST (RenderTool, DefaultRigRendersCompletelyAndAlikeFromTheFirstSample)
{
    auto folder = testkit::freshFolder ("render-repeat");
    constexpr double rate = 48000.0;
    juce::AudioBuffer<float> impulse (1, 24000);
    impulse.clear();
    impulse.setSample (0, 0, 0.5f);
    auto impulseIn = writeBuffer (folder.getChildFile ("impulse.wav"), impulse, rate);
    auto diIn = writeBuffer (folder.getChildFile ("di.wav"), makeDi (rate, 72000), rate);

    auto out = [&] (const juce::String& name) { return folder.getChildFile (name + ".wav"); };
    auto args = [&] (const juce::File& in, const juce::String& name, juce::StringArray extra)
    {
        juce::StringArray all { "--in", in.getFullPathName(), "--out", out (name).getFullPathName() };
        all.addArray (extra);
        return all;
    };
    // The default rig twice for each input (run side by side), then each cab slot alone (the
    // other switched off) and the cab section off.
    const auto results =
        renderAll ({ args (impulseIn, "i1", {}), args (diIn, "d1", {}), args (impulseIn, "i2", {}),
                     args (diIn, "d2", {}), args (impulseIn, "only0", { "cab1:power=0" }),
                     args (impulseIn, "only1", { "cab0:power=0" }), args (impulseIn, "nocab", { "cab=0" }) });
    for (auto& r : results)
        ASSERT_EQ (r.exitCode, 0u) << r.output;

    for (auto* pair : { "i", "d" })
    {
        juce::MemoryBlock first, second;
        ASSERT_TRUE (out (juce::String (pair) + "1").loadFileAsData (first));
        ASSERT_TRUE (out (juce::String (pair) + "2").loadFileAsData (second));
        EXPECT_GT (first.getSize(), 1000u);
        EXPECT_TRUE (first == second) << pair << ": two renders of the same input differ";
    }

    const auto both = readAll (out ("i1")), only0 = readAll (out ("only0")), only1 = readAll (out ("only1")),
               noCab = readAll (out ("nocab")), di = readAll (out ("d1"));
    ASSERT_EQ (both.getNumSamples(), 24000);
    ASSERT_EQ (di.getNumSamples(), 72000);
    // Sound from the first block on, for the impulse and the DI.
    EXPECT_GT (both.getMagnitude (0, 0, 64), 1.0e-3f);
    EXPECT_GT (di.getMagnitude (0, 0, 512), 1.0e-3f);
    // Both slots hold the same default cabinet: each alone plays what the pair plays, at full
    // level, from the first sample (a slot still loading would halve the pair's output).
    const float peak = both.getMagnitude (0, 0, 24000);
    for (auto* alone : { &only0, &only1 })
    {
        ASSERT_EQ (alone->getNumSamples(), 24000);
        float largestDifference = 0.0f;
        for (int i = 0; i < 24000; ++i)
            largestDifference =
                std::max (largestDifference, std::abs (alone->getSample (0, i) - both.getSample (0, i)));
        EXPECT_LT (largestDifference, peak * 1.0e-3f);
    }
    // The cabinet's response spreads the impulse over tens of milliseconds: far more of the
    // energy lies past the first 5 ms than without the cab section.
    const double total = energy (both, 0, 0, 24000), late = energy (both, 0, 240, 24000);
    const double noCabTotal = energy (noCab, 0, 0, 24000), noCabLate = energy (noCab, 0, 240, 24000);
    ASSERT_GT (total, 0.0);
    ASSERT_GT (noCabTotal, 0.0);
    std::printf ("late energy share: %.4f with the cab section, %.4f without\n", late / total, noCabLate / noCabTotal);
    EXPECT_GT (late / total, 2.0 * (noCabLate / noCabTotal));
}

// A cabinet chosen for a cab slot as the gear menu names it, given while the slot's new cab
// loader still waits to swap in: the render settles and plays the chosen cabinet, not the
// default one.
TEST (RenderTool, ACabinetChosenForACabSlotPlays)
{
    auto folder = testkit::freshFolder ("render-cab-choice");
    juce::AudioBuffer<float> impulse (1, 9600);
    impulse.clear();
    impulse.setSample (0, 0, 0.5f);
    auto in = writeBuffer (folder.getChildFile ("impulse.wav"), impulse, 48000.0);
    const auto cab = cabtest::writeFile (folder.getChildFile ("Chosen.kvcabnew"),
                                         CabFiles::writeCabNew (cabtest::cabinet (1), "Chosen", "Chosen.kvcab"));
    auto out = [&] (const char* name) { return folder.getChildFile (juce::String (name) + ".wav"); };
    auto args = [&] (const char* name, juce::StringArray extra)
    {
        juce::StringArray all { "--in",     in.getFullPathName(), "--out", out (name).getFullPathName(),
                                "amp=none", "cab1:power=0" };
        all.addArray (extra);
        return all;
    };
    const auto results = renderAll ({ args ("chosen", { "cab0=CAB:" + cab.getFullPathName() }), args ("default", {}) });
    for (auto& r : results)
        ASSERT_EQ (r.exitCode, 0u) << r.output;
    const auto chosen = readAll (out ("chosen")), defaultCab = readAll (out ("default"));
    ASSERT_EQ (chosen.getNumSamples(), 9600);
    ASSERT_EQ (defaultCab.getNumSamples(), 9600);
    EXPECT_GT (largestDifference (chosen, defaultCab, 9600), 0.1f * defaultCab.getMagnitude (0, 0, 9600));
}

// A factory cabinet chosen by its name, as the cab menu lists it, plays in either cab slot what
// the same cabinet chosen by its file plays (absolute or relative to the working folder, a pack's
// member too, and over a slot left empty), and not the default cabinet. Nothing in the user's
// folders changes.
TEST (RenderTool, AFactoryCabinetChosenByNamePlaysAsByFile)
{
    const auto source = testkit::factoryCabinetSource();
    ASSERT_TRUE (source.isDirectory()) << "built without the factory cabinets";
    ASSERT_TRUE (testkit::installFactoryFolder (source));
    const juce::File cabs (getSharedDataFolder() + "/Cabs");
    const auto brisk = cabs.getChildFile ("Brisk 1x12.kvcabnew");
    const auto rooms = cabs.getChildFile ("Factory Rooms.kvcabpacknew");
    ASSERT_TRUE (brisk.existsAsFile());
    ASSERT_TRUE (rooms.existsAsFile());

    auto folder = testkit::freshFolder ("render-cab-name");
    juce::AudioBuffer<float> impulse (1, 9600);
    impulse.clear();
    impulse.setSample (0, 0, 0.5f);
    const auto in = writeBuffer (folder.getChildFile ("impulse.wav"), impulse, 48000.0);
    const juce::File roots[] = { DataFolders::userConfigRoot(), DataFolders::userDataRoot() };
    std::vector<juce::String> before;
    for (const auto& root : roots)
        before.push_back (folderTree (root));

    struct Case
    {
        const char* name;
        juce::StringArray rig;
        const char* sameAs; // the case it plays bit for bit; nullptr for the defaults
    };
    const auto here = juce::File::getCurrentWorkingDirectory();
    const std::vector<Case> cases = {
        { "default0", { "cab1:power=0" }, nullptr },
        { "default1", { "cab0:power=0" }, nullptr },
        { "file0", { "cab1:power=0", "cab0=CAB:" + brisk.getFullPathName() }, nullptr },
        { "name0", { "cab1:power=0", "cab0=CAB:Brisk 1x12" }, "file0" },
        { "relative0", { "cab1:power=0", "cab0=CAB:" + brisk.getRelativePathFrom (here) }, "file0" },
        { "empty slot0", { "cab1:power=0", "cab0=none", "cab0=CAB:Brisk 1x12" }, "file0" },
        { "file1", { "cab0:power=0", "cab1=CAB:" + brisk.getFullPathName() }, nullptr },
        { "name1", { "cab0:power=0", "cab1=CAB:Brisk 1x12" }, "file1" },
        { "member0", { "cab1:power=0", "cab0=CAB:" + rooms.getFullPathName() + "_Room B.kvcab" }, nullptr },
        { "member name0", { "cab1:power=0", "cab0=CAB:Room B" }, "member0" },
    };
    auto out = [&] (const juce::String& name) { return folder.getChildFile (name + ".wav"); };
    std::vector<juce::StringArray> argumentLists;
    for (const auto& c : cases)
    {
        juce::StringArray args { "--in", in.getFullPathName(), "--out", out (c.name).getFullPathName(), "amp=none" };
        args.addArray (c.rig);
        argumentLists.push_back (args);
    }
    const auto results = renderAll (argumentLists);
    for (size_t i = 0; i < std::size (roots); ++i)
        EXPECT_EQ (folderTree (roots[i]), before[i]) << roots[i].getFullPathName();
    testkit::removeFactoryFolder (source);
    for (size_t i = 0; i < cases.size(); ++i)
        ASSERT_EQ (results[i].exitCode, 0u) << cases[i].name << ": " << results[i].output;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto audio = readAll (out (c.name));
        ASSERT_EQ (audio.getNumSamples(), 9600);
        if (c.sameAs != nullptr)
        {
            juce::MemoryBlock bytes, expected;
            ASSERT_TRUE (out (c.name).loadFileAsData (bytes));
            ASSERT_TRUE (out (c.sameAs).loadFileAsData (expected));
            EXPECT_TRUE (bytes == expected) << "differs from " << c.sameAs;
        }
        // Each chosen cabinet plays unlike the default one of its slot.
        const juce::String name (c.name);
        if (! name.startsWith ("default"))
        {
            const auto defaultCab = readAll (out (name.endsWith ("1") ? "default1" : "default0"));
            const float difference = largestDifference (audio, defaultCab, 9600);
            std::printf ("%s: largest difference from the default cabinet %.4f (peak %.4f)\n", c.name, difference,
                         defaultCab.getMagnitude (0, 0, 9600));
            EXPECT_GT (difference, 0.1f * defaultCab.getMagnitude (0, 0, 9600));
        }
    }
}

// A guitar on input 1 of a two-input interface, input 2 silent: the default rig and factory
// presets (a stereo chorus, a capture player, the double tracker with stereo echoes, a scene)
// play it in both speakers, the two within 1 dB.
TEST (RenderTool, InputOneAlonePlaysInBothSpeakers)
{
#ifdef RIG_FACTORY_PRESETS_FOLDER
    const juce::File presets (RIG_FACTORY_PRESETS_FOLDER);
#else
    const juce::File presets;
#endif
    ASSERT_TRUE (presets.isDirectory()) << "built without the factory presets";
    auto folder = testkit::freshFolder ("render-input-one");
    constexpr double rate = 48000.0;
    juce::AudioBuffer<float> stereo (2, 48000);
    stereo.copyFrom (0, 0, makeDi (rate, stereo.getNumSamples()), 0, 0, stereo.getNumSamples());
    stereo.clear (1, 0, stereo.getNumSamples());
    const auto in = writeBuffer (folder.getChildFile ("di.wav"), stereo, rate);

    const juce::StringArray rigs { "", "Clean/Oskerin Glass", "Captures/Wembrin Capture", "Effects/Ambient Wash",
                                   "Scenes/Scene 1 Clean" };
    std::vector<juce::StringArray> argumentLists;
    for (int i = 0; i < rigs.size(); ++i)
    {
        juce::StringArray args { "--in", in.getFullPathName(), "--out",
                                 folder.getChildFile ("out" + juce::String (i) + ".wav").getFullPathName() };
        if (rigs[i].isNotEmpty())
        {
            const auto preset = presets.getChildFile (rigs[i] + ".kvpreset");
            ASSERT_TRUE (preset.existsAsFile()) << rigs[i];
            args.addArray ({ "--state", preset.getFullPathName() });
        }
        argumentLists.push_back (args);
    }
    const auto results = renderAll (argumentLists);
    for (int i = 0; i < rigs.size(); ++i)
    {
        SCOPED_TRACE (rigs[i].isEmpty() ? "default rig" : rigs[i].toStdString());
        ASSERT_EQ (results[(size_t) i].exitCode, 0u) << results[(size_t) i].output;
        const auto out = readAll (folder.getChildFile ("out" + juce::String (i) + ".wav"));
        ASSERT_EQ (out.getNumChannels(), 2);
        const double left = energy (out, 0, 0, out.getNumSamples()), right = energy (out, 1, 0, out.getNumSamples());
        ASSERT_GT (left, 0.0);
        const double differenceDb = 10.0 * std::log10 (std::max (right, 1.0e-30) / left);
        std::printf ("%s: right against left %.2f dB\n", rigs[i].isEmpty() ? "default rig" : rigs[i].toRawUTF8(),
                     differenceDb);
        EXPECT_LT (std::abs (differenceDb), 1.0);
    }
}

#if defined(RIG_DELAYED_THREAD_START) || defined(RIG_NO_DISPLAY)
// Environment variables for the programs this test starts, restored afterwards.
struct ChildEnvironment
{
    explicit ChildEnvironment (std::vector<std::pair<const char*, juce::String>> values)
    {
        for (auto& [name, value] : values)
        {
            const char* was = std::getenv (name);
            saved.push_back ({ name, was != nullptr ? std::optional<std::string> (was) : std::nullopt });
            setenv (name, value.toRawUTF8(), 1);
        }
    }
    ~ChildEnvironment()
    {
        for (auto& [name, value] : saved)
        {
            if (value.has_value())
                setenv (name, value->c_str(), 1);
            else
                unsetenv (name);
        }
    }
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
};

// ASAN_OPTIONS for a program with a library preloaded before the sanitizer's runtime.
juce::String asanOptionsWithPreload()
{
    const juce::String asan = std::getenv ("ASAN_OPTIONS") != nullptr ? std::getenv ("ASAN_OPTIONS") : "";
    return asan + (asan.isEmpty() ? "" : ":") + "verify_asan_link_order=0";
}
#endif

#ifdef RIG_DELAYED_THREAD_START
// Every thread the tool makes starts 800 ms late (beyond JUCE's 500 ms stop): no teardown may
// kill one, for every kind of gear.
TEST (RenderTool, EndsCleanlyWhenThreadsStartLate)
{
    auto folder = testkit::freshFolder ("render-late");
    auto in = writeSine (folder.getChildFile ("in.wav"), 48000.0, 1, 9600);
    // A state whose cab loaders queue cabinet loads; the gear they load into is then replaced
    // twice, so that it goes while its load waits for the loader's thread.
    auto stateFile = folder.getChildFile ("rig.kvpreset");
    ASSERT_TRUE (writeState (stateFile, {}));
    const std::vector<juce::StringArray> rigs = {
        { "amp=none", "cab=0", "pedal0=Dunmarrow" },
        { "--state", stateFile.getFullPathName(), "cab0=IRLoader", "cab0=none" },
        {},
        { "amp=Mirabold" },
        { "amp=NAMPlayer", "cab1=IRLoader" },
        { "amp=Wembrin", "pedal0=Dunmarrow", "fx0=KVVerb", "fx1=Compressor" },
    };
    std::vector<juce::StringArray> cases;
    for (size_t i = 0; i < rigs.size(); ++i)
    {
        juce::StringArray args { "--in", in.getFullPathName(), "--out",
                                 folder.getChildFile ("out" + juce::String ((int) i) + ".wav").getFullPathName() };
        args.addArray (rigs[i]);
        cases.push_back (args);
    }
    std::vector<Result> results;
    {
        ChildEnvironment late ({ { "LD_PRELOAD", RIG_DELAYED_THREAD_START },
                                 { "RIG_THREAD_START_DELAY_MS", "800" },
                                 { "ASAN_OPTIONS", asanOptionsWithPreload() } });
        results = renderAll (cases);
    }
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const auto rig = rigs[i].joinIntoString (" ");
        EXPECT_EQ (results[i].exitCode, 0u) << rig << ": " << results[i].output;
        EXPECT_FALSE (results[i].output.contains ("killing thread")) << rig << ": " << results[i].output;
        EXPECT_EQ (readAll (folder.getChildFile ("out" + juce::String ((int) i) + ".wav")).getNumSamples(), 9600)
            << rig;
    }
}
#endif

#ifdef RIG_NO_DISPLAY
// The tool runs with the X library refused (the preloaded library aborts a program that loads it
// or opens a display): states holding every kind of gear load and render, and the gear with
// panels of its own (cabinet and impulse-response loaders, capture and neural players) is
// replaced after the state.
TEST (RenderTool, RendersWithoutADisplay)
{
    auto folder = testkit::freshFolder ("render-no-display");
    auto in = writeSine (folder.getChildFile ("in.wav"), 48000.0, 1, 9600);
    const juce::StringArray amps { "Mirabold", "NAMPlayer", "Wembrin", "Marrowby" };
    std::vector<juce::StringArray> cases;
    for (int i = 0; i < amps.size(); ++i)
    {
        auto stateFile = folder.getChildFile (amps[i] + ".kvpreset");
        {
            Vessimov2AudioProcessor processor;
            processor.prepareToPlay (48000.0, 512);
            processor.getSlot ("amp")->setGear (amps[i], nullptr, false);
            processor.getSlot ("pedal0")->setGear ("Dunmarrow", nullptr, false);
            processor.getSlot ("fx0")->setGear ("KVVerb", nullptr, false);
            processor.getSlot ("cab0")->setGear ("IRLoader", nullptr, false);
            processor.getSlot ("cab1")->setGear ("CabLoader", nullptr, false);
            juce::MemoryBlock state;
            processor.getStateInformation (state);
            ASSERT_TRUE (stateFile.replaceWithData (state.getData(), state.getSize()));
        }
        cases.push_back ({ "--in", in.getFullPathName(), "--out",
                           folder.getChildFile ("out" + juce::String (i) + ".wav").getFullPathName(), "--state",
                           stateFile.getFullPathName(), "amp=" + amps[(i + 1) % amps.size()], "cab0=CabLoader",
                           "cab1=IRLoader" });
    }
    std::vector<Result> results;
    {
        ChildEnvironment noDisplay ({ { "LD_PRELOAD", RIG_NO_DISPLAY }, { "ASAN_OPTIONS", asanOptionsWithPreload() } });
        results = renderAll (cases);
    }
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE (amps[(int) i].toStdString());
        EXPECT_EQ (results[i].exitCode, 0u) << results[i].output;
        EXPECT_FALSE (results[i].output.contains ("display refused")) << results[i].output;
        EXPECT_EQ (readAll (folder.getChildFile ("out" + juce::String ((int) i) + ".wav")).getNumSamples(), 9600);
    }
}
#endif

TEST (RenderTool, HelpPrintsTheUsageAndSucceeds)
{
    for (const char* option : { "--help", "-h" })
    {
        juce::ChildProcess process;
        ASSERT_TRUE (process.start (juce::StringArray { RIG_RENDER_BINARY, option }, juce::ChildProcess::wantStdOut));
        const auto output = process.readAllProcessOutput();
        ASSERT_TRUE (process.waitForProcessToFinish (60000));
        EXPECT_EQ (process.getExitCode(), 0u) << option;
        EXPECT_TRUE (output.contains ("usage: rig_render")) << option << ": " << output;
    }
}

TEST (RenderTool, AcceptsValuesOnTheDocumentedBounds)
{
    auto folder = testkit::freshFolder ("render-bounds");
    auto in = writeSine (folder.getChildFile ("in.wav"), 48000.0, 1, 2000);
    // Bounds that are not exact in float: the parsed decimal must still count as the bound.
    const std::vector<juce::StringArray> settings = {
        { "fx0=Compressor", "fx0:attack=0.1" },
        { "fx0=Compressor", "fx0:release=0.1" },
        { "fx0=KVVerb", "fx0:dn=0.96" },
        { "fx0=Evrand", "fx0:b1q=0.1" },
    };
    std::vector<juce::StringArray> cases;
    for (size_t i = 0; i < settings.size(); ++i)
    {
        juce::StringArray args { "--in", in.getFullPathName(), "--out",
                                 folder.getChildFile ("out" + juce::String ((int) i) + ".wav").getFullPathName(),
                                 "cab=0" };
        args.addArray (settings[i]);
        cases.push_back (args);
    }
    const auto results = renderAll (cases);
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ (results[i].exitCode, 0u) << settings[i].joinIntoString (" ") << ": " << results[i].output;
}
#endif
