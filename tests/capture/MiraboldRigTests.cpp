// "Mirabold" in the processor's amp slot: its "isHead" reports switch the cab section from the
// message thread, also the one made when a swap takes it out of the slot.
#include "core/PluginProcessor.h"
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
