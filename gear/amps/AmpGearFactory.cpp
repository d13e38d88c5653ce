/*
 * Builds amplifier gear from a model id. The registry row for the id names a class, a fixed table
 * pairs each class name with a maker function, and the first entry whose name matches exactly
 * constructs the gear with that row. An unknown id, a row of another kind, or a class name missing
 * from the table all give null.
 */
#include "gear/amps/AmpGearFactory.h"
#include "base/GearRegistry.h"
#include <cstring>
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
// The amp classes by name; the registry's rows say which class plays which model, and the
// gear gets its row.
struct AmpClass
{
    // Compared with strcmp, so it must equal the registry row's className exactly, including case.
    const char* className;
    std::unique_ptr<GearProcessor> (*make) (const GearModel&);
};

// One instantiation per class gives each table entry a plain function pointer of the same
// signature.
template <typename Gear>
std::unique_ptr<GearProcessor> makeGear (const GearModel& model)
{
    return std::make_unique<Gear> (model);
}

// The formatter would read the template argument list as comparisons ("makeGear < name>").
// clang-format off
#define RIG_AMP_CLASS(name) { #name, makeGear<name> }
// clang-format on
const AmpClass classes[] = {
    RIG_AMP_CLASS (TorbekPlusProcessor), RIG_AMP_CLASS (CarvashProcessor),  RIG_AMP_CLASS (GrallowProcessor),
    RIG_AMP_CLASS (ThrennicProcessor),   RIG_AMP_CLASS (SeltharnProcessor), RIG_AMP_CLASS (AmmerlinProcessor),
    RIG_AMP_CLASS (KettrixProcessor),    RIG_AMP_CLASS (QuenlowProcessor),  RIG_AMP_CLASS (FasmirProcessor),
    RIG_AMP_CLASS (OskerinProcessor),    RIG_AMP_CLASS (DravokProcessor),   RIG_AMP_CLASS (TarquessProcessor),
    RIG_AMP_CLASS (PindlewickProcessor), RIG_AMP_CLASS (SybrandProcessor),  RIG_AMP_CLASS (YolvekProcessor),
    RIG_AMP_CLASS (BrindorProcessor),    RIG_AMP_CLASS (VaylithProcessor),  RIG_AMP_CLASS (ZentorProcessor),
};
#undef RIG_AMP_CLASS
} // namespace

std::unique_ptr<GearProcessor> createAmpGear (const juce::String& modelId)
{
    const auto* row = GearRegistry::find (modelId);
    // Rows of other gear kinds are rejected even when their class name would match.
    if (row == nullptr || row->kind != GearKind::amp)
        return nullptr;
    // The first entry whose name matches wins.
    for (const auto& c : classes)
        if (std::strcmp (row->className, c.className) == 0)
            return c.make (*row);
    return nullptr;
}

juce::StringArray getAmpGearModelIds()
{
    // Delegates to the registry, so the ids come in registry order.
    return GearRegistry::idsOfKind (GearKind::amp);
}
