#pragma once
#include "core/MidiManager.h"
#include <juce_audio_basics/juce_audio_basics.h>

class PresetManager;

// Applies a block's MIDI: controllers and program changes become MIDI numbers that the MIDI
// manager learns, that load scenes and that drive the mapped processor parameters.
class MidiProcessor
{
public:
    // Audio thread: no allocation, no lock of its own. Scene loads are handed to the message
    // thread through the MIDI manager; sampleRate and numSamples are not used.
    void processMidi (juce::MidiBuffer& midi, MidiManager& midiManager, KorvaneBase::ParameterManager& parameters,
                      PresetManager& presetManager, float sampleRate, int numSamples);

    // The number of a program change: the decimal texts of the two bank numbers and the
    // program joined and read back as one number (1, 0, 5 give 105; 2, 12, 7 give 2127).
    static int programNumber (int msb, int lsb, int program) noexcept;

    // Last values of controller 0 (bank select) and controller 32 (bank select, fine).
    int bankMsb = 1;
    int bankLsb = 0;
};
