/*
 * Turns each block's controller and program-change messages into MIDI numbers on the audio thread.
 * Bank select controllers 0 and 32 only update the remembered bank. Every other controller number,
 * and each program change folded with the bank through programNumber, goes first to the manager's
 * learn, then out as a scene request, and finally to each parameter mapped to that number.
 */
#include "core/MidiProcessor.h"

int MidiProcessor::programNumber (int msb, int lsb, int program) noexcept
{
    auto join = [] (int left, int right)
    {
        int scale = 10;
        // scale becomes the smallest power of ten above right: join (2, 12) uses 100 and gives
        // 212, then join (212, 7) gives 2127; a right of 0 still uses 10, so join (1, 0) is 10.
        while (scale <= right)
            scale *= 10;
        return left * scale + right;
    };
    return join (join (msb & 0x7f, lsb & 0x7f), program & 0x7f);
}

void MidiProcessor::processMidi (juce::MidiBuffer& midi, MidiManager& midiManager,
                                 KorvaneBase::ParameterManager& parameters, PresetManager& presetManager,
                                 float sampleRate, int numSamples)
{
    juce::ignoreUnused (presetManager, sampleRate, numSamples);

    for (const auto metadata : midi)
    {
        // Read from the raw bytes: building a juce::MidiMessage could allocate.
        const auto* bytes = metadata.data;
        if (metadata.numBytes < 2)
            continue;

        const int status = bytes[0] & 0xf0;
        const bool isProgramChange = status == 0xc0;
        int number = 0;
        int controllerValue = 0;

        if (status == 0xb0 && metadata.numBytes >= 3)
        {
            const int controller = bytes[1] & 0x7f;
            controllerValue = bytes[2] & 0x7f;
            if (controller == 0)
            {
                bankMsb = controllerValue;
                continue;
            }
            if (controller == 32)
            {
                bankLsb = controllerValue;
                continue;
            }
            number = controller;
        }
        else if (isProgramChange)
        {
            number = programNumber (bankMsb, bankLsb, bytes[1]);
        }
        else
        {
            continue;
        }

        midiManager.learn (number);
        // Read after learn: a scene learn that just took this number has cleared the target, so
        // the same number also requests that scene. While a scene learn stays armed (number used
        // by a parameter, or queue full), no load is requested.
        if (midiManager.learnTarget.load() != -2)
            midiManager.requestScene (number);

        for (int i = 0; i < midiManager.midiNumbers.size(); ++i)
        {
            if (midiManager.midiNumbers.get (i, -1) != number)
                continue;
            auto* parameter = parameters.valueTreeState.getParameter (midiManager.parameterIds[i]);
            if (parameter == nullptr)
                continue;
            // A program change toggles the parameter: exactly 0 goes to 1, anything else to 0. A
            // controller value of 0..127 is scaled to 0..1, e.g. 64 gives about 0.504.
            const float value =
                isProgramChange ? (parameter->getValue() == 0.0f ? 1.0f : 0.0f) : (float) controllerValue / 127.0f;
            parameters.setValueFromAnyThread (*parameter, value);
        }
    }
}
