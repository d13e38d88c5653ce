// Collection gear: every one of the sixty-one models at the default oversampling choice, and
// the standard model at the higher choices.
#include "bench/Bench.h"
#include "bench/BenchSignals.h"
#include "gear/collection/PalomberProcessor.h"
#include <memory>

namespace
{
// Names the case "collection <displayName> os<choice>"; the name is copied into the factory, so
// callers may pass temporaries. Each case plays 0.3 s before timing.
void registerCase (const juce::String& displayName, int choice)
{
    rigbench::Registrar ("gear", ("collection " + displayName + " os" + juce::String (choice)).toStdString(),
                         [displayName, choice] (double rate, int blockSize) -> rigbench::BlockFn
                         {
                             auto bench = std::make_shared<rigbench::GearPlayer<rigbench::PluckSignal>>();
                             bench->prepare (createCollectionGear (displayName), rate, blockSize, choice);
                             rigbench::playFor (0.3, rate, blockSize, [&bench] { bench->block(); });
                             return [bench] { bench->block(); };
                         });
}

// Every entry of Collection::models runs at choice 0, and "Pellsworth" is added at choices 1 and
// 2; registration happens once, during static initialisation.
const bool collectionRegistered = []
{
    for (int i = 0; i < Collection::modelCount; ++i)
        registerCase (Collection::models[i].displayName, 0);
    for (int choice = 1; choice < 3; ++choice)
        registerCase ("Pellsworth", choice);
    return true;
}();
} // namespace
