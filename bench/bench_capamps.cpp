// The capture-based amps, each playing its embedded capture at the default oversampling.
#include "bench/Bench.h"
#include "bench/BenchSignals.h"
#include "players/PlayerGearFactory.h"
#include <memory>

namespace
{
// One case per capture amp name, registered during static initialisation; each builds the gear at
// oversampling choice 0 and plays 0.5 s before timing, and the returned function shares ownership
// of the player.
const bool capampsRegistered = []
{
    // The captured pointers are string literals, which live for the whole program.
    for (const char* model : { "Wembrin", "Cadrow", "Imbrel", "Prosk", "Faldric" })
        rigbench::Registrar ("gear", model,
                             [model] (double rate, int blockSize) -> rigbench::BlockFn
                             {
                                 auto bench = std::make_shared<rigbench::GearPlayer<rigbench::PluckSignal>>();
                                 bench->prepare (createPlayerGear (model), rate, blockSize, 0);
                                 rigbench::playFor (0.5, rate, blockSize, [&bench] { bench->block(); });
                                 return [bench] { bench->block(); };
                             });
    return true;
}();
} // namespace
