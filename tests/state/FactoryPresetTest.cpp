#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>
#include "core/PluginProcessor.h"
#include "players/NAMPlayer.h"
#include "tests/testkit/FactoryPresets.h"
#include "tests/testkit/GuitarSignal.h"
#include "tests/testkit/PendingWork.h"
#include "tests/testkit/RigLevel.h"
#include "tests/testkit/TestKit.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;
constexpr int levelBlockSize = 1024; // the level test's many riffs in a large audio buffer's blocks: fewer calls

double rmsOf (const juce::AudioBuffer<float>& buffer)
{
    double energy = 0.0;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            energy += (double) buffer.getSample (ch, i) * buffer.getSample (ch, i);
    return std::sqrt (energy / (double) juce::jmax (1, buffer.getNumChannels() * buffer.getNumSamples()));
}

} // namespace

TEST (FactoryPresets, EveryPresetLoadsAndSounds)
{
    const auto source = testkit::factoryPresetSource();
    ASSERT_TRUE (source.isDirectory()) << "built without the factory presets";
    auto files = source.findChildFiles (juce::File::findFiles, true, "*.kvpreset");
    files.sort();
    ASSERT_GE (files.size(), 24);
    // The range: a folder per kind of rig.
    for (auto* kind : { "Clean", "Crunch", "High Gain", "Captures", "Collection", "Effects", "Scenes" })
        EXPECT_TRUE (source.getChildFile (kind).isDirectory()) << kind;

    Vessimov2AudioProcessor p;
    p.setPlayConfigDetails (2, 2, rate, blockSize);
    p.prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::StringArray amps;
    const auto guitar = testkit::pluckedStrings (rate, 2);

    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName().toStdString());
        ASSERT_TRUE (p.presetManager.loadPresetFile (file, {}));
        EXPECT_EQ (p.presetManager.presetName, file.getFileNameWithoutExtension());

        // Every slot plays its new gear, every kernel and response is in place.
        ASSERT_TRUE (testkit::settle (p));
        auto* amp = p.ampSlot.getPlayingGear();
        ASSERT_NE (amp, nullptr);
        EXPECT_NE (amp->getName(), "None");
        amps.addIfNotAlreadyThere (amp->getDisplayName());

        // One second of playing from there: it must sound and stay finite.
        double energy = 0.0;
        bool finite = true;
        const int blocks = (int) (rate / blockSize);
        for (int b = 0; b < blocks; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, guitar, ch, b * blockSize, blockSize);
            p.processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    finite = finite && std::isfinite (buffer.getSample (ch, i));
            energy += rmsOf (buffer) * rmsOf (buffer);
            if (b == 0)
                EXPECT_GT (rmsOf (buffer), 1.0e-5) << "silent at the first pluck";
        }
        EXPECT_TRUE (finite);
        const double rms = std::sqrt (energy / blocks);
        EXPECT_GT (rms, 1.0e-3) << "silent: rms " << rms;
        EXPECT_LT (rms, 4.0) << "runaway: rms " << rms;
    }
    // The capture players and the collection are among the amps.
    for (auto* name : { "Mirabold", "NAM Player", "Wembrin", "Marrowby", "Carvash", "Quenlow Haldrun" })
        EXPECT_TRUE (amps.contains (name)) << name << " in " << amps.joinIntoString (", ");
}

namespace
{
// Every DI riff of the level test peaks here.
constexpr float riffPeakDb = -3.0f;

// A riff of the level test and what it claims to be: its spectral centroid (the mean frequency,
// weighted by energy) and the shares of its energy above 1 kHz and below 200 Hz; every riff has a
// played guitar's crest factor. The picked guitars balance the presets' levels; the darker riff
// checks that no preset clips or strays on a dark guitar either.
struct LevelRiff
{
    const testkit::Riff& played;
    double centroidHz, percentAbove1k, percentBelow200;
    bool balanced; // its median preset level lies in the band below the DI's level
};

const auto& pickedRiffs = testkit::pickedGuitarRiffs();
const LevelRiff levelRiffs[] = {
    { pickedRiffs[0], 440.0, 7.5, 25.5, true },
    { pickedRiffs[1], 580.0, 10.0, 15.0, true },
    { pickedRiffs[2], 790.0, 22.0, 14.5, true },
    { pickedRiffs[3], 990.0, 31.0, 32.0, true },
    { testkit::darkHumbuckerRiff(), 290.0, 1.3, 35.0, false },
};
constexpr double centroidTolerance = 0.1; // of the claimed centroid
constexpr double shareToleranceInPoints = 3.0;
constexpr double lowestCrestDb = 14.0, highestCrestDb = 18.0;

// What every factory preset keeps to on every riff: no output sample over full scale (both
// speakers), its level within 3 dB of the riff's median preset level, and on the riffs it is
// balanced on the median within 4 dB below the DI's level (headroom for clean presets).
constexpr float fullScale = 1.0f;
constexpr double fromMedianDb = 3.0;
constexpr double lowestMedianDb = -4.0, highestMedianDb = 0.0;

// Presets that cannot keep within 3 dB of the median on every riff, and how far they may stray.
struct LevelException
{
    const char* preset;
    double fromMedianDb;
    const char* reason;
};
const LevelException levelExceptions[] = {
    { "Marrowby Clean", 3.5,
      "no character table: its fixed gains follow the guitar's brightness 6.6 dB further from the neck "
      "humbucker to the bridge single coil than the median preset's" },
};

const LevelException* exceptionFor (const juce::String& preset)
{
    for (const auto& e : levelExceptions)
        if (preset == e.preset)
            return &e;
    return nullptr;
}

struct Spectrum
{
    double centroidHz = 0.0, above1k = 0.0, above2k = 0.0, below200 = 0.0;
};

Spectrum spectrumOf (const juce::AudioBuffer<float>& signal)
{
    int order = 1;
    while ((1 << order) < signal.getNumSamples())
        ++order;
    const int size = 1 << order;
    std::vector<float> bins ((size_t) (2 * size), 0.0f);
    std::copy (signal.getReadPointer (0), signal.getReadPointer (0) + signal.getNumSamples(), bins.begin());
    juce::dsp::FFT (order).performFrequencyOnlyForwardTransform (bins.data());
    double total = 0.0, moment = 0.0, above1k = 0.0, above2k = 0.0, below200 = 0.0;
    for (int k = 1; k < size / 2; ++k)
    {
        const double hz = k * rate / size, energy = (double) bins[(size_t) k] * bins[(size_t) k];
        total += energy;
        moment += hz * energy;
        above1k += hz >= 1000.0 ? energy : 0.0;
        above2k += hz >= 2000.0 ? energy : 0.0;
        below200 += hz < 200.0 ? energy : 0.0;
    }
    total = juce::jmax (total, 1.0e-30);
    return { moment / total, above1k / total, above2k / total, below200 / total };
}

juce::AudioBuffer<float> diOf (const LevelRiff& riff)
{
    return testkit::guitarRiff (rate, 1, juce::Decibels::decibelsToGain (riffPeakDb), riff.played);
}

double medianOf (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0.0 : (n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]));
}
} // namespace

// The level test's DIs are what they claim: picked electric guitars from a neck humbucker to a
// bridge single coil (centroids from about 400 Hz to about 1 kHz, 5 to 30 % of the energy above
// 1 kHz) and a darker neck humbucker, each with a played guitar's crest factor and peaks at -3 dBFS.
TEST (FactoryPresetLevels, TheRiffsAreWhatTheyClaim)
{
    for (const auto& riff : levelRiffs)
    {
        SCOPED_TRACE (riff.played.name);
        const auto di = diOf (riff);
        const double rms = testkit::rmsLevel (di, 0, 1);
        const double peak = di.getMagnitude (0, 0, di.getNumSamples());
        const auto spectrum = spectrumOf (di);
        const double crestDb = juce::Decibels::gainToDecibels (peak / rms);
        std::cout << "[ riff     ] " << riff.played.name << ": " << di.getNumSamples() / rate << " s, peak "
                  << juce::Decibels::gainToDecibels (peak) << " dBFS, RMS " << juce::Decibels::gainToDecibels (rms)
                  << " dBFS, crest " << crestDb << " dB, centroid " << spectrum.centroidHz << " Hz, "
                  << 100.0 * spectrum.above1k << " % above 1 kHz, " << 100.0 * spectrum.above2k << " % above 2 kHz, "
                  << 100.0 * spectrum.below200 << " % below 200 Hz" << std::endl;
        EXPECT_NEAR (juce::Decibels::gainToDecibels (peak), riffPeakDb, 0.01);
        EXPECT_GE (crestDb, lowestCrestDb);
        EXPECT_LE (crestDb, highestCrestDb);
        EXPECT_NEAR (spectrum.centroidHz, riff.centroidHz, centroidTolerance * riff.centroidHz);
        EXPECT_NEAR (100.0 * spectrum.above1k, riff.percentAbove1k, shareToleranceInPoints);
        EXPECT_NEAR (100.0 * spectrum.below200, riff.percentBelow200, shareToleranceInPoints);
    }
}

// The factory presets play a guitar DI on input 1 alone (the second input silent), each riff from
// the preset as loaded. On every riff: no sample over full scale, every preset within 3 dB of the
// riff's median preset level (the median of the presets whose amp plays; a table names the
// exceptions) and, on the riffs the presets are balanced on, the median within 4 dB below the DI's
// RMS level; over the riffs, both speakers within 1 dB of each other; the scenes of the one rig
// within 3 dB of one another. A preset whose neural player is empty plays the DI as the player
// passes it on: the model loaded into it sets its level, so its rack holds no level stage that
// would lift that model. They leave the input and output volumes and the gate at their defaults:
// the header's arrows keep those, so a preset stepped to plays as it does from the browser. A
// fresh processor plays that DI in both speakers too.
TEST (FactoryPresetLevels, EveryPresetPlaysNearTheLevelOfTheOthersInBothSpeakers)
{
    const auto source = testkit::factoryPresetSource();
    ASSERT_TRUE (source.isDirectory()) << "built without the factory presets";
    auto files = source.findChildFiles (juce::File::findFiles, true, "*.kvpreset");
    files.sort();

    Vessimov2AudioProcessor p;
    p.setPlayConfigDetails (2, 2, rate, levelBlockSize);
    p.prepareToPlay (rate, levelBlockSize);
    std::vector<juce::AudioBuffer<float>> dis;
    for (const auto& riff : levelRiffs)
        dis.push_back (testkit::onInputOne (diOf (riff)));
    const juce::String levelStage = testkit::registryRow ("Compressor").displayName;
    auto valueOf = [&p] (const char* id)
    {
        auto* parameter = p.parameters.valueTreeState.getParameter (id);
        return parameter->convertFrom0to1 (parameter->getValue());
    };
    auto defaultOf = [&p] (const char* id)
    {
        auto* parameter = p.parameters.valueTreeState.getParameter (id);
        return parameter->convertFrom0to1 (parameter->getDefaultValue());
    };

    ASSERT_TRUE (testkit::settle (p));
    const auto fresh = testkit::playLevel (p, dis[0]);
    std::cout << "[ level    ] fresh start: left " << fresh.leftDb << " dB, right " << fresh.rightDb << " dB"
              << std::endl;
    EXPECT_LT (std::abs (fresh.leftDb - fresh.rightDb), 1.0) << "fresh start";

    constexpr size_t riffCount = std::size (levelRiffs);
    struct Played
    {
        juce::String name;
        bool scene = false, emptyPlayer = false;
        testkit::RigLevel levels[riffCount];
    };
    std::vector<Played> played;
    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName().toStdString());
        Played preset { file.getFileNameWithoutExtension(), file.getParentDirectory().getFileName() == "Scenes" };
        for (size_t r = 0; r < riffCount; ++r)
        {
            SCOPED_TRACE (levelRiffs[r].played.name);
            // Each riff from the preset as loaded, with no tail of the one before.
            ASSERT_TRUE (p.presetManager.loadPresetFile (file, {}));
            ASSERT_TRUE (testkit::settle (p));
            for (auto* id : { "inVolume", "outVolume", "gate" })
                EXPECT_EQ (valueOf (id), defaultOf (id)) << id;
            const auto level = testkit::playLevel (p, dis[r]);
            preset.levels[r] = level;
            auto* player = dynamic_cast<NAMPlayerProcessor*> (p.ampSlot.getPlayingGear());
            preset.emptyPlayer = player != nullptr && player->player.filename.isEmpty();
            if (preset.emptyPlayer)
            {
                EXPECT_LT (level.db, 0.0) << "an empty player lifted";
                for (auto* slot : p.postSlots)
                    if (auto* gear = slot->getPlayingGear())
                        EXPECT_NE (gear->getDisplayName(), levelStage) << "a level stage behind an empty player";
            }
        }
        // Both speakers over all the riffs (a slow chorus sweeps between them within one riff).
        double left = 0.0, right = 0.0;
        for (const auto& level : preset.levels)
        {
            left += juce::Decibels::decibelsToGain (level.leftDb) * juce::Decibels::decibelsToGain (level.leftDb);
            right += juce::Decibels::decibelsToGain (level.rightDb) * juce::Decibels::decibelsToGain (level.rightDb);
        }
        EXPECT_LT (std::abs (10.0 * std::log10 (left / right)), 1.0) << "left against right";
        played.push_back (preset);
    }
    ASSERT_FALSE (played.empty());

    // The table: each preset's level against the DI (dB) and its largest sample on each riff.
    double medians[riffCount] {};
    for (size_t r = 0; r < riffCount; ++r)
    {
        std::vector<double> levels;
        for (const auto& preset : played)
            if (! preset.emptyPlayer)
                levels.push_back (preset.levels[r].db);
        medians[r] = medianOf (levels);
    }
    std::printf ("[ levels   ] %-26s", "preset: dB, peak");
    for (const auto& riff : levelRiffs)
        std::printf (" | %-19s", riff.played.name);
    std::printf ("\n");
    for (const auto& preset : played)
    {
        std::printf ("[ levels   ] %-26s", preset.name.toRawUTF8());
        for (size_t r = 0; r < riffCount; ++r)
            std::printf (" | %+6.2f %5.2f%-7s", preset.levels[r].db, preset.levels[r].peak,
                         preset.levels[r].peak > fullScale ? " CLIPS" : "");
        std::printf ("\n");
    }
    for (size_t r = 0; r < riffCount; ++r)
    {
        double lowest = medians[r], highest = medians[r];
        float peak = 0.0f;
        for (const auto& preset : played)
        {
            peak = std::max (peak, preset.levels[r].peak);
            if (! preset.emptyPlayer)
            {
                lowest = std::min (lowest, preset.levels[r].db);
                highest = std::max (highest, preset.levels[r].db);
            }
        }
        std::printf ("[ levels   ] %s: min %+.2f, median %+.2f, max %+.2f dB, largest peak %.2f\n",
                     levelRiffs[r].played.name, lowest, medians[r], highest, peak);
    }
    std::fflush (stdout);

    for (size_t r = 0; r < riffCount; ++r)
    {
        SCOPED_TRACE (levelRiffs[r].played.name);
        if (levelRiffs[r].balanced)
        {
            EXPECT_GE (medians[r], lowestMedianDb);
            EXPECT_LE (medians[r], highestMedianDb);
        }
        for (const auto& preset : played)
        {
            SCOPED_TRACE (preset.name.toStdString());
            const double fromMedian = preset.levels[r].db - medians[r];
            const auto* exception = exceptionFor (preset.name);
            EXPECT_LE (preset.levels[r].peak, fullScale);
            EXPECT_LE (std::abs (fromMedian), exception != nullptr ? exception->fromMedianDb : fromMedianDb)
                << "median " << medians[r] << " dB";
            if (exception != nullptr && std::abs (fromMedian) > fromMedianDb)
                std::printf ("[ levels   ] %s on the %s: %+.2f dB from the median (%s)\n", preset.name.toRawUTF8(),
                             levelRiffs[r].played.name, fromMedian, exception->reason);
        }
    }

    // The scenes of the one rig, on every riff.
    for (size_t r = 0; r < riffCount; ++r)
    {
        std::vector<double> scenes;
        for (const auto& preset : played)
            if (preset.scene)
                scenes.push_back (preset.levels[r].db);
        ASSERT_EQ (scenes.size(), 3u);
        const auto [quietest, loudest] = std::minmax_element (scenes.begin(), scenes.end());
        EXPECT_LT (*loudest - *quietest, 3.0) << levelRiffs[r].played.name;
    }
}
