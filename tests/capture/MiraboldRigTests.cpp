// "Mirabold" in the processor's amp slot: its "isHead" reports switch the cab section from the
// message thread, also the one made when a swap takes it out of the slot.
#include "core/PluginProcessor.h"
#include "players/Mirabold.h"
#include "tests/capture/CaptureTestKit.h"
#include "tests/testkit/TestKit.h"

#include <gtest/gtest.h>

TEST (MiraboldInTheRig, HeadReportsSwitchTheCabSection)
{
    auto processor = std::make_unique<Vessimov2AudioProcessor>();
    processor->setPlayConfigDetails (2, 2, 48000.0, 256);
    processor->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    auto runFor = [&] (int blocks) {
        for (int b = 0; b < blocks; ++b)
        {
            capturetest::sine (buffer, b * 256);
            processor->processBlock (buffer, midi);
            ASSERT_TRUE (capturetest::finite (buffer));
            testkit::pumpMessages (2);
        }
    };

    processor->ampSlot.setGear ("Mirabold", nullptr, false);
    runFor (60);
    auto* gear = dynamic_cast<SnapshotProcessor*> (processor->ampSlot.getPlayingGear());
    ASSERT_NE (gear, nullptr);
    // The default capture holds a cabinet.
    EXPECT_FALSE (processor->cabOn.load());

    processor->ampSlot.setGear ("Carvash", nullptr, false);
    runFor (20);
    EXPECT_TRUE (processor->cabOn.load());
    processor->releaseResources();
}
