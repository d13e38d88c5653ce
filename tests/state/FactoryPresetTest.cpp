#include <gtest/gtest.h>
#include "core/PluginProcessor.h"
#include "tests/testkit/FactoryPresets.h"
#include "tests/testkit/PendingWork.h"
#include <cmath>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

// A picked string: a few harmonics of a low note that die away, struck again every half second
// on the next note of a short riff.
struct GuitarLikeSignal
{
    juce::int64 position = 0;

    float next()
    {
        static const double notes[] = { 82.41, 110.0, 146.83, 98.0 };
        const auto noteLength = (juce::int64) (rate / 2);
        const double f = notes[(position / noteLength) % 4];
        const double t = (double) (position % noteLength) / rate;
        double v = 0.0;
        for (int h = 1; h <= 6; ++h)
            v += std::sin (juce::MathConstants<double>::twoPi * f * h * t) * std::exp (-t * (3.0 + h)) / h;
        ++position;
        return (float) (0.3 * v);
    }
};

double rmsOf (const juce::AudioBuffer<float>& buffer)
{
    double energy = 0.0;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            energy += (double) buffer.getSample (ch, i) * buffer.getSample (ch, i);
    return std::sqrt (energy / (double) juce::jmax (1, buffer.getNumChannels() * buffer.getNumSamples()));
}

void fill (juce::AudioBuffer<float>& buffer, GuitarLikeSignal& guitar)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const float x = guitar.next();
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            buffer.setSample (ch, i, x);
    }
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

    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName().toStdString());
        ASSERT_TRUE (p.presetManager.loadPresetFile (file, {}));
        EXPECT_EQ (p.presetManager.presetName, file.getFileNameWithoutExtension());

        // Every slot plays its new gear, every kernel and response is in place.
        ASSERT_TRUE (testkit::settle (p));
        GuitarLikeSignal guitar;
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
            fill (buffer, guitar);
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
