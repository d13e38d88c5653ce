// Every model of the gear registry at its default settings keeps a guitar near its own level:
// amps, capture amps, players and collection amps in the amp slot of the default rig (default
// cabinets), pedals and rack effects in their slot with the amp and the cab section switched off,
// the loaders in the first cab slot behind an empty amp slot. One table of bounds; the exceptions
// carry their reasons.
#include <gtest/gtest.h>
#include "core/PluginProcessor.h"
#include "base/GearRegistry.h"
#include "tests/testkit/GuitarSignal.h"
#include "tests/testkit/PendingWork.h"
#include "tests/testkit/RigLevel.h"
#include <cmath>
#include <iomanip>
#include <map>

// Named: the program's sources compile as one unit.
namespace leveltable
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

// Bounds of a model's level on both DIs; the default row holds every model not listed.
struct Bounds
{
    const char* modelId;
    double lowestDb, highestDb;
    float highestPeak;
    const char* reason;
};

constexpr Bounds usual { "", -6.0, 6.0, 1.0f, "" };

// Models whose level no stand-in content sets: the gains of their design put them outside the
// usual bounds at their defaults. Bounds hold both DIs with a margin.
const Bounds exceptions[] = {
    { "Ossiter", -10.5, -6.5, 1.0f, "fixed gains of the drive pedal design, level knob at 5" },
    { "OssiterX", -19.5, -15.0, 1.0f, "fixed gains of the drive pedal design, level knob at 5" },
    { "Yallower", -12.5, -8.0, 1.0f, "fixed gains of the drive pedal design, level knob at 5" },
    { "ScorrinDrive", -8.5, -4.5, 1.0f, "fixed gains of the drive pedal design, level knob at 5" },
    { "Gimbral1", -15.0, -10.5, 1.0f, "fixed gains of the drive pedal design, level knob at 5" },
    { "Plevin", 2.5, 7.5, 1.5f, "fixed gains of its design (a compressor)" },
    { "Dorrit", -10.0, -5.5, 1.0f, "fixed gains of its design" },
    { "Berrimac", 1.5, 6.5, 1.25f, "fixed gains of its design" },
    { "Dunmarrow", 8.5, 13.0, 1.6f, "fixed gains of its design (an octave fuzz)" },
    { "TollickDistortion", -8.5, -2.5, 1.0f, "fixed gains of its design" },
    { "BRUMHALDistortion", -12.5, -7.5, 1.0f,
      "shares its character table with the Overdrive and the Boost, whose fixed gains differ by 17 dB" },
    { "BRUMHALBoost", 5.0, 9.0, 1.7f, "a booster with a fixed extra input gain; shares its table with the Distortion" },
    { "Tarquess", 1.5, 7.0, 1.2f,
      "drive channel normalised: its free taps are quiet, the stated first taps set the rest" },
    { "Pindlewick", 10.5, 16.5, 3.6f,
      "stated first taps of its responses and fixed gains (quieter free taps raise its peaks)" },
    { "Marrowby", 2.5, 8.5, 1.7f, "no character table: fixed gains alone" },
    { "Mantovel", 1.5, 7.5, 1.45f, "no character table: fixed gains alone" },
    { "Mellorin", 6.0, 12.5, 3.2f, "no character table: fixed gains alone (output gain 0.6)" },
    { "Ostrand", 4.5, 10.5, 2.2f, "no tube stages: fixed gains and the stated first taps of its one response" },
    { "Strevin", 3.5, 9.0, 1.8f, "no tube stages: fixed gains and the stated first taps of its responses" },
    { "Brosmere", 0.5, 6.5, 1.35f, "no tube stages: fixed gains and the stated first taps of its responses" },
    { "Ambrith", -0.5, 6.0, 1.25f, "shares its whole table with Tembric, which a quieter one would put below -6 dB" },
    { "Selvor", 7.0, 13.5, 3.0f, "shares its whole table with Drummock, whose output gain is a fifth of its own" },
    { "Pellrow", 10.5, 17.0, 4.3f, "output gain 0.141 and a stated second response; its free taps are at 2 %" },
};

const Bounds& boundsOf (const juce::String& modelId)
{
    for (const auto& b : exceptions)
        if (modelId == b.modelId)
            return b;
    return usual;
}

void setRigParameter (Vessimov2AudioProcessor& p, const char* id, float value)
{
    auto* parameter = p.parameters.valueTreeState.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// The slot a model plays in and the rig around it.
juce::String slotFor (const GearModel& model)
{
    if (model.kind == GearKind::loader)
        return "cab0";
    if (model.fits (SlotRows::amp))
        return "amp";
    return model.fits (SlotRows::pedal) ? "pedal0" : "fx0";
}

void checkEveryModel()
{
    // The test kit's DI peaking at 0.7, and a brighter one whose attacks stand out: peaking at 0.6.
    const auto plucked = testkit::pluckedStrings (rate, 2, 0.7f, { 0.25, 0.33f });
    const auto bright = testkit::pluckedStrings (rate, 2, 0.6f, testkit::brightStrings);
    const std::pair<const char*, const juce::AudioBuffer<float>*> signals[] = { { "plucked", &plucked },
                                                                                { "bright", &bright } };

    Vessimov2AudioProcessor p;
    p.setPlayConfigDetails (2, 2, rate, blockSize);
    p.prepareToPlay (rate, blockSize);
    ASSERT_TRUE (testkit::settle (p));
    juce::MemoryBlock fresh;
    p.presetManager.writeState (fresh, {});

    std::cout << std::fixed << std::setprecision (1);
    for (const auto* model = GearRegistry::begin(); model != GearRegistry::end(); ++model)
    {
        const juce::String id (model->modelId);
        SCOPED_TRACE (id.toStdString());
        ASSERT_TRUE (p.presetManager.readState (fresh.getData(), (int) fresh.getSize(), {}, {}));
        const auto slot = slotFor (*model);
        if (slot == "cab0")
            p.ampSlot.setGear ("none", nullptr, false);
        p.getSlot (slot)->setGear (model->menuGearId(), nullptr, false);
        // Pedals and rack effects against their input: the amp and the cab section switched off,
        // as double clicks on their icons do.
        const bool effect = slot.startsWith ("pedal") || slot.startsWith ("fx");
        setRigParameter (p, "amp", effect ? 0.0f : 1.0f);
        setRigParameter (p, "cab", effect ? 0.0f : 1.0f);
        ASSERT_TRUE (testkit::settle (p));
        ASSERT_NE (p.getSlot (slot)->getPlayingGear(), nullptr);

        const auto& bounds = boundsOf (id);
        for (const auto& [name, di] : signals)
        {
            const auto level = testkit::playLevel (p, *di);
            std::cout << "[ level    ] " << id << " (" << slot << ") " << name << ": " << level.db << " dB, peak "
                      << std::setprecision (2) << level.peak << std::setprecision (1) << std::endl;
            EXPECT_GE (level.db, bounds.lowestDb) << name << (*bounds.reason != 0 ? ": " : "") << bounds.reason;
            EXPECT_LE (level.db, bounds.highestDb) << name << (*bounds.reason != 0 ? ": " : "") << bounds.reason;
            EXPECT_LT (level.peak, bounds.highestPeak) << name << (*bounds.reason != 0 ? ": " : "") << bounds.reason;
        }
    }
}
} // namespace leveltable

TEST (LevelTable, EveryModelAtItsDefaultsKeepsAGuitarNearItsOwnLevel)
{
    leveltable::checkEveryModel();
}
