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
#include <map>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;
constexpr double playedCrestDb = 16.0; // peak against RMS of a DI riff played on a guitar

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
// The DIs of the level test: riffs of a played guitar, one the level stages are balanced on and
// a brighter one on another pickup with other notes, how near the DI's level every preset plays
// each, and whether its peaks stay below full scale (the brighter DI peaks as high as the other:
// where a preset plays it louder than the DI, its peaks may pass full scale).
struct LevelRiff
{
    const char* name;
    const testkit::Riff& played;
    double withinDb;
    bool belowFullScale;
};

const LevelRiff levelRiffs[] = { { "humbucker riff", testkit::humbuckerRiff(), 1.5, true },
                                 { "single-coil riff", testkit::singleCoilRiff(), 3.0, false } };

// The share of a signal's energy below a frequency, from its spectrum.
double shareBelow (const juce::AudioBuffer<float>& signal, double hz)
{
    int order = 1;
    while ((1 << order) < signal.getNumSamples())
        ++order;
    const int size = 1 << order;
    std::vector<float> bins ((size_t) (2 * size), 0.0f);
    std::copy (signal.getReadPointer (0), signal.getReadPointer (0) + signal.getNumSamples(), bins.begin());
    juce::dsp::FFT (order).performFrequencyOnlyForwardTransform (bins.data());
    double below = 0.0, total = 0.0;
    for (int k = 1; k < size / 2; ++k)
    {
        const double energy = (double) bins[(size_t) k] * bins[(size_t) k];
        total += energy;
        if (k * rate / size < hz)
            below += energy;
    }
    return below / juce::jmax (total, 1.0e-30);
}
} // namespace

// The level test's DIs sound like a guitar's: the crest factor of a played guitar, a third or so
// of the energy below 200 Hz (the fundamentals of the low strings and their first harmonics), and
// the brighter one brighter.
TEST (FactoryPresetLevels, TheRiffsHaveTheSpectrumOfAGuitar)
{
    std::vector<double> above1k;
    for (const auto& riff : levelRiffs)
    {
        const auto di = testkit::guitarRiff (rate, 1, 0.7f, riff.played);
        const double rms = testkit::rmsLevel (di, 0, 1);
        const double peak = di.getMagnitude (0, 0, di.getNumSamples());
        const double below200 = shareBelow (di, 200.0);
        above1k.push_back (1.0 - shareBelow (di, 1000.0));
        std::cout << "[ riff     ] " << riff.name << ": " << di.getNumSamples() / rate << " s, peak "
                  << juce::Decibels::gainToDecibels (peak) << " dBFS, RMS " << juce::Decibels::gainToDecibels (rms)
                  << " dBFS, crest " << juce::Decibels::gainToDecibels (peak / rms) << " dB, " << 100.0 * below200
                  << " % below 200 Hz, " << 100.0 * above1k.back() << " % above 1 kHz" << std::endl;
        SCOPED_TRACE (riff.name);
        EXPECT_NEAR (juce::Decibels::gainToDecibels (peak / rms), playedCrestDb, 1.0) << "the DI's crest factor";
        EXPECT_GT (below200, 0.25);
        EXPECT_LT (below200, 0.45);
    }
    EXPECT_GT (above1k[1], 2.0 * above1k[0]) << "the single-coil riff no brighter";
}

// The factory presets play a guitar DI on input 1 alone (the second input silent) at one level:
// every preset's RMS level, both output channels together, within 1.5 dB of the RMS level of the
// DI the level stages are balanced on (its peaks below full scale) and within 3 dB of that of the
// brighter one, both speakers within 1 dB of each other, and the scenes of the one rig within 3 dB
// of one another. A preset whose neural player is empty plays the DI as the player passes it on:
// the model loaded into it sets its level, so its rack holds no level stage that would lift that
// model. They leave the input and output volumes and the gate at their defaults: the header's
// arrows keep those, so a preset stepped to plays as it does from the browser. A fresh processor
// plays that DI in both speakers too.
TEST (FactoryPresetLevels, EveryPresetPlaysNearTheLevelOfTheOthersInBothSpeakers)
{
    const auto source = testkit::factoryPresetSource();
    ASSERT_TRUE (source.isDirectory()) << "built without the factory presets";
    auto files = source.findChildFiles (juce::File::findFiles, true, "*.kvpreset");
    files.sort();

    Vessimov2AudioProcessor p;
    p.setPlayConfigDetails (2, 2, rate, blockSize);
    p.prepareToPlay (rate, blockSize);
    std::vector<juce::AudioBuffer<float>> dis;
    for (const auto& riff : levelRiffs)
        dis.push_back (testkit::onInputOne (testkit::guitarRiff (rate, 1, 0.7f, riff.played)));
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

    std::map<juce::String, double> scenes;
    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName().toStdString());
        for (size_t r = 0; r < std::size (levelRiffs); ++r)
        {
            SCOPED_TRACE (levelRiffs[r].name);
            // Each riff from the preset as loaded, with no tail of the one before.
            ASSERT_TRUE (p.presetManager.loadPresetFile (file, {}));
            ASSERT_TRUE (testkit::settle (p));
            for (auto* id : { "inVolume", "outVolume", "gate" })
                EXPECT_EQ (valueOf (id), defaultOf (id)) << id;
            const auto level = testkit::playLevel (p, dis[r]);
            std::cout << "[ level    ] " << file.getFileNameWithoutExtension() << ", " << levelRiffs[r].name << ": "
                      << level.db << " dB against the DI, peak " << level.peak << ", left " << level.leftDb
                      << " dB, right " << level.rightDb << " dB" << std::endl;
            auto* player = dynamic_cast<NAMPlayerProcessor*> (p.ampSlot.getPlayingGear());
            if (player != nullptr && player->player.filename.isEmpty())
            {
                EXPECT_LT (level.db, 0.0) << "an empty player lifted";
                for (auto* slot : p.postSlots)
                    if (auto* gear = slot->getPlayingGear())
                        EXPECT_NE (gear->getDisplayName(), levelStage) << "a level stage behind an empty player";
            }
            else
            {
                EXPECT_LT (std::abs (level.db), levelRiffs[r].withinDb);
            }
            if (levelRiffs[r].belowFullScale)
                EXPECT_LT (level.peak, 1.0f);
            EXPECT_LT (std::abs (level.leftDb - level.rightDb), 1.0);
            if (r == 0 && file.getParentDirectory().getFileName() == "Scenes")
                scenes[file.getFileNameWithoutExtension()] = level.db;
        }
    }
    ASSERT_EQ (scenes.size(), 3u);
    const auto [quietest, loudest] =
        std::minmax_element (scenes.begin(), scenes.end(), [] (auto& a, auto& b) { return a.second < b.second; });
    EXPECT_LT (loudest->second - quietest->second, 3.0) << loudest->first << " against " << quietest->first;
}
