// Effect gear at every oversampling choice: one case per model id and choice, each playing a
// plucked test signal with the gear's defaults and the choice already in effect.
#include "bench/BenchSignals.h"
#include "gear/effects/EffectGearFactory.h"

namespace
{
// Through the oversampling fade (0.05 s out, 0.05 s in) and the tone glides.
const bool registered = (rigbench::registerGearCases (getEffectGearModelIds(), createEffectGear, 0.5), true);
} // namespace
