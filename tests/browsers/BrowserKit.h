#pragma once
// Shared pieces of the browser tests: audio files written on the fly and menu inspection.
#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace browsers
{
// Writes the buffer as a 32-bit float WAV (or AIFF) file at the rate.
inline void writeAudio (const juce::File& file, const juce::AudioBuffer<float>& buffer, double rate, bool aiff = false)
{
    file.deleteFile();
    file.getParentDirectory().createDirectory();
    std::unique_ptr<juce::AudioFormat> format;
    if (aiff)
        format = std::make_unique<juce::AiffAudioFormat>();
    else
        format = std::make_unique<juce::WavAudioFormat>();
    auto stream = file.createOutputStream();
    ASSERT_NE (stream, nullptr);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (stream.get(), rate, (unsigned int) buffer.getNumChannels(), aiff ? 24 : 32, {}, 0));
    ASSERT_NE (writer, nullptr);
    (void) stream.release();
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

// A response of the length whose channel c holds the value c + 1 at sample c * 7, and a
// decaying ramp after it, so every sample is known.
inline juce::AudioBuffer<float> response (int channels, int length)
{
    juce::AudioBuffer<float> b (channels, length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            b.setSample (c, i,
                         0.5f * (float) (c + 1) * std::exp (-(float) i / (float) length) * (i % 2 == 0 ? 1.0f : -0.5f));
    return b;
}

// The texts of a menu's items (separators as "-", submenus as "text>"), not recursing.
inline juce::StringArray menuTexts (const juce::PopupMenu& menu)
{
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        texts.add (item.isSeparator ? juce::String ("-") : item.text + (item.subMenu != nullptr ? ">" : ""));
    }
    return texts;
}

// The item of the menu (or of its submenus) with the text; null when there is none.
inline juce::PopupMenu::Item* findItem (juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().text == text)
            return &it.getItem();
    return nullptr;
}

inline const juce::PopupMenu* subMenu (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == text)
            return it.getItem().subMenu.get();
    return nullptr;
}
} // namespace browsers
