/*
 * Builds the cabinet tests' inputs in memory. These are a fixed decaying response, WAV bytes from
 * JUCE's writer, a two-colour picture, PNG bytes from CabFiles, and whole CabData records made of
 * these. A file writer and an emptiness check round it out.
 */
#pragma once
// Audio files, pictures and cabinets built in memory for the cabinet tests.
#include "cabinet/CabFiles.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

namespace cabtest
{
// A decaying response: sample i of channel c, exactly representable at 16 bits.
inline juce::AudioBuffer<float> response (int channels, int length)
{
    // Sample 0 of every channel is 0.75. After that, ((i·37 + c·11) mod 64 − 32)/64 is scaled by
    // exp(−i/200). For example, i = 1 and c = 0 gives 5/64 × exp(−0.005).
    juce::AudioBuffer<float> b (channels, length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            b.setSample (c, i,
                         (float) (((i * 37 + c * 11) % 64) - 32) / 64.0f * (float) std::exp (-i / 200.0)
                                 * (i == 0 ? 0.0f : 1.0f)
                             + (i == 0 ? 0.75f : 0.0f));
    return b;
}

inline juce::MemoryBlock audioFile (juce::AudioFormat&& format, const juce::AudioBuffer<float>& buffer, double rate,
                                    int bits = 16)
{
    juce::MemoryBlock data;
    // The writer takes ownership of the stream only when it is created. The stream is released
    // after the null check, so on failure it is still deleted here.
    auto stream = std::make_unique<juce::MemoryOutputStream> (data, false);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), rate, (unsigned int) buffer.getNumChannels(), bits, {}, 0));
    if (writer == nullptr)
        return {};
    stream.release();
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    // Destroying the writer finishes the file and frees the stream before the bytes are returned.
    writer.reset();
    return data;
}

inline juce::MemoryBlock wav (const juce::AudioBuffer<float>& b, double rate, int bits = 16)
{
    return audioFile (juce::WavAudioFormat(), b, rate, bits);
}

inline juce::Image picture (int w = 40, int h = 30)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear ({ 0, 0, w / 2, h }, juce::Colours::darkred);
    image.clear ({ w / 2, 0, w - w / 2, h }, juce::Colours::black);
    return image;
}

inline juce::MemoryBlock png (const juce::Image& image)
{
    return CabFiles::pictureToPng (image);
}

// A sound cabinet record.
inline CabData cabinet (int speakers, int length = 500, double rate = 48000.0)
{
    CabData cab;
    cab.picture = picture();
    cab.speakerCount = speakers;
    cab.impulseResponse = response (1, length);
    cab.irRate = (float) rate;
    return cab;
}

inline juce::File writeFile (const juce::File& file, const juce::MemoryBlock& data)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithData (data.getData(), data.getSize());
    return file;
}

// The problem text is not part of the check, so an empty record may still carry a message.
inline bool isEmptyRecord (const CabData& cab)
{
    return ! cab.picture.isValid() && cab.speakerCount == 0 && cab.impulseResponse.getNumSamples() == 0
           && cab.irRate == 0.0f;
}
} // namespace cabtest
