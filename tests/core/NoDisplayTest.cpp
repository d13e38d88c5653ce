// A processor without an editor never opens a display: loading, swapping and playing every kind
// of gear makes no juce::Desktop (whose creation connects to the window system).
#include <gtest/gtest.h>
#include "core/PluginProcessor.h"
#include "tests/testkit/PendingWork.h"
#include "tests/testkit/TestKit.h"
#include <cstdio>
#include <cstdlib>

// juce::Desktop keeps its one instance in a private static; an explicit instantiation may name it.
juce::Desktop** desktopInstance();

template <juce::Desktop** instance>
struct DesktopInstanceOf
{
    friend juce::Desktop** desktopInstance() { return instance; }
};
template struct DesktopInstanceOf<&juce::Desktop::instance>;

namespace
{
// Every kind of gear in its slots, each amp-slot kind in turn: swapped in, saved as a state and
// loaded back, so that gear with panels of its own (cabinet and impulse-response loaders,
// capture and neural players) is replaced several times.
void playEveryGearKindWithoutAnEditor()
{
    Vessimov2AudioProcessor processor;
    processor.setPlayConfigDetails (2, 2, 48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    ASSERT_TRUE (testkit::settle (processor));
    const std::pair<const char*, const char*> others[] = {
        { "pedal0", "Dunmarrow" }, { "fx0", "KVVerb" }, { "cab0", "IRLoader" }, { "cab1", "CabLoader" }
    };
    for (auto* amp : { "Mirabold", "NAMPlayer", "Wembrin", "Marrowby" })
    {
        SCOPED_TRACE (amp);
        processor.getSlot ("amp")->setGear (amp, nullptr, false);
        for (auto& [slot, model] : others)
            processor.getSlot (slot)->setGear (model, nullptr, false);
        ASSERT_TRUE (testkit::settle (processor));
        processor.getSlot ("cab0")->setGear ("CabLoader", nullptr, false);
        processor.getSlot ("cab1")->setGear ("IRLoader", nullptr, false);
        ASSERT_TRUE (testkit::settle (processor));

        juce::MemoryBlock state;
        processor.getStateInformation (state);
        processor.setStateInformation (state.getData(), (int) state.getSize());
        ASSERT_TRUE (testkit::settle (processor));
        juce::AudioBuffer<float> block (2, 512);
        block.clear();
        block.setSample (0, 0, 0.5f);
        juce::MidiBuffer midi;
        processor.processBlock (block, midi);
        ASSERT_TRUE (testkit::drainMessages());
    }
}
} // namespace

// Runs in a process of its own (an earlier test of the program may have made the Desktop).
TEST (NoDisplay, ProcessorWithoutAnEditorMakesNoDesktop)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT (
        {
            playEveryGearKindWithoutAnEditor();
            const bool made = *desktopInstance() != nullptr;
            std::fprintf (stderr, "%s\n", made ? "a Desktop was made" : "no Desktop");
            std::fflush (stderr);
            std::_Exit (made || ::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode (0), "no Desktop");
}
