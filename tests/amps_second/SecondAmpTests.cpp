// The Pindlewick, Sybrand, Yolvek, Brindor, Vaylith and Zentor: channel selection and its
// fades, the knob laws that differ from the generic engine's, power bypass and
// allocation-free processing.
#include "gear/amps/Brindor.h"
#include "gear/amps/Pindlewick.h"
#include "gear/amps/Sybrand.h"
#include "gear/amps/Vaylith.h"
#include "gear/amps/Yolvek.h"
#include "gear/amps/Zentor.h"
#include "tests/testkit/ModelDocuments.h"
#include "dsp/DspMath.h"
#include "tests/amps/AmpTestKit.h"

using namespace amptest;

namespace
{
// A model id paired with a list of Settings, each applied as a whole to select one channel. The
// allocation test walks through these lists.
struct AmpChannels
{
    const char* modelId;
    std::vector<Settings> channels;
};

// The channels are reached in different ways. Pindlewick combines chan and boost. The radio pairs
// of Yolvek and Brindor turn one button off before turning the other on. Sybrand, Vaylith and
// Zentor each write a single selector.
const AmpChannels amps[] = {
    { "Pindlewick", { { { "chan", 1.0f } }, { { "boost", 1.0f } }, { { "chan", 0.0f }, { "boost", 0.0f } } } },
    { "Sybrand", { { { "channel", 1.0f } }, { { "channel", 2.0f } }, { { "channel", 0.0f } } } },
    { "Yolvek", { { { "a", 0.0f }, { "b", 1.0f } }, { { "b", 0.0f }, { "a", 1.0f } } } },
    { "Brindor", { { { "crunch", 0.0f }, { "clean", 1.0f } }, { { "clean", 0.0f }, { "crunch", 1.0f } } } },
    { "Vaylith", { { { "channel", 0.0f } }, { { "channel", 1.0f } } } },
    { "Zentor", { { { "channel", 0.0f } }, { { "channel", 1.0f } } } },
};

// Builds the gear through the amp factory and checks that it has the expected concrete type.
// release() hands ownership from the base pointer to the typed one, so the object ends up owned by
// exactly one unique_ptr.
template <typename Gear>
std::unique_ptr<Gear> make (const char* modelId)
{
    auto gear = createAmpGear (modelId);
    auto* typed = dynamic_cast<Gear*> (gear.get());
    EXPECT_NE (typed, nullptr) << modelId;
    gear.release();
    return std::unique_ptr<Gear> (typed);
}

// Runs blocks of silence until the switcher's fade has gone down and come back up; returns
// the samples the fade-out took.
int runChannelFade (GearProcessor& gear, AmpChannelSwitcher& switcher)
{
    // Uses 64-sample blocks, with at most 400 blocks (25,600 samples) before giving up.
    juce::AudioBuffer<float> buffer (2, 64);
    int samples = 0;
    bool wentDown = false;
    // Stops once the fade has dipped and its gain has climbed back to exactly 1.0.
    for (int i = 0; i < 400 && ! (wentDown && switcher.getFadeGain() == 1.0f); ++i)
    {
        buffer.clear();
        processBlock (gear, buffer);
        // Samples are counted up to and including the block in which the fade is first seen rising
        // again. That is the time the fade-out took, rounded up to whole 64-sample blocks.
        if (! wentDown)
            samples += 64;
        wentDown = wentDown || switcher.getFadeTarget() == 1.0f && switcher.getFadeGain() < 1.0f;
    }
    // Returns -1 when no dip was seen within 400 blocks.
    return wentDown ? samples : -1;
}
} // namespace

// For each model, the gear's name and the type of its parameter state both equal the model id, and
// its layout is an AmpPanel.
TEST (SecondAmps, FactoryBuildsEveryModelWithItsNameAndLayout)
{
    for (const auto& amp : amps)
    {
        SCOPED_TRACE (amp.modelId);
        auto gear = makeGear (amp.modelId);
        ASSERT_NE (gear, nullptr);
        EXPECT_EQ (gear->getName(), amp.modelId);
        EXPECT_EQ (gear->getParameterManager()->valueTreeState.state.getType().toString(), amp.modelId);
        EXPECT_TRUE (gear->getLayoutXml().contains ("AmpPanel"));
    }
}

TEST (SecondAmps, PowerOffPassesTheBlockUnchanged)
{
    for (const auto& amp : amps)
    {
        SCOPED_TRACE (amp.modelId);
        expectPowerOffBypass (*makeGear (amp.modelId), { 0.0f, 0.5f });
    }
}

TEST (SecondAmps, ProcessingAllocatesNothingThroughKnobChannelAndOversamplingChanges)
{
    for (const auto& amp : amps)
    {
        SCOPED_TRACE (amp.modelId);
        expectProcessingAllocatesNothing (*makeGear (amp.modelId), amp.channels, 120, 40);
    }
}

// Prepares for a single channel at 48 kHz and runs 40 blocks at oversampling index 1. Only the
// last block's samples are checked for finiteness.
TEST (SecondAmps, MonoBlocksStayFinite)
{
    for (const auto& amp : amps)
    {
        SCOPED_TRACE (amp.modelId);
        auto gear = makeGear (amp.modelId);
        gear->prepare ({ 48000.0, 256, 1 });
        juce::AudioBuffer<float> buffer (1, 256);
        TestSignal signal (48000.0);
        for (int b = 0; b < 40; ++b)
        {
            signal.fill (buffer);
            processBlock (*gear, buffer, 1);
        }
        for (int i = 0; i < 256; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (0, i)));
    }
}

//==============================================================================
TEST (Pindlewick, ChanAndBoostSelectTheChannelAndEveryRequestFades)
{
    // The gear starts on channel 0, the clean one.
    auto gear = make<PindlewickProcessor> ("Pindlewick");
    gear->prepare ({ 44100.0, 64, 2 });
    auto& switcher = gear->getSwitcher();
    EXPECT_EQ (switcher.getCurrentChannel(), 0);

    // The channel follows chan and boost as 0 when chan is 0, 1 for chan without boost, and 2 for
    // chan with boost.
    set (*gear, "boost", 1.0f); // chan 0: still the clean channel, but faded and rebuilt
    EXPECT_EQ (switcher.getRequestedChannel(), 0);
    // exchange reads the flag and clears it in one step, so a later request starts from 0.
    EXPECT_EQ (gear->panelRebuildRequest.exchange (0), 1);
    // The fade lasts 4410 samples, 0.1 s at 44.1 kHz. A fade-out of more than 4000 counted samples
    // shows that the dip took most of that time.
    EXPECT_EQ (switcher.getFadeLength(), 4410);
    EXPECT_GT (runChannelFade (*gear, switcher), 4000);
    EXPECT_EQ (switcher.getCurrentChannel(), 0);

    set (*gear, "chan", 1.0f);
    EXPECT_EQ (switcher.getRequestedChannel(), 2);
    set (*gear, "boost", 0.0f);
    EXPECT_EQ (switcher.getRequestedChannel(), 1);
    runChannelFade (*gear, switcher);
    EXPECT_EQ (switcher.getCurrentChannel(), 1);
}

// The two lead channels share a taper: gain knob 5 → 0.5, 7.5 → 0.64, 10 → 0.78. The clean channel
// reaches the full 1.0 at 10.
TEST (Pindlewick, LeadGainTaperAndMasterBoost)
{
    auto gear = make<PindlewickProcessor> ("Pindlewick");
    for (int ch : { 1, 2 })
    {
        auto& lead = gear->getChannel (ch);
        EXPECT_FLOAT_EQ (lead.gainProportion (10.0f), 0.78f);
        EXPECT_FLOAT_EQ (lead.gainProportion (7.5f), 0.64f);
        EXPECT_FLOAT_EQ (lead.gainProportion (5.0f), 0.5f);
    }
    EXPECT_FLOAT_EQ (gear->getChannel (0).gainProportion (10.0f), 1.0f);

    // Master boost: none at or below 3, +16 / +38 / +32 dB at 10.
    const float boosts[] = { 16.0f, 38.0f, 32.0f };
    for (int ch = 0; ch < 3; ++ch)
    {
        auto& channel = gear->getChannel (ch);
        EXPECT_EQ (channel.masterBoostFor (0.3f), 1.0f);
        EXPECT_NEAR (juce::Decibels::gainToDecibels (channel.masterBoostFor (1.0f)), boosts[ch], 1.0e-3f);
    }
    // masterClean reaches only channel 0, and channel 1 keeps its 0.5.
    set (*gear, "masterClean", 10.0f);
    EXPECT_FLOAT_EQ (gear->getChannel (0).getMasterValue(), 1.0f);
    EXPECT_FLOAT_EQ (gear->getChannel (1).getMasterValue(), 0.5f);
}

//==============================================================================
TEST (Sybrand, PrefixedKnobsReachTheirChannelAndTheLayoutFollowsTheRequest)
{
    // A _CR_ id reaches only channel 1. Channel 0 keeps the value its own taper gives the default
    // knob of 2.5.
    auto gear = make<SybrandProcessor> ("Sybrand");
    set (*gear, "_CR_master", 10.0f);
    EXPECT_FLOAT_EQ (gear->getChannel (1).getMasterValue(), 1.0f);
    EXPECT_FLOAT_EQ (gear->getChannel (0).getMasterValue(), gear->getChannel (0).masterPositionFor (2.5f));

    // Requesting channel 2 is enough to change the layout: the knobs become _CL_ ids, while power
    // and channel stay unprefixed.
    set (*gear, "channel", 2.0f);
    const auto layout = gear->getLayoutXml();
    EXPECT_TRUE (layout.contains ("id=\"_CL_focus\""));
    EXPECT_TRUE (layout.contains ("id=\"_CL_low\""));
    EXPECT_TRUE (layout.contains ("id=\"power\""));
    EXPECT_TRUE (layout.contains ("id=\"channel\""));
    EXPECT_FALSE (layout.contains ("id=\"focus\""));
}

// Channel 0's master taper is steep at the bottom: 2.5 → ≈0.01, 5 → 0.5, 10 → 1. Channel 1 maps
// 2.5 to 0.25, so it looks linear there.
TEST (Sybrand, LeadMasterTaperFocusAndBoost)
{
    auto gear = make<SybrandProcessor> ("Sybrand");
    auto& lead = gear->getChannel (0);
    EXPECT_NEAR (lead.masterPositionFor (2.5f), 0.01f, 2.0e-4f);
    EXPECT_FLOAT_EQ (lead.masterPositionFor (5.0f), 0.5f);
    EXPECT_FLOAT_EQ (lead.masterPositionFor (10.0f), 1.0f);
    EXPECT_NEAR (lead.getMasterValue(), 0.01f, 2.0e-4f); // the default 2.5
    EXPECT_FLOAT_EQ (gear->getChannel (1).masterPositionFor (2.5f), 0.25f);

    // Focus at 5 leaves the post-tone gain at 1. At 10 the gain falls to 0.75 on channel 0 and 0.5
    // on channel 2, and stays at 1.0 on channel 1. The order of ids (_LD_, _CR_, _CL_) matches
    // channels 0, 1 and 2.
    const float focusTop[] = { 0.75f, 1.0f, 0.5f };
    const char* focusIds[] = { "_LD_focus", "_CR_focus", "_CL_focus" };
    for (int ch = 0; ch < 3; ++ch)
    {
        set (*gear, focusIds[ch], 5.0f);
        EXPECT_FLOAT_EQ (gear->getChannel (ch).getPostToneGain(), 1.0f);
        set (*gear, focusIds[ch], 10.0f);
        EXPECT_FLOAT_EQ (gear->getChannel (ch).getPostToneGain(), focusTop[ch]);
    }

    // Boost from master 6 (lead, clean) or 2.5 (crunch): +2, +2, +8 dB at the top.
    const float boosts[] = { 2.0f, 2.0f, 8.0f };
    for (int ch = 0; ch < 3; ++ch)
    {
        auto& channel = gear->getChannel (ch);
        EXPECT_EQ (channel.masterBoostFor (ch == 1 ? 0.25f : 0.6f), 1.0f);
        EXPECT_NEAR (juce::Decibels::gainToDecibels (channel.masterBoostFor (1.0f)), boosts[ch], 1.0e-3f);
    }
}

//==============================================================================
TEST (Yolvek, MasterPlaysItsKnobFromTheStart)
{
    // Both channels start at the position the default master knob of 5 maps to: 0.5^(1/0.1879018),
    // which is about 0.025.
    auto gear = make<YolvekProcessor> ("Yolvek");
    for (int ch : { 0, 1 })
        EXPECT_FLOAT_EQ (gear->getChannel (ch).getMasterValue(), YolvekChannel::masterPositionFor (5.0f));
    EXPECT_NEAR (YolvekChannel::masterPositionFor (5.0f), std::pow (0.5f, 1.0f / 0.1879018f), 1.0e-6f);
}

TEST (Yolvek, RadioButtonsSelectOnlyAtOneAndEveryRequestFades)
{
    auto gear = make<YolvekProcessor> ("Yolvek");
    gear->prepare ({ 44100.0, 64, 2 });
    auto& switcher = gear->getSwitcher();

    // Calling parameterChanged directly lets a value reach the gear even when it matches the one
    // the parameter already holds.
    gear->parameterChanged ("a", 1.0f); // already playing: fades anyway
    EXPECT_EQ (gear->panelRebuildRequest.exchange (0), 1);
    EXPECT_GT (runChannelFade (*gear, switcher), 0);
    EXPECT_EQ (switcher.getCurrentChannel(), 0);

    // The flag was cleared by the exchange above and stays 0, so turning a button off requests
    // nothing.
    gear->parameterChanged ("b", 0.0f);
    EXPECT_EQ (gear->panelRebuildRequest.load(), 0);
    set (*gear, "b", 1.0f);
    EXPECT_EQ (switcher.getRequestedChannel(), 1);
    // With channel 1 requested, the knobs show as _CR_ ids, while the radio button "a" stays
    // unprefixed.
    EXPECT_TRUE (gear->getLayoutXml().contains ("id=\"_CR_gain\""));
    EXPECT_TRUE (gear->getLayoutXml().contains ("id=\"_CR_agrr\""));
    EXPECT_TRUE (gear->getLayoutXml().contains ("id=\"a\""));

    set (*gear, "_CR_master", 10.0f);
    EXPECT_FLOAT_EQ (gear->getChannel (1).getMasterValue(), 1.0f);
    EXPECT_FLOAT_EQ (gear->getChannel (0).getMasterValue(), YolvekChannel::masterPositionFor (5.0f));
    // aggressionGain gives 8.68 at 2 and a negative value at 3.
    EXPECT_FLOAT_EQ (YolvekChannel::aggressionGain (2), 8.68f);
    EXPECT_LT (YolvekChannel::aggressionGain (3), 0.0f);
}

//==============================================================================
TEST (Brindor, VoicingLawsAndChannelButtons)
{
    // The shape law is 2.2 dB at 0, 0 dB at 5 and -1.5 dB at 10. The ride law is -1.5 dB at 10
    // and, subtracting the shape's -1.5 from -2.7, -1.2 dB at 0.
    auto gear = make<BrindorProcessor> ("Brindor");
    auto& lead = gear->getLeadChannel();

    EXPECT_FLOAT_EQ (Brindor::shapeGainDb (10.0f), -1.5f);
    EXPECT_FLOAT_EQ (Brindor::shapeGainDb (0.0f), 2.2f);
    EXPECT_FLOAT_EQ (Brindor::shapeGainDb (5.0f), 0.0f);
    EXPECT_FLOAT_EQ (Brindor::rideGainDb (0.0f) + Brindor::shapeGainDb (10.0f), -2.7f);
    EXPECT_FLOAT_EQ (Brindor::rideGainDb (10.0f), -1.5f);

    // The lead switch sets how many gain stages the lead channel runs, 3 when off and 8 when on.
    // It acts before any prepare.
    set (*gear, "lead", 0.0f);
    EXPECT_EQ (lead.getActiveStages(), 3);
    set (*gear, "lead", 1.0f);
    EXPECT_EQ (lead.getActiveStages(), 8);
    set (*gear, "bright", 1.0f);
    EXPECT_TRUE (lead.isBright());

    gear->prepare ({ 44100.0, 64, 2 });
    auto& switcher = gear->getSwitcher();
    set (*gear, "clean", 1.0f);
    EXPECT_EQ (switcher.getRequestedChannel(), 1);
    runChannelFade (*gear, switcher);
    EXPECT_EQ (switcher.getCurrentChannel(), 1);
    set (*gear, "clean", 0.0f); // re-sends the stored channel: one more fade
    EXPECT_EQ (switcher.getRequestedChannel(), 1);
    EXPECT_GT (runChannelFade (*gear, switcher), 0);
    // The flag was never cleared in this test and is still 0, so neither clean request asked for a
    // panel rebuild.
    EXPECT_EQ (gear->panelRebuildRequest.load(), 0);
}

//==============================================================================
TEST (Vaylith, VintageTrebleMovesTheTrebleFilter)
{
    // The vintage treble law is symmetric around the middle: 3675.22 Hz at both ends of the knob,
    // dipping to 1375.22 Hz at 5.
    EXPECT_NEAR (VaylithChannel::vintageTrebleFrequency (0.0f), 3675.22f, 1.0e-3f);
    EXPECT_NEAR (VaylithChannel::vintageTrebleFrequency (10.0f), 3675.22f, 1.0e-3f);
    EXPECT_NEAR (VaylithChannel::vintageTrebleFrequency (5.0f), 1375.22f, 1.0e-3f);

    auto gear = make<VaylithProcessor> ("Vaylith");
    set (*gear, "_LD_treble", 10.0f);
    EXPECT_NEAR (gear->getChannel (0).getTrebleFrequency(), 3675.22f, 1.0e-3f);
    // Channel 1's treble at 0 gives 1821.65 Hz, not the vintage law's 3675.22, so that channel
    // follows another law.
    set (*gear, "_CR_treble", 0.0f);
    EXPECT_NEAR (gear->getChannel (1).getTrebleFrequency(), 1821.65f, 1.0e-3f);
    // Knob changes leave the channel alone: channel 1 is both requested and playing.
    EXPECT_EQ (gear->getSwitcher().getCurrentChannel(), 1);
    EXPECT_EQ (gear->getSwitcher().getRequestedChannel(), 1);
}

// The ends of the channel rocker as its panel names them: 1 (top, "MODERN") plays the knobs
// captioned MODERN ("_CR_"), 0 (bottom, "VINTAGE") those captioned VINTAGE ("_LD_").
TEST (Vaylith, ChannelOnePlaysTheModernKnobsAndZeroTheVintageOnes)
{
    const struct
    {
        float channel;
        const char *heard, *unheard;
    } cases[] = { { 1.0f, "_CR_master", "_LD_master" }, { 0.0f, "_LD_master", "_CR_master" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.heard);
        // The output's RMS over a second of plucked notes with one knob at a value, after the
        // fade of the channel change.
        const auto level = [&] (const char* id, float value)
        {
            // Builds a new gear for each measurement, so that every level starts from the same
            // state.
            auto gear = makeGear ("Vaylith");
            set (*gear, "channel", c.channel);
            set (*gear, id, value);
            gear->prepare ({ 44100.0, 512, 2 });
            juce::AudioBuffer<float> buffer (2, 512);
            TestSignal signal;
            double sum = 0.0;
            // The first 20 blocks (10,240 samples, about 0.23 s) cover the channel fade and are
            // skipped. The next 86 blocks (44,032 samples, about one second) are measured.
            for (int b = 0; b < 20 + 86; ++b)
            {
                signal.fill (buffer);
                processBlock (*gear, buffer);
                for (int i = 0; b >= 20 && i < 512; ++i)
                    sum += (double) buffer.getSample (0, i) * buffer.getSample (0, i);
            }
            // Gives the RMS of the left channel over the measured blocks.
            return std::sqrt (sum / (86.0 * 512.0));
        };
        // The knob of the playing channel more than doubles the level between 1 and 10, while the
        // other channel's knob moves it by less than 1e-6.
        EXPECT_GT (level (c.heard, 10.0f), 2.0 * level (c.heard, 1.0f));
        EXPECT_NEAR (level (c.unheard, 10.0f), level (c.unheard, 1.0f), 1.0e-6);
    }
}

TEST (Vaylith, OversamplingChangeFadesOutReprepareAndFadesIn)
{
    auto gear = make<VaylithProcessor> ("Vaylith");
    // Uses 441-sample blocks, 10 ms at 44.1 kHz. The core's fade lasts 8820 samples, 0.2 s.
    gear->prepare ({ 44100.0, 441, 2 });
    const auto& core = gear->getChannel (1).getAmpCore();
    EXPECT_EQ (core.getFadeLength(), 8820);

    juce::AudioBuffer<float> buffer (2, 441);
    int samples = 0;
    // Stops on the switch to index 2, or after a second of audio (44,100 samples).
    while (core.getCurrentIndex() != 2 && samples < 44100)
    {
        buffer.clear();
        processBlock (*gear, buffer, 2);
        samples += 441;
    }
    // The new index arrives after exactly 8820 samples, 20 blocks, which is one fade length. By
    // then the stages run at 44,100 × 4 = 176,400 Hz.
    EXPECT_EQ (samples, 8820);
    EXPECT_EQ (core.getCurrentIndex(), 2);
    EXPECT_FLOAT_EQ (gear->getChannel (1).getGainStages().stages[0].sampleRate, 176400.0f);
}

//==============================================================================
TEST (Zentor, MasterLawStopsAtSevenAndAHalf)
{
    // The second argument is where the law stops. With 7.5, the knob at 10 gives exactly what 7.5
    // gives: position 0.75, drive 0.125, level 0.6. At 5 the drive is 0.1 and the level 1.0.
    const auto top = StageKitChannel::masterFor (10.0f, 7.5f);
    const auto high = StageKitChannel::masterFor (7.5f, 7.5f);
    EXPECT_EQ (top.position, high.position);
    EXPECT_EQ (top.positiveDrive, high.positiveDrive);
    EXPECT_EQ (top.positiveLevel, high.positiveLevel);
    EXPECT_FLOAT_EQ (top.position, 0.75f);
    EXPECT_FLOAT_EQ (top.positiveDrive, 0.125f);
    EXPECT_FLOAT_EQ (top.positiveLevel, 0.6f);
    const auto mid = StageKitChannel::masterFor (5.0f, 7.5f);
    EXPECT_FLOAT_EQ (mid.positiveDrive, 0.1f);
    EXPECT_FLOAT_EQ (mid.positiveLevel, 1.0f);
    // The Vaylith's law runs to the end of the knob.
    EXPECT_FLOAT_EQ (StageKitChannel::masterFor (10.0f, 10.0f).positiveLevel, 0.2f);
}

TEST (Zentor, GainTapers)
{
    auto gear = make<ZentorProcessor> ("Zentor");
    auto& rhythm = gear->getChannel (0);
    auto& lead = gear->getChannel (1);
    using ModellingDSP::KorvaneDSP::StereoGainStage;

    // At gain 10 the rhythm channel drives at 44.288 dB. The lead drives at 53 dB with -36 dB of
    // compensation. Rhythm gain 5 maps to position 0.671.
    const auto rhythmTop = StereoGainStage::taperFor (rhythm.getStageSettings(), rhythm.gainPositionFor (10.0f));
    EXPECT_NEAR (juce::Decibels::gainToDecibels (rhythmTop.drive), 44.288f, 0.01f);
    const auto leadTop = StereoGainStage::taperFor (lead.getStageSettings(), lead.gainPositionFor (10.0f));
    EXPECT_NEAR (juce::Decibels::gainToDecibels (leadTop.drive), 53.0f, 0.01f);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (leadTop.compensation), -36.0f, 0.01f);
    EXPECT_NEAR (rhythm.gainPositionFor (5.0f), 0.671f, 1.0e-4f);

    // The mid weight is 0.09 at 5 and 0.4 at 10 on the rhythm channel, and 0 at 0 and 0.22 at 5 on
    // the lead.
    EXPECT_NEAR (rhythm.midWeightFor (5.0f), 0.09f, 1.0e-5f);
    EXPECT_NEAR (rhythm.midWeightFor (10.0f), 0.4f, 1.0e-5f);
    EXPECT_NEAR (lead.midWeightFor (5.0f), 0.22f, 1.0e-5f);
    EXPECT_NEAR (lead.midWeightFor (0.0f), 0.0f, 1.0e-6f);

    EXPECT_FALSE (rhythm.isEqualiserOn());
    EXPECT_TRUE (lead.isEqualiserOn());
    EXPECT_FALSE (rhythm.getStageSettings().inputFilterOn);
    // britelead at 1 leaves the lead channel's input filter off.
    set (*gear, "britelead", 1.0f);
    EXPECT_FALSE (lead.getStageSettings().inputFilterOn);
}

//==============================================================================
namespace
{
// The parameters a built-in document declares, in document order, read from the XML itself.
std::vector<ParameterSpec> documentedParameters (const char* modelId)
{
    // Returns an empty list when the model has no document or its XML fails to parse, and the
    // caller's ASSERT then stops on it.
    std::vector<ParameterSpec> specs;
    const char* document = parametersOfModel (modelId);
    if (document == nullptr)
        return specs;
    auto xml = juce::parseXML (juce::String::fromUTF8 (document));
    if (xml == nullptr)
        return specs;
    for (auto* e : xml->getChildWithTagNameIterator ("parameter"))
    {
        // Attributes that are absent take defaults: type float, min 0, max 1, default 0, interval
        // 0.01. A parameter counts as an int only when its type is exactly "int".
        ParameterSpec spec { e->getStringAttribute ("id"), e->getStringAttribute ("type", "float") == "int",
                             (float) e->getDoubleAttribute ("min", 0.0), (float) e->getDoubleAttribute ("max", 1.0),
                             (float) e->getDoubleAttribute ("default", 0.0) };
        spec.interval = (float) e->getDoubleAttribute ("interval", 0.01);
        specs.push_back (spec);
    }
    return specs;
}
} // namespace

TEST (SecondAmps, ParameterSetsAreAsDocumented)
{
    for (const char* id : { "Pindlewick", "Sybrand", "Yolvek", "Brindor", "Vaylith", "Zentor" })
    {
        SCOPED_TRACE (id);
        const auto specs = documentedParameters (id);
        ASSERT_FALSE (specs.empty());
        // Every head has its power switch first, on by default.
        EXPECT_EQ (specs.front().id, "power");
        EXPECT_TRUE (specs.front().isInt);
        EXPECT_EQ (specs.front().defaultValue, 1.0f);
        // The gear's parameters are compared with the list read from the document.
        expectParameterSet (*makeGear (id), specs);
    }
}
