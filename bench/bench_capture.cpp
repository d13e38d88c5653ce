// The capture player gear "Mirabold" playing its default capture at every oversampling choice,
// and the capture engine alone across a capture change.
#include "bench/Bench.h"
#include "bench/BenchSignals.h"
#include "players/PlayerGearFactory.h"
#include "players/capture/CapturePlayer.h"
#include <memory>

namespace
{
const bool captureRegistered = []
{
    for (int choice = 0; choice < 3; ++choice)
        rigbench::Registrar ("gear", ("Mirabold os" + juce::String (choice)).toStdString(),
                             [choice] (double rate, int blockSize) -> rigbench::BlockFn
                             {
                                 auto bench = std::make_shared<rigbench::GearPlayer<rigbench::PluckSignal>>();
                                 bench->prepare (createPlayerGear ("Mirabold"), rate, blockSize, choice);
                                 // Through the default capture's fade-in and the oversampling fades.
                                 rigbench::playFor (1.0, rate, blockSize, [&bench] { bench->block(); });
                                 return [bench] { bench->block(); };
                             });
    return true;
}();
} // namespace
