#pragma once
// A sweep over an amp's controls: every knob at its minimum, middle and maximum (0, 5 and 10
// for the usual 0..10 knobs) together, every switch off and on together, every channel and
// every oversampling choice. The output must stay finite and below the case's peak limit.
#include "tests/amps/AmpTestKit.h"
#include <functional>
#include <vector>

namespace amptest
{
struct AmpSweepCase
{
    const char* modelId;
    // The parameter settings that select each channel, in channel order.
    std::vector<std::vector<std::pair<const char*, float>>> channels;
    // Largest absolute output sample allowed.
    float peakLimit;
    // Builds the gear; createAmpGear when empty.
    std::function<std::unique_ptr<GearProcessor> (const juce::String&)> maker {};
    // Sample rate of the run.
    double rate = 44100.0;
};

inline std::ostream& operator<< (std::ostream& os, const AmpSweepCase& c)
{
    return os << c.modelId;
}

struct SweepResult
{
    float peak = 0.0f;
    juce::String worst;   // configuration of the peak
    juce::String failure; // first non-finite output, empty when none
    int configurations = 0;
};

inline SweepResult runSweep (const AmpSweepCase& sweep)
{
    SweepResult result;
    auto gear = sweep.maker ? sweep.maker (sweep.modelId) : createAmpGear (sweep.modelId);
    if (gear == nullptr || gear->getParameterManager() == nullptr)
    {
        result.failure = "no gear";
        return result;
    }

    juce::StringArray channelIds;
    for (const auto& settings : sweep.channels)
        for (const auto& s : settings)
            channelIds.addIfNotAlreadyThere (s.first);

    // Knobs: float parameters; switches: integer parameters; both without power, channel
    // selectors and the automation slots.
    juce::Array<juce::RangedAudioParameter*> knobs, switches;
    for (auto* p : gear->getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
        {
            const auto id = ranged->getParameterID();
            if (id == "power" || id.startsWith ("Automation") || channelIds.contains (id))
                continue;
            (dynamic_cast<juce::AudioParameterInt*> (ranged) != nullptr ? switches : knobs).add (ranged);
        }

    const double rate = sweep.rate;
    constexpr int blockSize = 512;
    gear->prepare ({ rate, (juce::uint32) blockSize, 2 });
    juce::AudioBuffer<float> buffer (2, blockSize);
    TestSignal signal (rate);

    auto run = [&] (int blocks, int os, const juce::String& configuration)
    {
        for (int b = 0; b < blocks && result.failure.isEmpty(); ++b)
        {
            signal.fill (buffer);
            processBlock (*gear, buffer, os);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                {
                    const float v = buffer.getSample (ch, i);
                    if (! std::isfinite (v))
                    {
                        result.failure = "non-finite output at " + configuration;
                        return;
                    }
                    if (std::abs (v) > result.peak)
                    {
                        result.peak = std::abs (v);
                        result.worst = configuration;
                    }
                }
        }
    };

    const int longRun = (int) (0.5 * rate / blockSize) + 1; // through the slowest fades
    const int channelRun = (int) (0.25 * rate / blockSize) + 1;
    const int shortRun = (int) (0.1 * rate / blockSize) + 1;

    for (int os = 0; os < 3; ++os)
        for (size_t ch = 0; ch < sweep.channels.size(); ++ch)
        {
            for (const auto& [id, value] : sweep.channels[ch])
                set (*gear, id, value);

            bool first = true;
            for (float knob : { 0.0f, 0.5f, 1.0f })
                for (bool switchesOn : { false, true })
                {
                    for (auto* k : knobs)
                        k->setValueNotifyingHost (knob);
                    for (auto* s : switches)
                        s->setValueNotifyingHost (switchesOn ? 1.0f : 0.0f);

                    const auto configuration = "os " + juce::String (os) + ", channel " + juce::String ((int) ch)
                                               + ", knobs " + juce::String (knob * 10.0f) + ", switches "
                                               + (switchesOn ? "on" : "off");
                    const int blocks = first ? (ch == 0 ? longRun : channelRun) : shortRun;
                    first = false;
                    run (blocks, os, configuration);
                    ++result.configurations;
                    if (result.failure.isNotEmpty())
                        return result;
                }
        }
    return result;
}
} // namespace amptest
