// Amp gear at every oversampling choice: one case per model id and choice, each playing a
// plucked test signal through the default channel with the choice already in effect.
#include "bench/Bench.h"
#include "bench/BenchSignals.h"
#include "gear/amps/AmpGearFactory.h"
#include <memory>

namespace
{
const bool registered = []
{
    for (const auto& id : getAmpGearModelIds())
        for (int choice = 0; choice < 3; ++choice)
        {
            const auto modelId = id;
            rigbench::Registrar ("gear", (id + " os" + juce::String (choice)).toStdString(),
                                 [modelId, choice] (double rate, int blockSize) -> rigbench::BlockFn
                                 {
                                     auto bench = std::make_shared<rigbench::GearPlayer<rigbench::PluckSignal>>();
                                     bench->prepare (createAmpGear (modelId), rate, blockSize, choice);
                                     // Through the oversampling fades (the slowest: 0.2 s out, 0.2 s in).
                                     rigbench::playFor (0.6, rate, blockSize, [&bench] { bench->block(); });
                                     return [bench] { bench->block(); };
                                 });
        }
    return true;
}();
} // namespace
