// Effect gear at every oversampling choice: one case per model id and choice, each playing a
// plucked test signal with the gear's defaults and the choice already in effect.
#include "bench/BenchSignals.h"
#include "gear/effects/EffectGearFactory.h"

namespace
{
// Through the oversampling fade (0.05 s out, 0.05 s in) and the tone glides.
const bool effectsRegistered = (rigbench::registerGearCases (getEffectGearModelIds(), createEffectGear, 0.5), true);
} // namespace

namespace
{
// Moves a parameter of the gear between two plain values every `period` blocks.
void flip (GearProcessor& gear, const char* id, float a, float b, int period, int& counter)
{
    if (counter++ % period != 0)
        return;
    if (auto* manager = gear.getParameterManager())
        if (auto* p = manager->valueTreeState.getParameter (id))
            p->setValueNotifyingHost (p->convertTo0to1 ((counter / period) % 2 != 0 ? a : b));
}
} // namespace

// The plate reverb while its size ramps (the tank is rescaled every sample of a ramp).
RIG_BENCH ("gear", "KVVerb size ramping",
           (
               [] (double rate, int blockSize) -> rigbench::BlockFn
               {
                   auto bench = std::make_shared<rigbench::GearPlayer<rigbench::PluckSignal>>();
                   bench->prepare (createEffectGear ("KVVerb"), rate, blockSize, 0);
                   auto counter = std::make_shared<int> (0);
                   const int period = juce::jmax (1, (int) (0.3 * rate / blockSize));
                   return [bench, counter, period]
                   {
                       flip (*bench->gear, "size", 20.0f, 80.0f, period, *counter);
                       bench->block();
                   };
               }));

// The tempo-synced rack delay with three taps while the tempo changes every quarter second.
RIG_BENCH ("gear", "DelayTS tempo changing",
           (
               [] (double rate, int blockSize) -> rigbench::BlockFn
               {
                   auto bench = std::make_shared<rigbench::GearPlayer<rigbench::PluckSignal>>();
                   bench->prepare (createEffectGear ("DelayTS"), rate, blockSize, 0);
                   int unused = 0;
                   flip (*bench->gear, "level2", 60.0f, 60.0f, 1, unused);
                   flip (*bench->gear, "level3", 40.0f, 40.0f, 1, unused);
                   auto counter = std::make_shared<int> (0);
                   const int period = juce::jmax (1, (int) (0.25 * rate / blockSize));
                   return [bench, counter, period]
                   {
                       const int n = (*counter)++;
                       bench->gear->setBpm ((n / period) % 2 != 0 ? 96 : 128);
                       bench->block();
                   };
               }));
