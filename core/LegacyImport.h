#pragma once
#include <juce_data_structures/juce_data_structures.h>

// Conversion of the older processor state: an XML element tagged "Doravo2" (four pedals,
// five rack effects, an amp and two cabinet entries) into the processor state tree that
// PresetManager::loadStateTree applies.
namespace LegacyImport
{
constexpr const char* legacyStateTag = "Doravo2";

// An impulse response named by an older state is read as at most this long, and only from a
// file of at most maxImpulseChannels channels at a sample rate within the bounds below.
constexpr int impulseMilliseconds = 200;
constexpr int maxImpulseChannels = 8;
constexpr int minImpulseSampleRate = 1000;
constexpr int maxImpulseSampleRate = 768000;

// Message thread. The state tree of type "Vessimov2" for a legacy tree (the "Doravo2" element
// through juce::ValueTree::fromXml): slot texts "amp", "pedal0" to "pedal4", "fx0" to "fx4",
// "cab0", "cab1", "presetName", and the PARAM children of the processor parameters that the
// legacy state holds plus the five section and routing switches. presetName names the preset
// when the legacy state has no name of its own (empty for a host state). Gear texts inside the
// legacy state are parsed within SafeText's limits; a text outside them counts as not XML.
// An impulse-response cabinet is read from its file here (impulseResponseToWav). Invalid when
// legacy is invalid.
juce::ValueTree convertState (const juce::ValueTree& legacy, const juce::String& presetName);
} // namespace LegacyImport

// Fills destination with a WAV image (32-bit float samples, no metadata) of the impulse
// response in a WAV or AIFF file, cut or padded with silence to exactly
// LegacyImport::impulseMilliseconds at the file's rate (truncated to whole hertz). Only a
// regular file is opened (no device, pipe or folder), and only its format chunk and first
// samples are read; other chunks are skipped unread. A file that cannot be read as such, or
// lies outside the channel, rate or 8/16/24/32-bit sample size bounds, gives an image of one
// channel, no samples and rate 0. Returns true when the file was read.
bool impulseResponseToWav (const juce::File& audioFile, juce::MemoryBlock& destination);
