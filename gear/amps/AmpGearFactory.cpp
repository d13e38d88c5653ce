#include "gear/amps/AmpGearFactory.h"
#include "gear/amps/Ammerlin.h"
#include "gear/amps/Brindor.h"
#include "gear/amps/Carvash.h"
#include "gear/amps/Dravok.h"
#include "gear/amps/Grallow.h"
#include "gear/amps/Kettrix.h"
#include "gear/amps/Oskerin.h"
#include "gear/amps/Pindlewick.h"
#include "gear/amps/Quenlow.h"
#include "gear/amps/Rudoda.h"
#include "gear/amps/Sybrand.h"
#include "gear/amps/Tarquess.h"
#include "gear/amps/Torbek.h"
#include "gear/amps/Vaylith.h"
#include "gear/amps/Yolvek.h"
#include "gear/amps/Zentor.h"

namespace
{
struct AmpEntry
{
    const AmpGearFrame::Model& model;
    std::unique_ptr<GearProcessor> (*make)();
};

template <typename Gear>
std::unique_ptr<GearProcessor> makeGear()
{
    return std::make_unique<Gear>();
}

const AmpEntry amps[] = {
    { _TorbekProcessor::model, makeGear<_TorbekProcessor> },
    { CarvashProcessor::model, makeGear<CarvashProcessor> },
    { GrallowProcessor::model, makeGear<GrallowProcessor> },
    { ThrennicProcessor::model, makeGear<ThrennicProcessor> },
    { SeltharnProcessor::model, makeGear<SeltharnProcessor> },
    { AmmerlinProcessor::model, makeGear<AmmerlinProcessor> },
    { KettrixProcessor::model, makeGear<KettrixProcessor> },
    { QuenlowProcessor::model, makeGear<QuenlowProcessor> },
    { FasmirProcessor::model, makeGear<FasmirProcessor> },
    { OskerinProcessor::model, makeGear<OskerinProcessor> },
    { DravokProcessor::model, makeGear<DravokProcessor> },
    { TarquessProcessor::model, makeGear<TarquessProcessor> },
    { PindlewickProcessor::model, makeGear<PindlewickProcessor> },
    { SybrandProcessor::model, makeGear<SybrandProcessor> },
    { YolvekProcessor::model, makeGear<YolvekProcessor> },
    { BrindorProcessor::model, makeGear<BrindorProcessor> },
    { VaylithProcessor::model, makeGear<VaylithProcessor> },
    { ZentorProcessor::model, makeGear<ZentorProcessor> },
};
} // namespace

std::unique_ptr<GearProcessor> createAmpGear (const juce::String& modelId)
{
    for (const auto& entry : amps)
        if (modelId == entry.model.modelId)
            return entry.make();
    return nullptr;
}

juce::StringArray getAmpGearModelIds()
{
    juce::StringArray ids;
    for (const auto& entry : amps)
        ids.add (entry.model.modelId);
    return ids;
}
