// The device's buffer while the chain runs: a device that takes a block before it is finished
// (a missed deadline) must find the input there, never a stage's internal levels; the finished
// block arrives once, at the end, limited.
#include "core/PluginProcessor.h"
#include "tests/core/TestGear.h"
#include "tests/testkit/PendingWork.h"
#include "tests/testkit/TestKit.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>

namespace
{
// What the probes see of the device's buffer while the chain runs.
struct DeviceView
{
    const juce::AudioBuffer<float>* device = nullptr;
    juce::AudioBuffer<float> input; // the device's buffer as the block came in
    float largestChange = 0.0f;     // largest difference from the input seen by any probe
    float largestLevel = 0.0f;      // largest level seen in the device's buffer by any probe
    int looks = 0;
};
DeviceView deviceView;

// Test gear that looks at the device's buffer before multiplying its own block.
class DeviceProbe : public TestGear
{
public:
    using TestGear::TestGear;
    void process (juce::dsp::ProcessContextReplacing<float>& context) override
    {
        if (const auto* device = deviceView.device)
        {
            ++deviceView.looks;
            for (int ch = 0; ch < device->getNumChannels(); ++ch)
                for (int i = 0; i < device->getNumSamples(); ++i)
                {
                    const float v = device->getSample (ch, i);
                    deviceView.largestChange =
                        std::max (deviceView.largestChange, std::abs (v - deviceView.input.getSample (ch, i)));
                    deviceView.largestLevel = std::max (deviceView.largestLevel, std::abs (v));
                }
        }
        context.getOutputBlock().multiplyBy (factor);
    }
};

struct DeviceCase
{
    int ins, outs;
};
} // namespace

TEST (DeviceBuffer, HoldsTheInputWhileTheChainRunsAndGetsTheLimitedResultAtTheEnd)
{
    constexpr int blockSize = 256;
    constexpr float inputPeak = 0.3f;
    setExtraGearMaker (
        [] (const juce::String& id) -> std::unique_ptr<GearProcessor>
        {
            if (id.startsWith ("Probe:x"))
                return std::make_unique<DeviceProbe> (
                    id, id.fromFirstOccurrenceOf ("Probe:x", false, false).getFloatValue());
            return nullptr;
        });

    for (const auto c : { DeviceCase { 2, 2 }, DeviceCase { 1, 2 } })
    {
        SCOPED_TRACE (juce::String (c.ins) + " in, " + juce::String (c.outs) + " out");
        Vessimov2AudioProcessor processor;
        processor.setPlayConfigDetails (c.ins, c.outs, 44100.0, blockSize);
        processor.prepareToPlay (44100.0, blockSize);
        // A stage far above full scale, one that brings it back down, and a last one far above
        // the output limit; the default amp and cabinet run between them.
        processor.preSlots[0]->setGear ("Probe:x1000", nullptr, false);
        processor.preSlots[1]->setGear ("Probe:x0.001", nullptr, false);
        processor.postSlots[4]->setGear ("Probe:x100000", nullptr, false);
        ASSERT_TRUE (testkit::settle (processor));

        juce::AudioBuffer<float> device (2, blockSize);
        juce::MidiBuffer midi;
        long position = 0;
        for (int block = 0; block < 20; ++block)
        {
            for (int i = 0; i < blockSize; ++i, ++position)
            {
                device.setSample (0, i, inputPeak * (float) std::sin (0.0571 * (double) position));
                // The output-only channel of a mono input holds whatever the device left there.
                device.setSample (1, i, c.ins == 2 ? device.getSample (0, i) : 0.01f);
            }
            deviceView.input.makeCopyOf (device);
            deviceView.device = &device;
            processor.processBlock (device, midi);
            deviceView.device = nullptr;
        }

        EXPECT_EQ (deviceView.looks, 20 * 3);
        EXPECT_EQ (deviceView.largestChange, 0.0f);
        EXPECT_LE (deviceView.largestLevel, inputPeak);

        // The result arrived, limited, on both outputs.
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto range = device.findMinMax (ch, 0, blockSize);
            EXPECT_FLOAT_EQ (range.getEnd(), InputStage::sampleLimit) << ch;
            EXPECT_FLOAT_EQ (range.getStart(), -InputStage::sampleLimit) << ch;
        }
        deviceView = {};
    }
    setExtraGearMaker (nullptr);
}
