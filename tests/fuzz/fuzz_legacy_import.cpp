// Older state import. The first byte chooses what the rest is:
//   even: the text of an older state; it is parsed within the XML limits and converted,
//         and every slot text of the result must parse again within the same limits;
//   odd:  an impulse-response file; the WAV image stays within 200 ms of the channel limit.
#include "core/LegacyImport.h"
#include "base/SafeText.h"
#include <cstdint>

namespace
{
void convertText (const uint8_t* data, size_t size)
{
    const auto legacy = SafeText::treeFromXml (SafeText::textFromUtf8 (data, size));
    if (! legacy.isValid())
        return;

    const auto state = LegacyImport::convertState (legacy, "Fuzz");
    if (! state.hasType ("Vessimov2") || state.getNumChildren() < 5 || state["presetName"].toString().isEmpty())
        __builtin_trap();

    for (int i = 0; i < state.getNumProperties(); ++i)
    {
        const auto name = state.getPropertyName (i);
        const auto text = state[name].toString();
        if (name.toString() != "presetName" && text.isNotEmpty() && ! SafeText::treeFromXml (text).isValid())
            __builtin_trap();
    }
}

void convertImpulse (const uint8_t* data, size_t size)
{
    static const juce::File file = juce::File::createTempFile ("fuzz-impulse.wav");
    file.replaceWithData (data, size);

    juce::MemoryBlock wav;
    impulseResponseToWav (file, wav);

    // Header and chunk overhead aside, at most the kept samples in 32-bit floats.
    const auto maxSamples = (size_t) LegacyImport::maxImpulseSampleRate * LegacyImport::impulseMilliseconds / 1000;
    if (wav.getSize() > 1024 + maxSamples * LegacyImport::maxImpulseChannels * 4)
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    if ((data[0] & 1) == 0)
        convertText (data + 1, size - 1);
    else
        convertImpulse (data + 1, size - 1);
    return 0;
}
