// Every amp, over its channels and knob settings: a burst of non-finite samples is forgotten
// within 100 ms, and the output carries no DC offset above 0.1 % of full scale.
#include "tests/amps/AmpTestKit.h"
#include <cmath>
#include <limits>

namespace
{
constexpr double rate = 44100.0;
constexpr int blockSize = 441; // one period of the 100 Hz test tone

// The settings tried on an amp: its knobs together at each of the given positions (0..1),
// with every switch at its minimum, at its maximum, and each switch alone at its maximum
// (this reaches every channel of the amps whose channel flags combine).
struct AmpSettings
{
    juce::Array<juce::RangedAudioParameter*> knobs, switches;
    std::vector<float> knobPositions;

    AmpSettings (GearProcessor& gear, std::vector<float> positions) : knobPositions (std::move (positions))
    {
        for (auto* p : gear.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            {
                const auto id = ranged->getParameterID();
                if (id == "power" || id.startsWith ("Automation"))
                    continue;
                (dynamic_cast<juce::AudioParameterInt*> (ranged) != nullptr ? switches : knobs).add (ranged);
            }
    }

    int count() const { return (int) knobPositions.size() * (switches.size() + 2); }

    juce::String apply (int index) const
    {
        const float knob = knobPositions[(size_t) index % knobPositions.size()];
        const int switchCase = index / (int) knobPositions.size();
        for (auto* s : switches)
            s->setValueNotifyingHost (switchCase == 1 ? 1.0f : 0.0f);
        if (switchCase >= 2)
            switches[switchCase - 2]->setValueNotifyingHost (1.0f);
        for (auto* k : knobs)
            k->setValueNotifyingHost (knob);
        return "knobs " + juce::String (knob * 10.0f) + ", switches "
               + (switchCase == 0   ? juce::String ("off")
                  : switchCase == 1 ? juce::String ("on")
                                    : switches[switchCase - 2]->getParameterID() + " on");
    }
};

// A steady 100 Hz tone with two harmonics, peak about 0.5: 441 samples to a period.
void fillTone (juce::AudioBuffer<float>& buffer, long& position)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i, ++position)
    {
        const double phase = 2.0 * juce::MathConstants<double>::pi * (double) (position % 441) / 441.0;
        const auto v = (float) (0.3 * std::sin (phase) + 0.15 * std::sin (2.0 * phase) + 0.08 * std::sin (3.0 * phase));
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            buffer.setSample (ch, i, v);
    }
}

std::vector<juce::String> ampIds()
{
    const auto ids = getAmpGearModelIds();
    return { ids.begin(), ids.end() };
}

class AmpSafety : public ::testing::TestWithParam<juce::String>
{};
} // namespace

// Two gears play the same; one gets the burst. From 100 ms after it, its output is finite
// and sounds as the other's does.
TEST_P (AmpSafety, NonFiniteBurstIsForgottenWithin100Ms)
{
    auto hit = amptest::makeGear (GetParam()), twin = amptest::makeGear (GetParam());
    ASSERT_NE (hit, nullptr);
    ASSERT_NE (twin, nullptr);
    AmpSettings hitSettings (*hit, { 0.5f }), twinSettings (*twin, { 0.5f });
    for (auto* gear : { hit.get(), twin.get() })
    {
        gear->prepare ({ rate, (juce::uint32) blockSize, 2 });
        amptest::warmUp (*gear, 2, blockSize);
    }

    juce::AudioBuffer<float> buffer (2, blockSize), twinBuffer (2, blockSize);
    long position = 0;
    const int settle = (int) (0.15 * rate) / blockSize;
    const int recovery = (int) std::ceil (0.1 * rate / blockSize); // blocks within 100 ms of the burst
    auto play = [&] (int os, const std::function<void (juce::AudioBuffer<float>&)>& spoil = {})
    {
        fillTone (buffer, position);
        twinBuffer.makeCopyOf (buffer);
        if (spoil)
            spoil (buffer);
        amptest::processBlock (*hit, buffer, os);
        amptest::processBlock (*twin, twinBuffer, os);
    };

    for (int os : { 0, 2 })
        for (int index = 0; index < hitSettings.count(); ++index)
        {
            if (os != 0 && index >= 2)
                break; // oversampling: switches all off and all on
            const auto configuration = "os " + juce::String (os) + ", " + hitSettings.apply (index);
            twinSettings.apply (index);
            SCOPED_TRACE (configuration);
            for (int b = 0; b < settle; ++b)
                play (os);

            // The burst: NaN, both infinities and a huge finite value, in both channels.
            play (os,
                  [] (juce::AudioBuffer<float>& b)
                  {
                      const float bad[] = { std::numeric_limits<float>::quiet_NaN(),
                                            std::numeric_limits<float>::infinity(),
                                            -std::numeric_limits<float>::infinity(),
                                            std::numeric_limits<float>::max() };
                      for (int i = 100; i < 164; ++i)
                          for (int ch = 0; ch < 2; ++ch)
                              b.setSample (ch, i, bad[(size_t) (i + ch) % 4]);
                  });

            // Each channel on its own: one silent channel must not hide behind the other.
            double after[2] {}, expected[2] {};
            for (int b = 0; b < recovery + 4; ++b)
            {
                play (os);
                if (b < recovery)
                    continue;
                for (int ch = 0; ch < 2; ++ch)
                {
                    for (int i = 0; i < blockSize; ++i)
                        ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i))) << "block " << b << " sample " << i;
                    after[ch] += buffer.getRMSLevel (ch, 0, blockSize);
                    expected[ch] += twinBuffer.getRMSLevel (ch, 0, blockSize);
                }
            }
            for (int ch = 0; ch < 2; ++ch)
                if (expected[ch] > 1.0e-4) // a silent setting (volume at 0) cannot show the sound return
                    EXPECT_GT (after[ch], 0.5 * expected[ch])
                        << "channel " << ch << " after the burst " << after[ch] << ", without it " << expected[ch];
        }
}

// A steady tone through every setting: the mean of the output over whole periods of the tone
// (its DC) stays within 0.1 % of full scale.
TEST_P (AmpSafety, OutputCarriesNoDcOffset)
{
    auto gear = amptest::makeGear (GetParam());
    ASSERT_NE (gear, nullptr);
    AmpSettings settings (*gear, { 0.0f, 0.5f, 1.0f });
    gear->prepare ({ rate, (juce::uint32) blockSize, 2 });
    amptest::warmUp (*gear, 2, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    long position = 0;
    const int settle = (int) (0.3 * rate) / blockSize;
    constexpr int measured = 10; // whole periods of the tone: its harmonics cancel

    double worst = 0.0;
    juce::String worstAt;
    for (int os : { 0, 2 })
        for (int index = 0; index < settings.count(); ++index)
        {
            if (os != 0 && index >= 2 * (int) settings.knobPositions.size())
                break; // oversampling: switches all off and all on
            const auto configuration = "os " + juce::String (os) + ", " + settings.apply (index);
            double sum = 0.0;
            for (int b = 0; b < settle + measured; ++b)
            {
                fillTone (buffer, position);
                amptest::processBlock (*gear, buffer, os);
                for (int i = 0; b >= settle && i < blockSize; ++i)
                    sum += buffer.getSample (0, i);
            }
            const double dc = std::abs (sum / (measured * blockSize));
            if (dc > worst)
            {
                worst = dc;
                worstAt = configuration;
            }
        }
    std::cout << "[ dc       ] " << GetParam() << ": " << worst << " at " << worstAt << std::endl;
    EXPECT_LT (worst, 0.001) << "at " << worstAt;
}

INSTANTIATE_TEST_SUITE_P (Amps, AmpSafety, ::testing::ValuesIn (ampIds()),
                          [] (const ::testing::TestParamInfo<juce::String>& info)
                          {
                              return info.param
                                  .retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")
                                  .toStdString();
                          });
