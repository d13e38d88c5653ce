/*
 * Builds capture images and helpers for the capture tests. `make` turns a `Spec` into the two
 * value trees and the pre and post kernels, then passes them to `CaptureFormat::write`, so test
 * images go through the same writer as real files. `writeFile` stores such an image on disk for
 * the file-based tests. `sine`, `peak` and `finite` make test input and check output.
 * `playerState` builds a stored player tree whose knobs all differ from their defaults.
 */
#pragma once
// Capture images for the tests, written with the system's own writer.
#include "players/capture/CaptureFile.h"
#include <juce_data_structures/juce_data_structures.h>
#include <juce_dsp/juce_dsp.h>
#include <juce_graphics/juce_graphics.h>
#include <cmath>
#include <vector>

namespace capturetest
{
// With no changes, a spec gives a named "Amp + Cab" capture at 44100 Hz: maxGain 20, a power amp,
// one-tap unit kernels and a PNG picture.
struct Spec
{
    std::vector<std::pair<juce::String, juce::String>> info { { "name", "Test" }, { "kind", "Amp + Cab" } };
    std::vector<std::pair<juce::String, juce::String>> settings { { "maxGain", "20" }, { "hasPoweramp", "1" } };
    std::vector<float> pre { 1.0f }, post { 1.0f };
    int rate = 44100;
    bool withPicture = true;
};

// A 16x16 PNG filled with one solid colour. This is enough for a loader to produce a valid
// `juce::Image`.
inline juce::MemoryBlock picturePng()
{
    juce::Image image (juce::Image::RGB, 16, 16, true);
    image.clear (image.getBounds(), juce::Colour (0xff3060c0));
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

// `post` is resized to the length of `pre`, so `pre` sets the kernel length: extra post taps are
// dropped and missing ones are padded with zeros. Info keys go into an "Info" tree and settings
// into a "SnapshotSettings" tree, both as string properties.
inline juce::MemoryBlock make (const Spec& spec = {})
{
    juce::ValueTree info ("Info"), settings ("SnapshotSettings");
    for (auto& [k, v] : spec.info)
        info.setProperty (k, v, nullptr);
    for (auto& [k, v] : spec.settings)
        settings.setProperty (k, v, nullptr);
    auto pre = spec.pre, post = spec.post;
    post.resize (pre.size(), 0.0f);
    return ProfilingPlayer::CaptureFormat::write (info, settings, spec.withPicture ? picturePng() : juce::MemoryBlock(),
                                                  spec.rate, pre.data(), post.data(), (int) pre.size());
}

inline juce::File writeFile (const juce::File& file, const juce::MemoryBlock& bytes)
{
    // The parent folders are created first, so nested paths such as "Blues 1.2/One.kvsnapshot" can
    // be written into a fresh folder.
    file.getParentDirectory().createDirectory();
    file.replaceWithData (bytes.getData(), bytes.getSize());
    return file;
}

// A capture player's stored state naming a capture, with every knob off its default.
inline juce::ValueTree playerState (const juce::String& capture, const juce::String& irPath, int oversampling)
{
    juce::ValueTree state ("RealPlayer");
    // The initializer list holds `juce::var` values, so one loop can set string, double and int
    // properties.
    for (const auto& [key, value] : { std::pair<const char*, juce::var> { "profileFilename", capture },
                                      { "gain", 7.3 },
                                      { "bass", 2.1 },
                                      { "mid", 8.4 },
                                      { "treble", 6.6 },
                                      { "master", 3.7 },
                                      { "level", -4.5 },
                                      { "lastIRPath", irPath },
                                      { "oversampling", oversampling } })
        state.setProperty (key, value, nullptr);
    return state;
}

// Fills a buffer with a 220 Hz sine of 0.25 starting at sample `start`.
inline void sine (juce::AudioBuffer<float>& buffer, int start, double rate = 48000.0)
{
    // Every channel gets the same phase. With start = 128 at 48000 Hz, sample 0 continues the wave
    // exactly where a block that started at 0 ended.
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, 0.25f * (float) std::sin (2.0 * M_PI * 220.0 * (start + i) / rate));
}

inline float peak (const juce::AudioBuffer<float>& b)
{
    // This is the largest absolute sample over all channels, so it is 0 for a silent or empty
    // buffer.
    float p = 0.0f;
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        p = std::max (p, b.getMagnitude (ch, 0, b.getNumSamples()));
    return p;
}

inline bool finite (const juce::AudioBuffer<float>& b)
{
    // The check returns at the first NaN or infinity it finds.
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (! std::isfinite (b.getSample (ch, i)))
                return false;
    return true;
}
} // namespace capturetest
