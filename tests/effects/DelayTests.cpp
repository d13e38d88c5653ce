// The three-tap delays: tap timing from tempo and division, the glide of tap changes, the mix
// law, width, and the lines that keep their echoes across tempo changes without allocating.
#include "tests/effects/EffectTestKit.h"
#include "tests/testkit/TestKit.h"
#include "gear/effects/Delays.h"

namespace
{
using amptest::set;

// Plays a one-sample impulse of height 1 at sample `at` (channel 0 and 1) and silence elsewhere
// for `length` samples; returns channel `channel`.
std::vector<float> playImpulse (GearProcessor& gear, int length, int at = 0, int channel = 0, int channels = 2,
                                int blockSize = 4096)
{
    std::vector<float> out;
    out.reserve ((size_t) length);
    juce::AudioBuffer<float> buffer (channels, blockSize);
    for (int start = 0; start < length; start += blockSize)
    {
        const int n = std::min (blockSize, length - start);
        // The buffer shrinks to a short last block without reallocating (no kept content,
        // avoidReallocating true) and is cleared, so each block's input is silence apart from the
        // impulse.
        buffer.setSize (channels, n, false, false, true);
        buffer.clear();
        // Only the block that holds `at` gets the impulse, so a negative `at` plays pure silence;
        // later tests use this to let glides run their course.
        if (at >= start && at < start + n)
            for (int ch = 0; ch < channels; ++ch)
                buffer.setSample (ch, at - start, 1.0f);
        amptest::processBlock (gear, buffer);
        // Only the requested channel is kept, so the result always has exactly `length` samples.
        out.insert (out.end(), buffer.getReadPointer (channel), buffer.getReadPointer (channel) + n);
    }
    return out;
}

// Returns the index of the largest magnitude at or after `from`; on a tie the earliest index wins,
// since only a strictly larger value replaces it. An empty range returns `from` itself.
int loudest (const std::vector<float>& v, int from = 0)
{
    int best = from;
    for (int i = from; i < (int) v.size(); ++i)
        if (std::abs (v[(size_t) i]) > std::abs (v[(size_t) best]))
            best = i;
    return best;
}

// Wet only, no feedback: the impulse comes back once, at tap 1.
void wetOnly (GearProcessor& gear)
{
    // Mix 100 gives dry gain 0 and wet gain 1 (see MixLaw), so only the echo is heard.
    set (gear, "mix", 100.0f);
    set (gear, "feedback", 0.0f);
}

// One timing case: `division` indexes TempoDivisions::table, and `tempo` is in BPM.
struct EchoCase
{
    const char* modelId;
    int tempo;
    int division;
    double rate;
};

std::ostream& operator<< (std::ostream& os, const EchoCase& c)
{
    return os << c.modelId << " " << c.tempo << " BPM division " << c.division << " at " << c.rate;
}

class EchoTiming : public ::testing::TestWithParam<EchoCase>
{};
} // namespace

TEST (Delays, DivisionTimesAtTheDefaultTempo)
{
    // At 120 BPM a beat is 500 ms, so these expect 4, 2.667, 3 and 0.125 beats (2000, 1333.333,
    // 1500 and 62.5 ms); at 100 BPM division 6 is one 600 ms beat.
    EXPECT_NEAR (TempoDelayGear::tapMsFor (0, 120, 44100.0f), 2000.0f, 1.0e-3f);
    EXPECT_NEAR (TempoDelayGear::tapMsFor (2, 120, 44100.0f), 1333.333f, 1.0e-2f);
    EXPECT_NEAR (TempoDelayGear::tapMsFor (4, 120, 44100.0f), 1500.0f, 1.0e-3f);
    EXPECT_NEAR (TempoDelayGear::tapMsFor (6, 100, 48000.0f), 600.0f, 1.0e-3f);
    EXPECT_NEAR (TempoDelayGear::tapMsFor (15, 120, 96000.0f), 62.5f, 1.0e-3f);
    // Tempos beyond the tempo control's range are held at its ends.
    EXPECT_EQ (TempoDelayGear::tapMsFor (6, 10, 44100.0f), TempoDelayGear::tapMsFor (6, 30, 44100.0f));
    EXPECT_EQ (TempoDelayGear::tapMsFor (6, 900, 44100.0f), TempoDelayGear::tapMsFor (6, 300, 44100.0f));
    // The labels are compared with their padding spaces included.
    EXPECT_STREQ (TempoDivisions::table[1].label, " 1/1 * ");
    EXPECT_STREQ (TempoDivisions::table[15].label, " 1/32 ");

    auto gear = effecttest::make<TempoDelayGear> ("DelayTS");
    // A fresh DelayTS reports divisions 0, 2 and 4 for arguments 0, 1 and 2.
    EXPECT_EQ (gear->getDivision (0), 0);
    EXPECT_EQ (gear->getDivision (1), 2);
    EXPECT_EQ (gear->getDivision (2), 4);
}

TEST_P (EchoTiming, ImpulseReturnsAfterTheDivision)
{
    const auto& c = GetParam();
    auto gear = effecttest::make<TempoDelayGear> (c.modelId);
    wetOnly (*gear);
    set (*gear, "delay", (float) c.division);
    gear->setBpm (c.tempo);
    gear->prepare ({ c.rate, 4096, 2 });

    // Samples per beat times the division's beats; for example, DelayTS at 120 BPM and 44100 Hz
    // gives 60 × 44100 / 120 = 22050 samples a beat, times 4 beats = 88200.
    const double expected = 60.0 * c.rate / c.tempo * TempoDivisions::table[c.division].beats;
    // The impulse is at sample 0, and 2000 extra samples keep the echo well inside the output.
    const auto out = playImpulse (*gear, (int) expected + 2000, 0);
    const int echo = loudest (out);
    EXPECT_NEAR ((double) echo, expected, 1.0);
    // A fractional tap time can spread the echo over neighbouring samples, so only more than 0.45
    // of the unit impulse is required.
    EXPECT_GT (std::abs (out[(size_t) echo]), 0.45f);
    // With no dry signal and no feedback, nothing may sound before the tap; the last two samples
    // before the echo are left free for interpolation.
    for (int i = 0; i < (int) expected - 2; ++i)
        ASSERT_EQ (out[(size_t) i], 0.0f) << "before the echo at " << i;
}

INSTANTIATE_TEST_SUITE_P (Delays, EchoTiming,
                          ::testing::Values (EchoCase { "DelayTS", 120, 0, 44100.0 }, // 88200
                                             EchoCase { "SpindrelTS", 120, 6, 44100.0 },
                                             EchoCase { "DelayTS", 100, 0, 44100.0 }, // 2400 ms
                                             EchoCase { "DelayTS", 90, 8, 48000.0 },  // triplet quarter
                                             EchoCase { "SpindrelTS", 140, 10, 48000.0 },
                                             EchoCase { "DelayTS", 300, 15, 96000.0 }, // the shortest
                                             EchoCase { "DelayTS", 75, 13, 96000.0 },
                                             EchoCase { "DelayTS", 30, 1, 44100.0 }, // the longest, 12 s
                                             EchoCase { "SpindrelTS", 60, 14, 44100.0 }));

TEST (Delays, MillisecondTapsEchoAtTheirTimes)
{
    for (const char* id : { "Spindrel", "Delay" })
    {
        SCOPED_TRACE (id);
        auto gear = effecttest::make (id);
        wetOnly (*gear);
        set (*gear, "delay", 1000.0f);
        gear->prepare ({ 48000.0, 4096, 2 });
        // For the millisecond models "delay" is in ms: 1000 ms at 48 kHz is exactly 48000 samples.
        EXPECT_EQ (loudest (playImpulse (*gear, 50000)), 48000);
    }
}

TEST (Delays, DivisionAndTempoChangesGlideToTheirNewTimes)
{
    auto gear = effecttest::make<TempoDelayGear> ("DelayTS");
    wetOnly (*gear);
    gear->setBpm (120);
    gear->prepare ({ 44100.0, 512, 2 });

    // "delay" 6 (a quarter): 500 ms once the 0.2 s glide has run.
    set (*gear, "delay", 6.0f);
    // 13230 samples of silence is 0.3 s at 44100 Hz, longer than the 0.2 s glide, so the tap has
    // settled before any impulse.
    playImpulse (*gear, 13230, -1);
    // 500 ms at 44100 Hz is 22050 samples.
    EXPECT_EQ (loudest (playImpulse (*gear, 30000)), 22050);

    // A change glides: an echo that a jump would skip is read while the tap sweeps from
    // 1000 ms down to 500 ms (written 30000 samples before the change, it meets the tap
    // when t + 30000 = 44100 - 2.5 t, about 4029 samples after it).
    set (*gear, "delay", 3.0f);
    playImpulse (*gear, 13230, -1);
    // This impulse is written while the tap is at 1000 ms (44100 samples), so it is still in the
    // line when these 30000 samples end.
    playImpulse (*gear, 30000, 0);
    set (*gear, "delay", 6.0f);
    const auto glide = playImpulse (*gear, 10000, -1);
    EXPECT_NEAR (loudest (glide), 4029, 3);
    // Requiring more than 0.1 shows that the glide really reads the echo rather than leaving a
    // faint trace.
    EXPECT_GT (std::abs (glide[(size_t) loudest (glide)]), 0.1f);

    // A new tempo moves every tap: the whole note at 100 BPM is 2400 ms.
    set (*gear, "delay", 0.0f);
    gear->prepare ({ 44100.0, 512, 2 }); // forget the echoes above
    // Silence lets the division's glide to the whole note finish at the old tempo before the tempo
    // moves.
    playImpulse (*gear, 13230, -1);
    gear->setBpm (100);
    playImpulse (*gear, 13230, -1);
    EXPECT_EQ (gear->getTempo(), 100);
    // 2400 ms at 44100 Hz is 105840 samples after the impulse at this call's sample 0.
    EXPECT_NEAR (loudest (playImpulse (*gear, 110000)), 105840, 1);
}

TEST (Delays, EchoesSurviveTempoChanges)
{
    auto gear = effecttest::make<TempoDelayGear> ("SpindrelTS");
    wetOnly (*gear);
    set (*gear, "feedback", 50.0f);
    set (*gear, "delay", 9.0f); // an eighth: 250 ms at 120 BPM
    gear->prepare ({ 48000.0, 256, 2 });
    auto* block = gear->getPair (0).getFirst();
    // Kept so that the end of the test can show that no tempo change resized the line.
    const int lineBefore = block->getLineMaximum();
    // The line already holds the longest possible tap, so no tempo can need a longer one.
    EXPECT_GE (block->getCapacityMs(), TempoDelayGear::longestTapMs);

    // A burst, then a tempo change while its echoes repeat.
    std::vector<float> out;
    juce::AudioBuffer<float> buffer (2, 256);
    // 300 blocks of 256 at 48 kHz is 1.6 s; the tempo moves at block 60 (0.32 s) and again at
    // block 120 (0.64 s).
    for (int b = 0; b < 300; ++b)
    {
        buffer.clear();
        // A 64-sample burst of height 1 on both channels in the first block only.
        if (b == 0)
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 64; ++i)
                    buffer.setSample (ch, i, 1.0f);
        if (b == 60)
            gear->setBpm (150);
        if (b == 120)
            gear->setBpm (60);
        amptest::processBlock (*gear, buffer);
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 256);
    }
    // Peak magnitude of channel 0 over blocks [fromBlock, toBlock).
    auto peakIn = [&out] (int fromBlock, int toBlock)
    {
        float p = 0.0f;
        for (int i = fromBlock * 256; i < toBlock * 256; ++i)
            p = std::max (p, std::abs (out[(size_t) i]));
        return p;
    };
    // Feedback 0.495 a repeat: the echoes after each change go on at the level they had.
    EXPECT_GT (peakIn (62, 120), 0.01f);
    EXPECT_GT (peakIn (122, 200), 0.001f);
    // An unchanged maximum means the tempo changes left the line as it was.
    EXPECT_EQ (block->getLineMaximum(), lineBefore);
}

TEST (Delays, UnchangedTempoChangesNothing)
{
    auto a = effecttest::make ("DelayTS");
    auto b = effecttest::make ("DelayTS");
    for (auto* g : { a.get(), b.get() })
    {
        set (*g, "delay", 12.0f);
        set (*g, "feedback", 70.0f);
        g->prepare ({ 44100.0, 256, 2 });
    }
    juce::AudioBuffer<float> ba (2, 256), bb (2, 256);
    // Two fresh signals start alike, so both gears get identical input.
    amptest::TestSignal sa, sb;
    for (int block = 0; block < 100; ++block)
    {
        sa.fill (ba);
        sb.fill (bb);
        // `b` is told the tempo it already has before every block, so its output must match `a`
        // sample for sample: a repeated setBpm at the same value must not restart a glide.
        b->setBpm (120);
        amptest::processBlock (*a, ba);
        amptest::processBlock (*b, bb);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (ba.getSample (1, i), bb.getSample (1, i));
    }
}

TEST (Delays, MixLaw)
{
    EXPECT_EQ (DelayGear::mixFor (0.0f), 0.0f);
    // The law is not linear below 50: 25 maps to 0.06, while 50, 80 and 100 map to themselves over
    // 100.
    EXPECT_NEAR (DelayGear::mixFor (25.0f), 0.06f, 1.0e-4f);
    EXPECT_EQ (DelayGear::mixFor (50.0f), 0.5f);
    EXPECT_EQ (DelayGear::mixFor (80.0f), 0.8f);
    EXPECT_EQ (DelayGear::mixFor (100.0f), 1.0f);

    struct Case
    {
        float mix, dry, wet;
    };
    // The expected gains agree with cos and sin of mixFor × pi / 2: at mix 50, 0.5 × pi / 2 = pi /
    // 4 gives 0.7071 for both dry and wet.
    const float half = std::sin (juce::MathConstants<float>::pi / 4.0f);
    for (const auto c : { Case { 0.0f, 1.0f, 0.0f }, Case { 50.0f, half, half }, Case { 100.0f, 0.0f, 1.0f } })
    {
        SCOPED_TRACE (c.mix);
        auto gear = effecttest::make ("Delay");
        set (*gear, "mix", c.mix);
        set (*gear, "feedback", 0.0f);
        set (*gear, "delay", 100.0f);
        gear->prepare ({ 44100.0, 4096, 2 });
        const auto out = playImpulse (*gear, 8000, 0);
        EXPECT_NEAR (out[0], c.dry, 1.0e-5f);
        // 100 ms at 44100 Hz is 4410 samples.
        EXPECT_NEAR (out[4410], c.wet, 1.0e-4f);
    }
}

TEST (Delays, WidthDelaysTheSecondChannelOnly)
{
    auto gear = effecttest::make ("Delay");
    wetOnly (*gear);
    set (*gear, "delay", 100.0f);
    set (*gear, "width", 100.0f);
    gear->prepare ({ 44100.0, 4096, 2 });
    EXPECT_EQ (loudest (playImpulse (*gear, 8000, 0, 0)), 4410);
    // Preparing again clears the line, so channel 1 hears a fresh impulse; playImpulse returns one
    // channel per call.
    gear->prepare ({ 44100.0, 4096, 2 });
    // Width 100 adds 441 samples (10 ms at 44100 Hz) to channel 1 only.
    EXPECT_EQ (loudest (playImpulse (*gear, 8000, 0, 1)), 4410 + 441);
    // A mono block runs channel 0 only: width changes nothing.
    gear->prepare ({ 44100.0, 4096, 1 });
    EXPECT_EQ (loudest (playImpulse (*gear, 8000, 0, 0, 1)), 4410);
}

TEST (Delays, SecondAndThirdTapsSoundWithTheirLevels)
{
    auto gear = effecttest::make ("Delay");
    wetOnly (*gear);
    set (*gear, "delay", 100.0f);
    set (*gear, "delay2", 200.0f);
    set (*gear, "delay3", 0.0f);
    set (*gear, "level3", 100.0f); // a zero time silences the tap whatever its level
    gear->prepare ({ 44100.0, 4096, 2 });
    auto out = playImpulse (*gear, 10000);
    // 200 ms is 8820 samples; as made, the second tap's level is 0 and it stays silent.
    EXPECT_NEAR (out[8820], 0.0f, 1.0e-6f); // level2 0
    // With wet only, sample 0 carries no dry signal.
    EXPECT_NEAR (out[0], 0.0f, 1.0e-6f);
    set (*gear, "level2", 50.0f);
    gear->prepare ({ 44100.0, 4096, 2 });
    out = playImpulse (*gear, 10000);
    // Level 50 gives half the unit impulse: the level acts as a linear percentage.
    EXPECT_NEAR (out[8820], 0.5f, 1.0e-4f);
}

TEST (Delays, NonFiniteInputDoesNotStick)
{
    for (const char* id : { "Delay", "SpindrelTS" })
    {
        SCOPED_TRACE (id);
        auto gear = effecttest::make (id);
        // Full feedback keeps recirculating whatever enters the line, so a NaN or infinity that
        // stuck would show in every later block.
        set (*gear, "feedback", 100.0f);
        gear->prepare ({ 44100.0, 512, 2 });
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        // NaN on channel 0 and infinity on channel 1, at different samples.
        buffer.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
        buffer.setSample (1, 11, std::numeric_limits<float>::infinity());
        amptest::processBlock (*gear, buffer);
        for (int b = 0; b < 400; ++b)
        {
            buffer.clear();
            amptest::processBlock (*gear, buffer);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i))) << b;
        }
    }
}

TEST (Delays, ProcessingAndTempoChangesAllocateNothing)
{
    for (const char* id : { "Spindrel", "Delay", "SpindrelTS", "DelayTS" })
    {
        SCOPED_TRACE (id);
        auto gear = effecttest::make (id);
        gear->prepare ({ 48000.0, 256, 2 });
        juce::AudioBuffer<float> buffer (2, 256);
        amptest::TestSignal signal (48000.0);
        juce::Array<juce::RangedAudioParameter*> params;
        // "power" is left out of the parameters cycled below.
        for (const auto& pid : gear->getParameterManager()->parameterIds)
            if (pid != "power")
                params.add (amptest::parameter (*gear, pid));

        // The counter is created after all setup, including the parameter list, so only the loop
        // is measured.
        testkit::AllocationCounter counter;
        for (int block = 0; block < 400; ++block)
        {
            // The tempo changes every 7 blocks and stays within 40 to 299 BPM: block 7 gives 40 +
            // 37 = 77, and block 14 gives 114.
            gear->setBpm (40 + (block / 7 * 37) % 260);
            // Parameters are moved in turn to normalised values in steps of 0.1; for example,
            // block 3 gives 21 % 11 = 10, so 1.0.
            params[block % params.size()]->setValueNotifyingHost ((float) ((block * 7) % 11) / 10.0f);
            signal.fill (buffer);
            amptest::processBlock (*gear, buffer);
        }
        EXPECT_EQ (counter.count(), 0);
    }
}
