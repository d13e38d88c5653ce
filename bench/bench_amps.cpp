// Amp gear at every oversampling choice: one case per model id and choice, each playing a
// plucked test signal through the default channel with the choice already in effect.
#include "bench/BenchSignals.h"
#include "gear/amps/AmpGearFactory.h"

namespace
{
// Through the oversampling fades (the slowest: 0.2 s out, 0.2 s in).
const bool ampsRegistered = (rigbench::registerGearCases (getAmpGearModelIds(), createAmpGear, 0.6), true);
} // namespace
