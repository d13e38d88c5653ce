// The capture-based amps: factory data, the presence and depth laws, trim and tone band,
// power bypass, allocation-free processing and the control sweep.
#include "players/DoravoExtra.h"
#include "players/PlayerGearFactory.h"
#include "core/GearFactory.h"
#include "tests/testkit/ModelDocuments.h"
#include "tests/amps/AmpSweep.h"
#include "tests/testkit/GuitarSignal.h"

#include <cmath>

using namespace amptest;

namespace
{
// Expected factory data for one capture model: trimGain is the linear trim the gear reports,
// bandOn is the tone band's single on flag, and presMax and depthMax are the dB ceilings that the
// capture settings hand to the presence and depth laws.
struct CaptureAmpCase
{
    const char* modelId;
    float trimGain;
    bool bandOn;
    float presMax, depthMax;
};

// One row per model built by the player factory; every test that loops over this table covers all
// five models, so a new capture amp needs a row here.
const CaptureAmpCase captureAmps[] = {
    { "Wembrin", 0.7943282f, false, 6.0f, 6.0f }, { "Cadrow", 0.5623413f, true, 6.0f, 7.0f },
    { "Imbrel", 0.4466836f, true, 6.0f, 6.0f },   { "Prosk", 0.3162278f, true, 12.0f, 9.0f },
    { "Faldric", 0.2511886f, true, 9.0f, 6.0f },
};

// Casts before releasing ownership: if the factory returned some other gear, the original
// unique_ptr still deletes it on return, the failure is recorded and the caller gets null.
std::unique_ptr<DoravoExtraProcessor> makeCaptureAmp (const char* modelId)
{
    auto gear = createPlayerGear (modelId);
    auto* typed = dynamic_cast<DoravoExtraProcessor*> (gear.get());
    EXPECT_NE (typed, nullptr) << modelId;
    if (typed == nullptr)
        return nullptr;
    // Moves ownership from the base pointer to the typed one; both refer to the same object, so it
    // is deleted once, through the typed pointer.
    gear.release();
    return std::unique_ptr<DoravoExtraProcessor> (typed);
}

// A gear whose capture image is refused: the player passes its input, leaving trim and band.
std::unique_ptr<DoravoExtraProcessor> makeWithoutCapture (float trimDb, std::initializer_list<float> band)
{
    // Any bytes that fail capture parsing serve here; sizeof counts the terminating null, so the
    // processor receives all fourteen bytes.
    const char junk[] = "not a capture";
    return std::make_unique<DoravoExtraProcessor> ("Test", "", junk, sizeof (junk), trimDb, juce::Array<float> (band));
}

// Writes the same 0.5-amplitude sine to every channel, so its RMS is 0.5 / sqrt(2), about 0.354,
// the figure the tone band checks compare against.
void sine (juce::AudioBuffer<float>& buffer, double frequency, double rate = 48000.0)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i,
                              0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate));
}

// Measures only the second half so that a filter's start-up transient does not count; for 4800
// samples that is samples 2400 to 4799, and an odd count gives the extra sample to the tail.
float rmsOfTail (const juce::AudioBuffer<float>& buffer, int channel)
{
    const int n = buffer.getNumSamples();
    return buffer.getRMSLevel (channel, n / 2, n - n / 2);
}
} // namespace

// Each gear must carry the model id as its name and as its parameter tree's type, the layout the
// documents give that model, a loaded capture, and the table's trim, band flag and owner values.
TEST (CaptureAmps, FactoryBuildsEachModelFromItsEmbeddedCapture)
{
    for (const auto& amp : captureAmps)
    {
        SCOPED_TRACE (amp.modelId);
        auto gear = makeCaptureAmp (amp.modelId);
        ASSERT_NE (gear, nullptr);
        EXPECT_EQ (gear->getName(), amp.modelId);
        EXPECT_EQ (gear->getParameterManager()->valueTreeState.state.getType().toString(), amp.modelId);
        EXPECT_EQ (gear->getLayoutXml(), layoutOfModel (amp.modelId));
        EXPECT_TRUE (gear->getLayoutXml().isNotEmpty());
        EXPECT_TRUE (gear->isCaptureLoaded());
        EXPECT_NEAR (gear->getTrimGain(), amp.trimGain, 1.0e-6f);
        ASSERT_EQ (gear->getToneBand().getNumGroups(), 1);
        EXPECT_EQ (gear->getToneBand().onFlags[0], amp.bandOn);
        EXPECT_EQ (gear->getPlayer().getSettings().ownerValues[ProfilingPlayer::CaptureFormat::presMax], amp.presMax);
        EXPECT_EQ (gear->getPlayer().getSettings().ownerValues[ProfilingPlayer::CaptureFormat::depthMax], amp.depthMax);

        // The rig's factory reaches the same class.
        EXPECT_NE (dynamic_cast<DoravoExtraProcessor*> (createGear (amp.modelId).get()), nullptr);
    }
}

TEST (CaptureAmps, ParameterSetIsAsDocumented)
{
    // Power is the one entry marked true, with 0, 1 and 1; the eight knob ids share the values 0,
    // 10 and 5, so a knob added to the gear but not listed here fails the check.
    std::vector<ParameterSpec> specs { { "power", true, 0, 1, 1 } };
    for (auto* id : { "gain", "presence", "depth", "master", "bass", "mid", "treble", "tone" })
        specs.push_back ({ id, false, 0, 10, 5 });
    expectParameterSet (*makeCaptureAmp ("Cadrow"), specs);
}

TEST (CaptureAmps, PresenceAndDepthLawsAndKnobsReachThePlayer)
{
    // The law maps a 0..1 position to a linear gain: 0 gives silence, 0.25 gives 0.5, 0.5 gives
    // unity and 1 gives the ceiling, which for a 7 dB ceiling is 10^(7/20), about 2.24.
    EXPECT_EQ (DoravoExtraProcessor::bandGain (0.0f, 7.0f), 0.0f);
    EXPECT_EQ (DoravoExtraProcessor::bandGain (0.25f, 7.0f), 0.5f);
    EXPECT_FLOAT_EQ (DoravoExtraProcessor::bandGain (0.5f, 7.0f), 1.0f);
    EXPECT_NEAR (DoravoExtraProcessor::bandGain (1.0f, 7.0f), std::pow (10.0f, 7.0f / 20.0f), 1.0e-5f);

    auto gear = makeCaptureAmp ("Cadrow");
    gear->prepare ({ 48000.0, 256, 2 });
    // Until a knob moves, the player keeps what reading the capture gave it.
    EXPECT_EQ (gear->getDepthGain(), -1.0f);
    // A reading of 10 is position 1.0, so Cadrow's 7 dB depth ceiling applies in full; a reading
    // of 5 lands at position 0.5, which is unity.
    set (*gear, "depth", 10.0f);
    EXPECT_NEAR (gear->getDepthGain(), std::pow (10.0f, 7.0f / 20.0f), 1.0e-5f);
    set (*gear, "depth", 5.0f);
    EXPECT_FLOAT_EQ (gear->getDepthGain(), 1.0f);
    set (*gear, "depth", 0.0f);
    EXPECT_EQ (gear->getDepthGain(), 0.0f);
    // Presence uses Cadrow's presMax of 6 dB, so full presence gives 10^(6/20), about 2.0.
    set (*gear, "presence", 10.0f);
    EXPECT_NEAR (gear->getPresenceGain(), std::pow (10.0f, 6.0f / 20.0f), 1.0e-5f);
    set (*gear, "bass", 2.0f);
    set (*gear, "mid", 3.0f);
    set (*gear, "treble", 9.0f);

    juce::AudioBuffer<float> buffer (2, 256);
    sine (buffer, 440.0);
    // The stage values are read after a processed block, by which point the knob changes have
    // reached the player.
    processBlock (*gear, buffer);
    const auto& stages = gear->getPlayer().getGainStages();
    for (const auto& stage : stages.stages)
    {
        // Depth was last set to 0, so every stage's low split is silenced; presence at 10 drives
        // the high split to the 6 dB ceiling.
        EXPECT_EQ (stage.lowSplitGain, 0.0f);
        EXPECT_NEAR (stage.highSplitGain, std::pow (10.0f, 6.0f / 20.0f), 1.0e-5f);
    }
    // Tone knobs reach the player as their reading divided by 10, so a reading of 2 becomes 0.2.
    EXPECT_FLOAT_EQ (stages.bassPosition.load(), 0.2f);
    EXPECT_FLOAT_EQ (stages.midPosition.load(), 0.3f);
    EXPECT_FLOAT_EQ (stages.treblePosition.load(), 0.9f);

    // "tone" is on the panel's document only.
    set (*gear, "tone", 0.0f);
    // Moving tone across its whole range must leave depth and the tone positions exactly as they
    // were.
    set (*gear, "tone", 10.0f);
    EXPECT_EQ (gear->getDepthGain(), 0.0f);
    EXPECT_FLOAT_EQ (stages.bassPosition.load(), 0.2f);
    EXPECT_FLOAT_EQ (stages.treblePosition.load(), 0.9f);
}

TEST (CaptureAmps, RefusedCapturePlaysTrimAndToneBandOnly)
{
    // Band off (the Wembrin's): the output is the input times the trim, bit for bit.
    {
        // Exact equality holds only if the refused-capture path applies the trim as one multiply
        // per sample and nothing else touches the signal.
        auto gear = makeWithoutCapture (-2.0f, { 6.0f, 600.0f, 0.7f, 0.0f, 0.0f });
        EXPECT_FALSE (gear->isCaptureLoaded());
        gear->prepare ({ 48000.0, 512, 2 });
        juce::AudioBuffer<float> buffer (2, 512);
        sine (buffer, 1000.0);
        juce::AudioBuffer<float> input (buffer);
        processBlock (*gear, buffer);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ (buffer.getSample (ch, i), input.getSample (ch, i) * gear->getTrimGain());
    }

    // A trim at or below -100 dB silences.
    EXPECT_EQ (makeWithoutCapture (-100.0f, {})->getTrimGain(), 0.0f);

    // The Faldric's high-pass: low end goes, the band's gain value plays no part.
    auto highPassOut = [] (float gainDb, double frequency, int channels)
    {
        // Every call builds a fresh gear, so the outputs differ only by gainDb, frequency and
        // channel count; 4800 samples is a tenth of a second at 48 kHz.
        auto gear = makeWithoutCapture (0.0f, { 1.0f, 110.163f, 0.4460402f, gainDb, 1.0f });
        gear->prepare ({ 48000.0, 4800, (juce::uint32) channels });
        juce::AudioBuffer<float> buffer (channels, 4800);
        sine (buffer, frequency);
        processBlock (*gear, buffer);
        return buffer;
    };
    const auto low = highPassOut (-7.047303f, 20.0, 2), high = highPassOut (-7.047303f, 2000.0, 2);
    // The 20 Hz tail must fall below 5% of the input sine's RMS (0.05 × 0.354, about 0.018), while
    // 2000 Hz keeps that RMS to within 0.01.
    EXPECT_LT (rmsOfTail (low, 0), 0.05f * 0.5f / std::sqrt (2.0f));
    EXPECT_NEAR (rmsOfTail (high, 0), 0.5f / std::sqrt (2.0f), 0.01f);
    // Same filter with a gainDb of 0: sample-for-sample equality with the -7.047303 run shows that
    // the gain value is ignored.
    const auto noGain = highPassOut (0.0f, 20.0, 2);
    const auto mono = highPassOut (-7.047303f, 20.0, 1);
    for (int i = 0; i < 4800; ++i)
    {
        ASSERT_EQ (noGain.getSample (0, i), low.getSample (0, i));
        // A mono block goes through the left filters only, exactly as channel 0 of a stereo one.
        ASSERT_EQ (mono.getSample (0, i), low.getSample (0, i));
    }
}

TEST (CaptureAmps, PowerOffPassesTheBlockUnchanged)
{
    for (const auto& amp : captureAmps)
    {
        SCOPED_TRACE (amp.modelId);
        auto gear = makeCaptureAmp (amp.modelId);
        warmUp (*gear);
        expectPowerOffBypass (*gear, { 0.0f, 0.5f });
    }
}

// The gear's own path (knobs, trim, tone band, oversampling requests) around a player
// that passes its input.
TEST (CaptureAmps, OwnProcessingAllocatesNothingThroughKnobAndOversamplingChanges)
{
    // With the capture refused, the player only passes its input, so this check isolates the
    // gear's own knob, trim, tone band and oversampling handling.
    expectProcessingAllocatesNothing (*makeWithoutCapture (-5.0f, { 6.0f, 97.896f, 0.4187312f, -9.164002f, 1.0f }),
                                      { {} }, 120, 40);
}

TEST (CaptureAmps, ProcessingWithCapturesAllocatesNothing)
{
    for (const auto& amp : captureAmps)
    {
        SCOPED_TRACE (amp.modelId);
        // The same check with each embedded capture loaded, so the player's processing is covered
        // as well.
        expectProcessingAllocatesNothing (*makeCaptureAmp (amp.modelId), { {} }, 120, 40);
    }
}

TEST (CaptureAmps, OversamplingChangeReachesTheCore)
{
    auto gear = makeCaptureAmp ("Prosk");
    gear->prepare ({ 48000.0, 256, 2 });
    juce::AudioBuffer<float> buffer (2, 256);
    // Stops as soon as the core reports index 2; the cap of 200 blocks keeps the test from hanging
    // if the requested setting never arrives, in which case the check below fails.
    for (int b = 0; b < 200 && gear->getPlayer().getCore().getCurrentIndex() != 2; ++b)
    {
        sine (buffer, 220.0);
        processBlock (*gear, buffer, 2);
    }
    EXPECT_EQ (gear->getPlayer().getCore().getCurrentIndex(), 2);
}

TEST (CaptureAmps, SweepStaysFiniteAndBounded)
{
    for (const auto& amp : captureAmps)
    {
        // Each sweep gets its gear from the player factory by id, with 8.0 as the peak limit the
        // result is checked against.
        AmpSweepCase sweep { amp.modelId, { {} }, 8.0f, [] (const juce::String& id) { return createPlayerGear (id); } };
        const auto result = runSweep (sweep);
        EXPECT_TRUE (result.failure.isEmpty()) << amp.modelId << ": " << result.failure;
        EXPECT_LT (result.peak, sweep.peakLimit) << amp.modelId << " loudest at " << result.worst;
        // Every model's sweep must cover 3 × 6 = 18 configurations.
        EXPECT_EQ (result.configurations, 3 * 6);
        // Peaks are printed even when the checks pass, so level drift shows up in the log.
        std::cout << "[ peak     ] " << amp.modelId << ": " << result.peak << " at " << result.worst << std::endl;
    }
}

// At their default settings the capture amps sit at the level of the other amps: a guitar DI
// peaking at 0.7 comes out with a peak between 0.2 and 0.9 and an RMS level within 6 dB of the DI's.
TEST (CaptureAmps, DefaultSettingsKeepAGuitarNearItsOwnLevel)
{
    const auto di = testkit::pluckedStrings (48000.0, 2);
    // Reference RMS over the whole left channel of the DI; the output's RMS is compared against it
    // in dB.
    const float diRms = di.getRMSLevel (0, 0, di.getNumSamples());
    for (const auto& amp : captureAmps)
    {
        SCOPED_TRACE (amp.modelId);
        auto gear = makeCaptureAmp (amp.modelId);
        gear->prepare ({ 48000.0, 256, 2 });
        // out starts as a copy of the DI and is processed in place, so the DI itself stays
        // untouched as the reference.
        auto out = di;
        for (int start = 0; start < out.getNumSamples(); start += 256)
        {
            // The block refers to out's own channels from start onward rather than copying them,
            // so processing writes straight into out; the last block takes whatever remains, e.g.
            // 100 samples when only 100 are left.
            juce::AudioBuffer<float> block (out.getArrayOfWritePointers(), 2, start,
                                            juce::jmin (256, out.getNumSamples() - start));
            processBlock (*gear, block);
        }
        const float peak = out.getMagnitude (0, 0, out.getNumSamples());
        // A ratio of 2 reads as about +6 dB and 0.5 as about -6 dB, so the check accepts an output
        // RMS between roughly half and twice the DI's.
        const float db = juce::Decibels::gainToDecibels (out.getRMSLevel (0, 0, out.getNumSamples()) / diRms);
        std::cout << "[ level    ] " << amp.modelId << ": peak " << peak << ", " << db << " dB against the DI"
                  << std::endl;
        EXPECT_GT (peak, 0.2f);
        EXPECT_LT (peak, 0.9f);
        EXPECT_LT (std::abs (db), 6.0f);
    }
}
