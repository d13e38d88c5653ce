// "Mirabold" in the processor's amp slot: its "isHead" reports switch the cab section from the
// message thread, also the one made when a swap takes it out of the slot.
#include "core/PluginProcessor.h"
#include "core/PresetManager.h"
#include "players/Mirabold.h"
#include "tests/capture/CaptureTestKit.h"
#include "tests/testkit/PendingWork.h"
#include "tests/testkit/TestKit.h"

#include <gtest/gtest.h>

TEST (MiraboldInTheRig, HeadReportsSwitchTheCabSection)
{
    auto processor = std::make_unique<Vessimov2AudioProcessor>();
    processor->setPlayConfigDetails (2, 2, 48000.0, 256);
    processor->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    auto runFor = [&] (int blocks)
    {
        for (int b = 0; b < blocks; ++b)
        {
            capturetest::sine (buffer, b * 256);
            processor->processBlock (buffer, midi);
            ASSERT_TRUE (capturetest::finite (buffer));
        }
    };

    // The swap, the capture's load and its report are the rig's pending work.
    processor->ampSlot.setGear ("Mirabold", nullptr, false);
    ASSERT_TRUE (testkit::settle (*processor));
    runFor (60);
    auto* gear = dynamic_cast<SnapshotProcessor*> (processor->ampSlot.getPlayingGear());
    ASSERT_NE (gear, nullptr);
    // The default capture holds a cabinet.
    EXPECT_FALSE (processor->cabOn.load());

    processor->ampSlot.setGear ("Carvash", nullptr, false);
    ASSERT_TRUE (testkit::settle (*processor));
    runFor (20);
    // The gear taken out reports from its timer or its deletion, on the message thread.
    EXPECT_TRUE (testkit::pumpUntil ([&] { return processor->cabOn.load(); }));
    processor->releaseResources();
}

namespace
{
SnapshotProcessor* playerIn (Vessimov2::Vessimo& slot)
{
    return dynamic_cast<SnapshotProcessor*> (slot.getNewestGear());
}

void prepare (Vessimov2AudioProcessor& processor)
{
    processor.setPlayConfigDetails (2, 2, 48000.0, 256);
    processor.prepareToPlay (48000.0, 256);
}

// The gear's stored state as the slot saves it.
juce::String storedPlayerState (Vessimov2::Vessimo& slot)
{
    return PresetFiles::treeFromXml (slot.getState())["data"].toString();
}
} // namespace

// A player on its default capture (no file chosen) keeps every setting the user turned through a
// whole preset and a gear preset, in the amp slot and a pedal slot, and saves them back as stored.
TEST (MiraboldInTheRig, TheDefaultCapturesSettingsComeBackFromEveryPreset)
{
    using K = AmpPlayerGUI::KnobState;
    const std::pair<int, double> turned[] = { { K::gainKnob, 7.3 },   { K::bassKnob, 6.5 },   { K::midKnob, 4.5 },
                                              { K::trebleKnob, 8.5 }, { K::masterKnob, 3.5 }, { K::levelKnob, 3.0 } };
    for (const juce::String slotName : { "amp", "pedal0" })
    {
        for (const bool gearPreset : { false, true })
        {
            // A gear preset of a capture player goes only into the amp slot; a stored rig may hold
            // one in a pedal slot.
            if (gearPreset && slotName != "amp")
                continue;
            SCOPED_TRACE (slotName + (gearPreset ? ", gear preset" : ", whole preset"));
            Vessimov2AudioProcessor saved;
            prepare (saved);
            auto& slot = *saved.getSlot (slotName);
            slot.setGear ("Mirabold", nullptr, false);
            ASSERT_TRUE (testkit::settle (saved));
            auto* player = playerIn (slot);
            ASSERT_NE (player, nullptr);
            ASSERT_TRUE (player->core->currentFile.isEmpty());
            for (const auto& [knob, value] : turned)
                player->core->knobs.setValue (knob, value, true);
            player->core->lastIRPath = "Disabled";
            player->core->irDisabled = true;
            const auto stored = storedPlayerState (slot);
            ASSERT_TRUE (stored.contains ("profileFilename=\"\"")) << stored;

            Vessimov2AudioProcessor loaded;
            prepare (loaded);
            auto& into = *loaded.getSlot (slotName);
            if (gearPreset)
            {
                const auto file = testkit::freshFolder ("default-capture").getChildFile ("Default.kvpreset");
                ASSERT_TRUE (PresetManager::saveModulePreset (slot, file));
                into.setGear ("Mirabold", nullptr, false);
                ASSERT_TRUE (PresetManager::loadModulePreset (into, file, slotName));
            }
            else
            {
                juce::MemoryBlock state;
                saved.presetManager.writeState (state, "Default Capture");
                ASSERT_TRUE (loaded.presetManager.readState (state.getData(), (int) state.getSize(), {}, {}));
            }
            ASSERT_TRUE (testkit::settle (loaded));
            auto* back = playerIn (into);
            ASSERT_NE (back, nullptr);
            EXPECT_TRUE (back->core->currentFile.isEmpty());
            EXPECT_TRUE (back->core->missingCapture.isEmpty());
            for (const auto& [knob, value] : turned)
                EXPECT_FLOAT_EQ ((float) back->core->knobs.getValue (knob), (float) value) << "knob " << knob;
            EXPECT_FLOAT_EQ (back->core->holder.getLevelDb(), 3.0f);
            EXPECT_TRUE (back->core->irDisabled);
            EXPECT_EQ (storedPlayerState (into), stored);
        }
    }
}
