// The channel amps under live control: a knob moves every block (as MIDI would, on the audio
// thread) and the channel changes every half second, so the cost includes the routing of
// prefixed ids, the knob mappings and the channel fades. Oversampling choice 1.
#include "bench/Bench.h"
#include "bench/BenchSignals.h"
#include "gear/amps/AmpGearFactory.h"
#include <memory>

namespace
{
// One entry per channel amp; each inner list is one channel state, a set of (parameter id, plain
// value) pairs applied together when that state's turn comes. States are applied in list order and
// wrap around. An entry with a single empty list, as for "QuenlowHaldrun", never changes a
// parameter, so that case only moves knobs.
struct ChannelSelection
{
    const char* modelId;
    // Plain values, in the units of each parameter's range; they are converted to 0..1 once, at
    // setup.
    std::vector<std::vector<std::pair<const char*, float>>> channels;
};

// For amps switched by separate on/off ids, as "Kettrix" is, each state turns the previous id off
// and the next one on, so exactly one of them is set after every change.
const ChannelSelection selections[] = {
    { "Grallow", { { { "channel", 0.0f } }, { { "channel", 1.0f } } } },
    { "Thrennic", { { { "channel", 0.0f } }, { { "channel", 1.0f } } } },
    { "Seltharn", { { { "channel", 0.0f } }, { { "channel", 1.0f } } } },
    { "Ammerlin", { { { "channel", 1.0f } }, { { "channel", 2.0f } }, { { "channel", 0.0f } } } },
    { "Kettrix",
      { { { "ld", 0.0f }, { "cr", 1.0f } }, { { "cr", 0.0f }, { "cl", 1.0f } }, { { "cl", 0.0f }, { "ld", 1.0f } } } },
    { "QuenlowHaldrun", { {} } },
    { "Pindlewick", { { { "chan", 1.0f } }, { { "boost", 1.0f } }, { { "chan", 0.0f }, { "boost", 0.0f } } } },
    { "Sybrand", { { { "channel", 1.0f } }, { { "channel", 2.0f } }, { { "channel", 0.0f } } } },
    { "Yolvek", { { { "a", 0.0f }, { "b", 1.0f } }, { { "b", 0.0f }, { "a", 1.0f } } } },
    { "Brindor", { { { "crunch", 0.0f }, { "clean", 1.0f } }, { { "clean", 0.0f }, { "crunch", 1.0f } } } },
    { "Vaylith", { { { "channel", 0.0f } }, { { "channel", 1.0f } } } },
    { "Zentor", { { { "channel", 0.0f } }, { { "channel", 1.0f } } } },
};

// Shared by the returned BlockFn, so the counter and the resolved parameters persist from one
// timed block to the next.
struct LiveAmp
{
    rigbench::GearPlayer<rigbench::PluckSignal> player;
    juce::Array<juce::RangedAudioParameter*> knobs;
    // The selection resolved to parameter pointers and normalised values, so block() does no id
    // lookup or range conversion.
    std::vector<std::vector<std::pair<juce::RangedAudioParameter*, float>>> channels;
    int blockCount = 0;
    // Blocks between channel changes. It is kept at 1 or more, so the modulo and division in
    // block() never divide by zero.
    int channelPeriod = 1;

    void block()
    {
        // Knobs are moved one per block, in turn.
        auto* knob = knobs[blockCount % knobs.size()];
        // Normalised value ((n * 7) % 11) / 10: blocks 0, 1, 2, 3 give 0, 0.7, 0.3 and 1.0, so the
        // eleven values 0.0 to 1.0 in steps of 0.1 come in a scattered order and repeat every 11
        // blocks.
        knob->setValueNotifyingHost ((float) ((blockCount * 7) % 11) / 10.0f);
        // At blocks 0, P, 2P and so on, state (n / P) mod the state count is applied; block 0
        // applies the first state.
        if (blockCount % channelPeriod == 0)
            for (const auto& [parameter, value] : channels[(size_t) (blockCount / channelPeriod) % channels.size()])
                parameter->setValueNotifyingHost (value);
        ++blockCount;
        // The parameters are set before the audio block, so each block plays with this block's
        // knob and channel values.
        player.block();
    }
};

const bool ampsSwitchingRegistered = []
{
    for (const auto& selection : selections)
    {
        // Points into the static array, which lives for the whole program, so the factory can hold
        // the pointer.
        const auto* s = &selection;
        rigbench::Registrar ("gear", std::string (selection.modelId) + " live",
                             [s] (double rate, int blockSize) -> rigbench::BlockFn
                             {
                                 auto live = std::make_shared<LiveAmp>();
                                 live->player.prepare (createAmpGear (s->modelId), rate, blockSize, 1);
                                 // At 48 kHz with 512-sample blocks: 0.5 * 48000 / 512 = 46.875,
                                 // truncated to 46 blocks, about 0.49 s.
                                 live->channelPeriod = juce::jmax (1, (int) (0.5 * rate / blockSize));

                                 // The gear must have a parameter manager here, since the result
                                 // is dereferenced without a check.
                                 auto& state = live->player.gear->getParameterManager()->valueTreeState;
                                 // Only float parameters become knobs; choice and bool parameters,
                                 // and float ids starting with "Automation", are left alone.
                                 for (auto* p : live->player.gear->getParameters())
                                     if (auto* ranged = dynamic_cast<juce::AudioParameterFloat*> (p))
                                         if (! ranged->getParameterID().startsWith ("Automation"))
                                             live->knobs.add (ranged);
                                 for (const auto& settings : s->channels)
                                 {
                                     live->channels.emplace_back();
                                     for (const auto& [id, value] : settings)
                                     {
                                         // Each listed id must name a parameter of this gear,
                                         // since the pointer is used at once.
                                         auto* parameter = state.getParameter (id);
                                         live->channels.back().emplace_back (parameter,
                                                                             parameter->convertTo0to1 (value));
                                     }
                                 }

                                 // Warm-up runs through block() itself, so the counter and any
                                 // channel changes have already begun when timing starts.
                                 rigbench::playFor (0.3, rate, blockSize, [&live] { live->block(); });
                                 return [live] { live->block(); };
                             });
    }
    return true;
}();
} // namespace
