// Compressors, modulation, wah and envelope pedals, gate, octave fuzz and equalisers: the
// behaviours their voicing fixes and the faults mended against the original design.
#include "tests/effects/EffectTestKit.h"
#include "gear/effects/Compressors.h"
#include "gear/effects/Equalisers.h"
#include "gear/effects/Modulation.h"
#include "gear/effects/Wahs.h"

using namespace effecttest;

namespace
{
// Plays the test signal through a fresh gear with the given settings (applied before
// prepare, so no ramps), returning input and output side by side.
struct Run
{
    std::vector<float> in, out;
};

Run runWith (const juce::String& modelId, const amptest::Settings& settings, int blocks = 20, int channels = 2,
             double rate = 44100.0, int settleBlocks = 0)
{
    auto gear = make (modelId);
    amptest::apply (*gear, settings);
    gear->prepare ({ rate, 256, 2 });
    juce::AudioBuffer<float> buffer (channels, 256);
    TestSignal signal (rate);
    Run run;
    for (int b = 0; b < settleBlocks + blocks; ++b)
    {
        signal.fill (buffer);
        juce::AudioBuffer<float> input (buffer);
        processBlock (*gear, buffer);
        if (b < settleBlocks)
            continue;
        for (int ch = 0; ch < channels; ++ch)
        {
            run.in.insert (run.in.end(), input.getReadPointer (ch), input.getReadPointer (ch) + 256);
            run.out.insert (run.out.end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + 256);
        }
    }
    return run;
}

void expectIdentity (const juce::String& modelId, const amptest::Settings& settings)
{
    SCOPED_TRACE (modelId.toStdString());
    const auto run = runWith (modelId, settings);
    for (size_t i = 0; i < run.in.size(); ++i)
        ASSERT_EQ (run.out[i], run.in[i]) << i;
}

void expectScaled (const juce::String& modelId, const amptest::Settings& settings, float gain, float tolerance,
                   int settleBlocks = 0)
{
    SCOPED_TRACE (modelId.toStdString());
    const auto run = runWith (modelId, settings, 20, 2, 44100.0, settleBlocks);
    for (size_t i = 0; i < run.in.size(); ++i)
        ASSERT_NEAR (run.out[i], run.in[i] * gain, tolerance) << i;
}
} // namespace

TEST (EffectsII, NeutralSettingsAreTheIdentity)
{
    expectIdentity ("Compressor", {});
    expectIdentity ("CompressorRed", {});
    expectIdentity ("ChorusMurrin", { { "level", 0.0f } });
    expectIdentity ("Chorus", { { "level", 0.0f } });
    expectIdentity ("TremoloVossel", { { "depth", 0.0f } });
    expectIdentity ("Dunmarrow", { { "octup", 0.0f }, { "octdown", 0.0f }, { "clean", 10.0f } });
    expectIdentity ("Tumbrel", { { "level", 0.0f } });
    expectIdentity ("Brossel", {});
    expectIdentity ("Z-IV", {});
    // Flat peak and shelf filters round differently from a wire; the gate opens over its attack.
    expectScaled ("Evrand", {}, 1.0f, 1.0e-6f);
    expectScaled ("TheGate", {}, 1.0f, 2.0e-3f, 1);
}

TEST (EffectsII, SilenceAndFixedGains)
{
    // Rack "level": -100 dB is silence and +24 dB a gain of 15.85, once the 0.2 s ramp has run.
    for (auto* id : { "Compressor", "CompressorRed" })
    {
        expectScaled (id, { { "level", -100.0f } }, 0.0f, 0.0f);
        expectScaled (id, { { "level", 24.0f } }, std::pow (10.0f, 24.0f / 20.0f), 1.0e-5f);
    }
    expectScaled ("Dunmarrow", { { "octup", 0.0f }, { "octdown", 0.0f }, { "clean", 0.0f } }, 0.0f, 0.0f);
    // Brossel: "31" is the pedal's output level in dB.
    expectScaled ("Brossel", { { "31", -10.0f } }, std::pow (10.0f, -0.5f), 1.0e-6f);
    expectScaled ("Brossel", { { "31", 6.0f }, { "q", 0.0f } }, std::pow (10.0f, 0.3f), 1.0e-6f);
}

TEST (EffectsII, RackLevelRampsOverAFifthOfASecond)
{
    auto gear = make<CompressorGear> ("Compressor");
    gear->prepare ({ 44100.0, 256, 2 });
    set (*gear, "level", -100.0f);
    const auto out = play (*gear, 40);
    // Still sounding after 0.1 s, silent from 0.2 s on (8820 samples).
    float late = 0.0f, middle = 0.0f;
    for (int b = 0; b < 40; ++b)
        for (int i = 0; i < 256; ++i)
        {
            const int n = b * 256 + i;
            const float v = std::abs (out[(size_t) (b * 512 + i)]);
            if (n >= 8820)
                late = std::max (late, v);
            else if (n > 4000 && n < 4600)
                middle = std::max (middle, v);
        }
    EXPECT_EQ (late, 0.0f);
    EXPECT_GT (middle, 0.01f);
}

TEST (EffectsII, BrosselSixtyThreeMovesTheTwoLowestBands)
{
    auto gear = make<GraphicEQGear> ("Brossel");
    set (*gear, "63", 10.0f);
    gear->prepare ({ 44100.0, 64, 2 });
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    processBlock (*gear, buffer);
    auto& pairs = *gear;
    EXPECT_EQ (pairs.getPair (0).first().getFilter().getGainDb(), 10.0f);
    EXPECT_EQ (pairs.getPair (1).last().getFilter().getGainDb(), 10.0f);
    EXPECT_EQ (pairs.getPair (2).first().getFilter().getGainDb(), 0.0f);

    // "q" changes nothing on the pedal; on the rack it selects the gain-proportional Q.
    auto a = make ("Brossel"), b = make ("Brossel");
    set (*b, "q", 0.0f);
    for (auto* g : { a.get(), b.get() })
    {
        set (*g, "250", 6.0f);
        g->prepare ({ 44100.0, 256, 2 });
    }
    EXPECT_EQ (play (*a, 10), play (*b, 10));

    auto rack = make<GraphicEQGear> ("Z-IV");
    set (*rack, "q", 0.0f);
    set (*rack, "1k", 6.0f);
    rack->prepare ({ 44100.0, 64, 2 });
    processBlock (*rack, buffer);
    EXPECT_FLOAT_EQ (rack->getPair (5).first().getFilter().getQ(), 0.35f);
}

TEST (EffectsII, TremoloAndChorusRates)
{
    auto tremolo = make<TremoloProcessor> ("TremoloVossel");
    tremolo->prepare ({ 44100.0, 64, 2 });
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    processBlock (*tremolo, buffer);
    EXPECT_NEAR (tremolo->getPair (0).first().getRateTarget(), 4.29f, 0.01f);
    for (auto [rate, hertz] : { std::pair<float, float> { 0.0f, 2.62f }, { 10.0f, 12.98f } })
    {
        set (*tremolo, "rate", rate);
        processBlock (*tremolo, buffer);
        EXPECT_NEAR (tremolo->getPair (0).last().getRateTarget(), hertz, 0.01f);
    }

    EXPECT_NEAR (ChorusGear::rateFor (5.0f), 3.83f, 1.0e-3f);
    EXPECT_EQ (ChorusGear::rateFor (0.0f), 0.0f);
    EXPECT_NEAR (ChorusGear::rateFor (10.0f), 18.0f, 1.0e-4f);
}

TEST (EffectsII, ChorusWidthKeepsTheAverageDelay)
{
    // A slow sweep of a click train through the wet side only: the mean output over whole
    // oscillator cycles does not depend on the phase offset between the channels.
    auto run = [] (float width)
    {
        auto gear = make ("Chorus");
        amptest::apply (
            *gear,
            { { "level", 10.0f }, { "width", width }, { "shape", 0.0f }, { "rate", 10.0f }, { "depth", 10.0f } });
        gear->prepare ({ 44100.0, 441, 2 });
        juce::AudioBuffer<float> buffer (2, 441);
        double sum[2] = { 0.0, 0.0 };
        for (int b = 0; b < 400; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 441; ++i)
                    buffer.setSample (ch, i, (float) i / 441.0f); // a ramp: the output's mean tracks the delay
            processBlock (*gear, buffer);
            if (b >= 100)
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 441; ++i)
                        sum[ch] += buffer.getSample (ch, i);
        }
        return sum[1] - sum[0];
    };
    EXPECT_NEAR (run (0.0f), 0.0, 1.0e-6);
    EXPECT_NEAR (run (10.0f), 0.0, 2.0);
}

TEST (EffectsII, FreshWahSoundsWhereItsTreadleStands)
{
    auto wah = make<WahProcessor> ("Wah");
    wah->prepare ({ 44100.0, 256, 2 });
    // "wah" 10 at range 0.5: the top of the 300..1400 Hz sweep from the first block on.
    EXPECT_NEAR (wah->getCutoff(), 1400.0f, 0.01f);
    set (*wah, "range", 10.0f);
    set (*wah, "wah", 0.0f);
    play (*wah, 10);
    EXPECT_NEAR (wah->getCutoff(), 400.0f, 0.01f);
    EXPECT_NEAR (WahProcessor::sweepFor (0.0f).convertFrom0to1 (0.5f), 600.0f, 0.01f);
    EXPECT_NEAR (WahProcessor::sweepFor (1.0f).convertFrom0to1 (0.5f), 600.0f, 0.01f);
}

TEST (EffectsII, BerrimacKeepsItsResonanceAndRetimesItsFollowerOnPrepare)
{
    auto gear = make<BerrimacProcessor> ("Berrimac");
    gear->prepare ({ 44100.0, 256, 2 });
    EXPECT_NEAR (gear->getResonance(), 7.06f, 1.0e-5f);
    set (*gear, "attack", 10.0f);
    play (*gear, 2);
    EXPECT_NEAR (gear->getResonance(), 2.1f, 1.0e-5f);
    gear->prepare ({ 96000.0, 256, 2 });
    EXPECT_NEAR (gear->getResonance(), 2.1f, 1.0e-5f);
    EXPECT_FLOAT_EQ (gear->getFollower().releaseCoeff, std::exp (-2.0f / (250.0f * 0.001f * 96000.0f)));
    EXPECT_FLOAT_EQ (gear->getFollower().attackCoeff, std::exp (-2.0f / (0.5f * 0.001f * 96000.0f)));

    // In silence the centre returns to the base frequency.
    juce::AudioBuffer<float> silence (2, 256);
    for (int b = 0; b < 400; ++b)
    {
        silence.clear();
        processBlock (*gear, silence);
    }
    EXPECT_NEAR (gear->getCutoff(), 150.0f, 0.5f);
}

TEST (EffectsII, TumbrelRangeZeroDelaysNothing)
{
    const auto run = runWith ("Tumbrel", { { "range", 0.0f }, { "level", 10.0f } });
    for (size_t i = 0; i < run.in.size(); ++i)
        ASSERT_NEAR (run.out[i], run.in[i], 1.0e-6f) << i;
}
