// The Rudoda, Oskerin, Dravok and Tarquess on every engine or channel that their default does
// not play (the default channel of every amp is measured with the other amp cases), at every
// oversampling choice.
#include "bench/Bench.h"
#include "bench/BenchSignals.h"
#include "gear/amps/AmpGearFactory.h"
#include <memory>
#include <vector>

namespace
{
struct Voicing
{
    const char* modelId;
    const char* name;
    std::vector<std::pair<const char*, float>> settings;
};

const Voicing voicings[] {
    { "Rudoda", "orange", { { "orangeRedChannel", 0 } } },
    { "Rudoda", "green", { { "orangeRedChannel", 0 }, { "greenChannel", 1 } } },
    { "Oskerin", "lead", { { "lead", 1 }, { "shift", 1 }, { "_boost", 1 }, { "bright", 1 } } },
    { "Dravok", "FT", { { "FT", 1 } } },
    { "Dravok", "CL", { { "CL", 1 } } },
    { "Tarquess", "clean", { { "channel", 0 } } },
};

void setPlain (GearProcessor& gear, const char* id, float value)
{
    if (auto* manager = gear.getParameterManager())
        if (auto* p = manager->valueTreeState.getParameter (id))
            p->setValueNotifyingHost (p->convertTo0to1 (value));
}

const bool ampsEnginesRegistered = []
{
    for (const auto& voicing : voicings)
        for (int choice = 0; choice < 3; ++choice)
        {
            const auto name = juce::String (voicing.modelId) + " " + voicing.name + " os" + juce::String (choice);
            rigbench::Registrar ("gear", name.toStdString(),
                                 [&voicing, choice] (double rate, int blockSize) -> rigbench::BlockFn
                                 {
                                     auto gear = createAmpGear (voicing.modelId);
                                     for (const auto& [id, value] : voicing.settings)
                                         setPlain (*gear, id, value);
                                     // A two-note chord with a slow swell.
                                     auto bench = std::make_shared<rigbench::GearPlayer<rigbench::SwellSignal>>();
                                     bench->prepare (std::move (gear), rate, blockSize, choice);
                                     // Through the channel and oversampling fades.
                                     rigbench::playFor (0.6, rate, blockSize, [&bench] { bench->block(); });
                                     return [bench] { bench->block(); };
                                 });
        }
    return true;
}();
} // namespace
