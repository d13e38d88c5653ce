#include <gtest/gtest.h>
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

// The factory presets play a guitar DI on input 1 alone (the second input silent) at one level:
// every preset's RMS level, both output channels together, within 3 dB of the RMS level of the
// DI (so within 6 dB of one another), its peaks below full scale, both speakers within 1 dB of
// each other, and the scenes of the one rig within 3 dB of one another. The DI is the test kit's
// riff: chords and single notes, short and sustained, at the crest factor of a played guitar. A
// preset whose neural player is empty plays the DI as the player passes it on: the model loaded
// into it sets its level, so its rack holds no level stage that would lift that model. They leave
// the input and output volumes and the gate at their defaults: the header's arrows keep those, so
// a preset stepped to plays as it does from the browser. A fresh processor plays that DI in both
// speakers too.
TEST (FactoryPresetLevels, EveryPresetPlaysNearTheLevelOfTheOthersInBothSpeakers)
{
    const auto source = testkit::factoryPresetSource();
    ASSERT_TRUE (source.isDirectory()) << "built without the factory presets";
    auto files = source.findChildFiles (juce::File::findFiles, true, "*.kvpreset");
    files.sort();

    Vessimov2AudioProcessor p;
    p.setPlayConfigDetails (2, 2, rate, blockSize);
    p.prepareToPlay (rate, blockSize);
    const auto di = testkit::onInputOne (testkit::guitarRiff (rate, 1));
    const double crestDb =
        juce::Decibels::gainToDecibels (di.getMagnitude (0, 0, di.getNumSamples()) / testkit::rmsLevel (di, 0, 1));
    EXPECT_NEAR (crestDb, playedCrestDb, 1.0) << "the DI's crest factor";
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
    const auto fresh = testkit::playLevel (p, di);
    std::cout << "[ level    ] fresh start: left " << fresh.leftDb << " dB, right " << fresh.rightDb << " dB"
              << std::endl;
    EXPECT_LT (std::abs (fresh.leftDb - fresh.rightDb), 1.0) << "fresh start";

    std::map<juce::String, double> scenes;
    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName().toStdString());
        ASSERT_TRUE (p.presetManager.loadPresetFile (file, {}));
        ASSERT_TRUE (testkit::settle (p));
        for (auto* id : { "inVolume", "outVolume", "gate" })
            EXPECT_EQ (valueOf (id), defaultOf (id)) << id;
        const auto level = testkit::playLevel (p, di);
        std::cout << "[ level    ] " << file.getFileNameWithoutExtension() << ": " << level.db
                  << " dB against the DI, peak " << level.peak << ", left " << level.leftDb << " dB, right "
                  << level.rightDb << " dB" << std::endl;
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
            EXPECT_LT (std::abs (level.db), 3.0);
        }
        EXPECT_LT (level.peak, 1.0f);
        EXPECT_LT (std::abs (level.leftDb - level.rightDb), 1.0);
        if (file.getParentDirectory().getFileName() == "Scenes")
            scenes[file.getFileNameWithoutExtension()] = level.db;
    }
    ASSERT_EQ (scenes.size(), 3u);
    const auto [quietest, loudest] =
        std::minmax_element (scenes.begin(), scenes.end(), [] (auto& a, auto& b) { return a.second < b.second; });
    EXPECT_LT (loudest->second - quietest->second, 3.0) << loudest->first << " against " << quietest->first;
}
