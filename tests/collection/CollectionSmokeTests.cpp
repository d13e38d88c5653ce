// Every collection model played with every knob at 0, 5 and 10: finite output of bounded peak.
#include "tests/collection/CollectionTestKit.h"

using namespace colltest;

TEST (CollectionSmoke, EveryModelAtEveryKnobExtreme)
{
    const char* const knobs[] = { "gain", "presence", "depth", "master", "bass", "mid", "treble", "tone" };
    for (int i = 0; i < Collection::modelCount; ++i)
    {
        const auto* name = Collection::models[i].displayName;
        SCOPED_TRACE (name);
        auto gear = makeCollectionGear (name);
        ASSERT_NE (gear, nullptr);
        gear->prepare ({ 48000.0, 256, 2 });
        warmUp (*gear, 2, 256);
        juce::AudioBuffer<float> buffer (2, 256);
        TestSignal signal (48000.0);
        for (float value : { 0.0f, 5.0f, 10.0f })
        {
            for (auto* id : knobs)
                set (*gear, id, value);
            float peak = 0.0f;
            for (int b = 0; b < 12; ++b)
            {
                signal.fill (buffer);
                processBlock (*gear, buffer);
                peak = std::max (peak, peakOf (buffer));
            }
            EXPECT_TRUE (std::isfinite (peak)) << "knobs at " << value;
            // With every knob at 10 the bass amps and pedals, whose master is a level of up to 2
            // with a boost of 7.8 dB on top, reach about +50 dB of the input: the bound catches
            // runaway, not loudness.
            EXPECT_LT (peak, 1000.0f) << "knobs at " << value;
        }
    }
}
