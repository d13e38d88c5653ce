// The amp gears of the frame: parameter sets, names, state round trip, power bypass,
// allocation-free processing, and what is particular to the Torbek+ and the Carvash.
#include "gear/amps/Carvash.h"
#include "gear/amps/Torbek.h"
#include "tests/amps/AmpTestKit.h"

using namespace amptest;

namespace
{
// Step of most continuous knobs in the expected sets below.
constexpr float step = 0.01f;

// Each row gives the id, whether the parameter is an integer switch, its minimum, maximum, default
// and a step. The post knobs default to 3, the point where their drive and level gains are both 1,
// and the two preXPower switches follow ch.
const std::vector<ParameterSpec> torbekParameters {
    { "preRed", false, 0, 10, 5, step },
    { "lowRed", false, 0, 10, 5, step },
    { "midRed", false, 0, 10, 5, step },
    { "highRed", false, 0, 10, 5, step },
    { "postRed", false, 0, 10, 3, 0.00001f },
    { "resonanceRed", false, 0, 10, 5, step },
    { "presenceRed", false, 0, 10, 5, step },
    { "preGreen", false, 0, 10, 5, step },
    { "lowGreen", false, 0, 10, 5, step },
    { "midGreen", false, 0, 10, 5, step },
    { "highGreen", false, 0, 10, 5, step },
    { "postGreen", false, 0, 10, 3, 0.00001f },
    { "resonanceGreen", false, 0, 10, 5, step },
    { "presenceGreen", false, 0, 10, 5, step },
    { "power", true, 0, 1, 1, 0 },
    { "ch", true, 0, 1, 1, 0 },
    { "crunch", true, 0, 1, 1, 0 },
    { "bright", true, 0, 1, 0, 0 },
    { "preGreenPower", true, 0, 1, 0, 0 },
    { "preRedPower", true, 0, 1, 1, 0 },
    { "impedance", false, 0, 200, 100, step },
    { "legacy", false, 0, 10, 1.5f, 0.0001f },
    { "betaImpedance", true, 0, 1, 0, 0 },
    { "post", true, 0, 1, 0, 0 },
};

// The Carvash set: a three-way channel switch, per-channel gain, volume, boost, edge and high-gain
// switches, one shared tone stack with separate clean controls, and six band controls from -12 to
// 12.
const std::vector<ParameterSpec> carvashParameters {
    { "power", true, 0, 1, 1, 0 },
    { "edgelead", true, 0, 1, 0, 0 },
    { "edgerhythm", true, 0, 1, 0, 0 },
    { "shiftlead", true, 0, 1, 0, 0 },
    { "shiftclean", true, 0, 1, 0, 0 },
    { "highgainlead", true, 0, 1, 1, 0 },
    { "highgainrhythm", true, 0, 1, 0, 0 },
    { "gainlead", false, 0, 10, 5, step },
    { "gainrhythm", false, 0, 10, 5, step },
    { "volumelead", false, 0, 10, 4, step },
    { "volumerhythm", false, 0, 10, 4, step },
    { "volumeclean", false, 0, 10, 4, step },
    { "channel", true, 0, 2, 0, 0 },
    { "boostlead", true, 0, 1, 0, 0 },
    { "boostclean", true, 0, 1, 0, 0 },
    { "bright", true, 0, 1, 0, 0 },
    { "presence", false, 0, 10, 5, step },
    { "depth", false, 0, 10, 5, step },
    { "master", false, 0, 10, 5, step },
    { "bass", false, 0, 10, 5, step },
    { "middle", false, 0, 10, 5, step },
    { "treble", false, 0, 10, 5, step },
    { "bassclean", false, 0, 10, 5, step },
    { "middleclean", false, 0, 10, 5, step },
    { "trebleclean", false, 0, 10, 5, step },
    { "b1", false, -12, 12, 0, step },
    { "b2", false, -12, 12, 0, step },
    { "b3", false, -12, 12, 0, step },
    { "b4", false, -12, 12, 0, step },
    { "b5", false, -12, 12, 0, step },
    { "b6", false, -12, 12, 0, step },
};

// A gear under test with its expected parameters and the settings that select each of its
// channels, which the allocation check walks through.
struct AmpCase
{
    const char* modelId;
    const char* displayName;
    const std::vector<ParameterSpec>* parameters;
    std::vector<Settings> channels; // settings that select each channel
};

// The Torbek+ is registered as _Torbek and picks its channel with ch, while the Carvash picks one
// of three with channel.
const AmpCase ampCases[] = {
    { "_Torbek", "Torbek+", &torbekParameters, { { { "ch", 0 } }, { { "ch", 1 } } } },
    { "Carvash", "Carvash", &carvashParameters, { { { "channel", 0 } }, { { "channel", 1 } }, { { "channel", 2 } } } },
};
} // namespace

TEST (AmpGear, ParameterSetsAreExactlyAsDocumented)
{
    for (const auto& amp : ampCases)
    {
        SCOPED_TRACE (amp.modelId);
        // SCOPED_TRACE puts the model id into any failure message, so a mismatch shows which
        // gear's set differs from its table.
        expectParameterSet (*makeGear (amp.modelId), *amp.parameters);
    }
}

TEST (AmpGear, NamesAndModelIds)
{
    // Every registered id must build a gear whose parameter manager is named by that id, so a
    // saved state's type is enough to recreate the same gear.
    const auto ids = getAmpGearModelIds();
    for (const auto& id : ids)
    {
        auto gear = createAmpGear (id);
        ASSERT_NE (gear, nullptr) << id;
        EXPECT_EQ (gear->getParameterManager()->getName(), id); // the state type recreates the gear
        EXPECT_TRUE (gear->getName().isNotEmpty()) << id;
    }
    for (const auto& amp : ampCases)
    {
        EXPECT_TRUE (ids.contains (amp.modelId));
        auto gear = makeGear (amp.modelId);
        EXPECT_EQ (gear->getName(), amp.displayName);
        EXPECT_EQ (gear->getDisplayName(), amp.displayName);
        EXPECT_EQ (gear->getParameterManager()->getName(), amp.modelId);
        EXPECT_EQ (gear->getParameterManager()->valueTreeState.state.getType().toString(), amp.modelId);
        EXPECT_TRUE (gear->getLayoutXml().contains ("<Components>")) << amp.modelId;
        EXPECT_EQ (gear->getBusesLayout().getMainInputChannels(), 2);
    }
    // The lookup is exact: a lower-case id, the id without its leading underscore and the empty id
    // all give null.
    EXPECT_EQ (createAmpGear ("carvash"), nullptr);
    EXPECT_EQ (createAmpGear ("Torbek"), nullptr);
    EXPECT_EQ (createAmpGear (""), nullptr);
    // Each id builds its own concrete class, so the casts below find the right type.
    EXPECT_NE (dynamic_cast<CarvashProcessor*> (createAmpGear ("Carvash").get()), nullptr);
    EXPECT_NE (dynamic_cast<TorbekPlusProcessor*> (createAmpGear ("_Torbek").get()), nullptr);
}

TEST (AmpGear, StateRoundTripRestoresValuesAndTheDsp)
{
    for (const auto& amp : ampCases)
    {
        SCOPED_TRACE (amp.modelId);
        auto source = makeGear (amp.modelId);
        int k = 0;
        for (const auto& spec : *amp.parameters)
        {
            const float span = spec.max - spec.min;
            // Switches move away from their default, so a default at the maximum becomes the
            // minimum; continuous knobs take 13%, 20% and so on up to 69% of their span in turn,
            // so neighbours differ. For example, the first knob, preRed over 0 to 10, is set to
            // 1.3.
            const float value = spec.isInt ? (spec.defaultValue == spec.max ? spec.min : spec.max)
                                           : spec.min + span * (0.13f + 0.07f * (float) (k++ % 9));
            // The two preXPower switches are left out because ch sets them, as the channel
            // selection check shows.
            if (spec.id != "preRedPower" && spec.id != "preGreenPower")
                set (*source, spec.id, value);
        }
        auto* manager = source->getParameterManager();
        // copyState writes the current parameter values into the state tree before it is turned
        // into XML.
        manager->valueTreeState.copyState();
        const auto text = manager->valueTreeState.state.toXmlString();

        auto restored = makeGear (amp.modelId);
        // A second gear takes the XML through replaceState, and every parameter must then read
        // back within 1e-4 of the source.
        restored->getParameterManager()->valueTreeState.replaceState (juce::ValueTree::fromXml (text));
        for (const auto& spec : *amp.parameters)
            EXPECT_NEAR (get (*restored, spec.id), get (*source, spec.id), 1.0e-4f) << spec.id;
    }

    // The restored values reach the DSP through the listeners.
    auto torbek = makeGear ("_Torbek");
    // Choosing green (ch 0) and turning crunch off moves both away from their defaults of 1, so
    // the checks below can only pass if the restored values reached the channels.
    set (*torbek, "ch", 0.0f);
    set (*torbek, "crunch", 0.0f);
    auto torbekState = torbek->getParameterManager()->valueTreeState.copyState().toXmlString();
    // The gear is built directly from its registry row, so only replaceState can carry these
    // settings into its channel objects.
    auto restoredTorbek = std::make_unique<TorbekPlusProcessor> (testkit::registryRow ("_Torbek"));
    restoredTorbek->getParameterManager()->valueTreeState.replaceState (juce::ValueTree::fromXml (torbekState));
    EXPECT_FALSE (restoredTorbek->isRedSelected());
    EXPECT_FALSE (restoredTorbek->getGreen().isCrunch());

    auto carvash = makeGear ("Carvash");
    // channel 2 and boostclean 1 both differ from their defaults of 0, so the switcher and channel
    // 2 must have heard the restored state.
    set (*carvash, "channel", 2.0f);
    set (*carvash, "boostclean", 1.0f);
    auto carvashState = carvash->getParameterManager()->valueTreeState.copyState().toXmlString();
    auto restoredCarvash = std::make_unique<CarvashProcessor> (testkit::registryRow ("Carvash"));
    restoredCarvash->getParameterManager()->valueTreeState.replaceState (juce::ValueTree::fromXml (carvashState));
    EXPECT_EQ (restoredCarvash->getSwitcher().getRequestedChannel(), 2);
    EXPECT_TRUE (restoredCarvash->getChannel (2).isBoosted());
}

TEST (AmpGear, PowerOffPassesAudioUntouchedAndResumesWithItsState)
{
    for (const auto& amp : ampCases)
    {
        SCOPED_TRACE (amp.modelId);
        auto gear = makeGear (amp.modelId);
        // 0.5 is not reachable through the integer parameter.
        expectPowerOffBypass (*gear, { 0.0f, 0.5f }, 2, 3);
        // After the bypass checks, the gear must report power on again.
        EXPECT_TRUE (dynamic_cast<AmpGearFrame&> (*gear).isPowerOn());
    }
}

TEST (AmpGear, ProcessingAllocatesNothingThroughKnobChannelAndOversamplingChanges)
{
    for (const auto& amp : ampCases)
    {
        SCOPED_TRACE (amp.modelId);
        expectProcessingAllocatesNothing (*makeGear (amp.modelId), amp.channels, 160);
    }
}

//==============================================================================
TEST (Torbek, ChannelSelectionDrivesTheIndicatorsAndTheSettingsPanel)
{
    TorbekPlusProcessor gear (testkit::registryRow ("_Torbek"));
    // ch defaults to 1, the red channel; each choice switches the matching preXPower flag on and
    // the other one off.
    EXPECT_TRUE (gear.isRedSelected());
    set (gear, "ch", 0.0f);
    EXPECT_FALSE (gear.isRedSelected());
    EXPECT_EQ (get (gear, "preGreenPower"), 1.0f);
    EXPECT_EQ (get (gear, "preRedPower"), 0.0f);
    set (gear, "ch", 1.0f);
    EXPECT_TRUE (gear.isRedSelected());
    EXPECT_EQ (get (gear, "preGreenPower"), 0.0f);
    EXPECT_EQ (get (gear, "preRedPower"), 1.0f);

    auto items = gear.getSettingsItems();
    // Five rows in this order: a heading, the impedance slider, a second heading and two option
    // rows.
    ASSERT_EQ (items.size(), 5);
    const char* texts[] = { "Power Amp Settings", "Impedance", "Extra", "Impedance Type", "Load Box" };
    const char* types[] = { "Label", "Slider", "Label", "Option", "Option" };
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (items[i].text, texts[i]);
        EXPECT_EQ (items[i].type, types[i]);
    }
    // The heading row reports interval 0.01 and maximum 0.
    EXPECT_EQ (items[0].interval, 0.01f);
    EXPECT_EQ (items[0].maximum, 0.0);
    EXPECT_EQ (items[1].suffix, "%");
    // The slider matches the impedance parameter's 0 to 200 range and default of 100, but steps in
    // whole percent while the parameter's step is 0.01.
    EXPECT_EQ (items[1].defaultValue, 100.0f);
    EXPECT_EQ (items[1].interval, 1.0f);
    EXPECT_EQ (items[1].maximum, 200.0);
    EXPECT_EQ (items[3].options, juce::StringArray ({ "Normal", "Beta Version" }));
    EXPECT_EQ (items[4].options, juce::StringArray ({ "Normal", "Overload" }));

    // Writing option index 1 into the row's value sets betaImpedance to 1, so the row is bound and
    // not a copy.
    items[3].value = 1; // the row is bound to its parameter
    EXPECT_EQ (get (gear, "betaImpedance"), 1.0f);
}

TEST (Torbek, PreAmountMapping)
{
    // preAmountFor maps knob 0 to a small value above zero, knob 5 to about 0.628 and knob 10 to
    // exactly 1.
    EXPECT_NEAR (RedChannelMalvek::preAmountFor (5.0f), 0.628f, 1.0e-3f);
    EXPECT_NEAR (RedChannelMalvek::preAmountFor (0.0f), 0.0013705442f, 1.0e-9f);
    EXPECT_FLOAT_EQ (RedChannelMalvek::preAmountFor (10.0f), 1.0f);

    TorbekPlusProcessor gear (testkit::registryRow ("_Torbek"));
    set (gear, "preRed", 5.0f);
    // The chain amount is not the raw mapping: knob 5 gives about 0.2, knob 10 gives 0.78 and knob
    // 0 gives exactly 0.
    EXPECT_NEAR (gear.getRed().getPreChainAmount(), 0.2f, 2.0e-3f);
    set (gear, "preRed", 10.0f);
    EXPECT_FLOAT_EQ (gear.getRed().getPreChainAmount(), 0.78f);
    set (gear, "preRed", 0.0f);
    EXPECT_EQ (gear.getRed().getPreChainAmount(), 0.0f);
    EXPECT_NEAR (GreenChannelMalvek::preAmountFor (5.0f), std::pow (0.5f, 1.0f / 1.2724667f), 1.0e-6f);
}

TEST (Torbek, PostMapsToPowerAmpDriveAndLevel)
{
    // Post 3 is the unity point for both gains. Above it, drive climbs to about 1000 at 10 while
    // level falls to -31.5 dB. Below it, drive drops (0.5 at 1.5) while level stays at 1.
    EXPECT_EQ (MalvekChannel::driveGainFor (3.0f), 1.0f);
    EXPECT_EQ (MalvekChannel::levelGainFor (3.0f), 1.0f);
    EXPECT_NEAR (MalvekChannel::driveGainFor (10.0f), 1000.0f, 0.05f);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (MalvekChannel::levelGainFor (10.0f)), -31.5f, 0.05f);
    EXPECT_NEAR (MalvekChannel::driveGainFor (1.5f), 0.5f, 1.0e-6f);
    EXPECT_EQ (MalvekChannel::levelGainFor (1.5f), 1.0f);
}

TEST (Torbek, MidAndHighShapeTheChain)
{
    TorbekPlusProcessor gear (testkit::registryRow ("_Torbek"));
    set (gear, "midRed", 5.0f);
    set (gear, "highRed", 5.0f);
    // Mid and high at 5 give a shaped amount of 1; mid at 10 with high at 0 gives 0.2, and high
    // itself reads 0.01.
    EXPECT_FLOAT_EQ (gear.getRed().getShapedAmount(), 1.0f);
    set (gear, "midRed", 10.0f);
    set (gear, "highRed", 0.0f);
    EXPECT_FLOAT_EQ (gear.getRed().getShapedAmount(), 0.2f);
    EXPECT_FLOAT_EQ (gear.getRed().getHigh(), 0.01f);
    EXPECT_FLOAT_EQ (gear.getGreen().getShapedAmount(), 1.0f); // the green channel has its own ids
}

TEST (Torbek, GreenCleanRunsTwoStagesFromTheNextBlock)
{
    TorbekPlusProcessor gear (testkit::registryRow ("_Torbek"));
    // ch 0 selects green; with crunch on by default, the green channel runs 8 stages after one
    // block.
    gear.prepare ({ 44100.0, 256, 2 });
    set (gear, "ch", 0.0f);
    juce::AudioBuffer<float> buffer (2, 256);
    TestSignal signal;
    signal.fill (buffer);
    processBlock (gear, buffer);
    EXPECT_EQ (gear.getGreen().getActiveStages(), 8);
    // Turning crunch off takes effect only at the next processed block, which then runs 2 stages.
    set (gear, "crunch", 0.0f);
    EXPECT_EQ (gear.getGreen().getActiveStages(), 8);
    signal.fill (buffer);
    processBlock (gear, buffer);
    EXPECT_EQ (gear.getGreen().getActiveStages(), 2);
}

TEST (Torbek, OversamplingChangeFadesOutAndBackInOnTheRunningChannel)
{
    TorbekPlusProcessor gear (testkit::registryRow ("_Torbek"));
    gear.prepare ({ 44100.0, 512, 2 });
    warmUp (gear);
    juce::AudioBuffer<float> buffer (2, 512);
    TestSignal signal;
    bool silent = false;
    for (int block = 0; block < 20; ++block)
    {
        signal.fill (buffer);
        // The third argument requests oversampling index 2; afterwards the red bank reports index
        // 2 at 176400 Hz, four times 44100.
        processBlock (gear, buffer, 2);
        // silent latches once any block ends with both channels at exactly 0, which shows the fade
        // went through silence.
        silent = silent || (buffer.getSample (0, 511) == 0.0f && buffer.getSample (1, 511) == 0.0f);
    }
    EXPECT_TRUE (silent);
    EXPECT_EQ (gear.getRed().bank.getBlockFactorIndex(), 2);
    EXPECT_EQ (gear.getRed().bank.getOversampledSpec().sampleRate, 176400.0);
    // The last block has sound again, so the output faded back in on the running channel.
    EXPECT_GT (buffer.getMagnitude (0, 512), 0.0f);
}

//==============================================================================
TEST (Carvash, VolumeGainsAndLevelUpdate)
{
    using K = CarvashChannel::Kind;
    // Lead volume 0.4 is unity; rhythm at 0.4 gives about 0.5333, and clean is that value raised
    // by 4.8 dB, about 0.9268.
    EXPECT_FLOAT_EQ (CarvashChannel::volumeGainFor (K::lead, 0.4f), 1.0f);
    EXPECT_NEAR (CarvashChannel::volumeGainFor (K::rhythm, 0.4f), 0.5333f, 1.0e-4f);
    EXPECT_NEAR (CarvashChannel::volumeGainFor (K::clean, 0.4f), 0.5333f * std::pow (10.0f, 4.8f / 20.0f), 1.0e-4f);
    EXPECT_NEAR (CarvashChannel::volumeGainFor (K::clean, 0.4f), 0.9268f, 1.0e-4f);

    // At volume 0.4 the master gain stays at 1, whatever the last argument is.
    auto quiet = CarvashChannel::levelFor (K::rhythm, 0.4f, 3.0f);
    EXPECT_EQ (quiet.masterGain, 1.0f);

    // At volume 1, a last argument of 0 gives master gain 0.2512 and positive drive 1.1, with the
    // drive knob at 0.
    auto low = CarvashChannel::levelFor (K::rhythm, 1.0f, 0.0f);
    EXPECT_NEAR (low.masterGain, 0.2512f, 1.0e-4f);
    EXPECT_FLOAT_EQ (low.positiveDrive, 1.1f);
    EXPECT_FLOAT_EQ (low.driveKnob, 0.0f);

    // A last argument of 10 raises the master gain to 0.7943 and sets drive knob 0.75, positive
    // drive 1.125 and scale 0.6.
    auto high = CarvashChannel::levelFor (K::rhythm, 1.0f, 10.0f);
    EXPECT_NEAR (high.masterGain, 0.7943f, 1.0e-4f);
    EXPECT_FLOAT_EQ (high.driveKnob, 0.75f);
    EXPECT_FLOAT_EQ (high.positiveDrive, 1.125f);
    EXPECT_FLOAT_EQ (high.positiveScale, 0.6f);

    // At volume 1 and 0, clean uses positive drive 0.5, and lead gets the same master gain as
    // rhythm.
    EXPECT_FLOAT_EQ (CarvashChannel::levelFor (K::clean, 1.0f, 0.0f).positiveDrive, 0.5f);
    EXPECT_NEAR (CarvashChannel::levelFor (K::lead, 1.0f, 0.0f).masterGain, 0.2512f, 1.0e-4f);
    EXPECT_EQ (CarvashChannel::levelFor (K::lead, 0.4f, 0.0f).masterGain, 1.0f);

    CarvashProcessor gear (testkit::registryRow ("Carvash"));
    // Only channel 1 follows volumerhythm; channel 0's unity gain comes from its own default
    // volume of 4.
    set (gear, "volumerhythm", 4.0f);
    EXPECT_NEAR (gear.getChannel (1).getVolumeGain(), 0.5333f, 1.0e-4f);
    EXPECT_FLOAT_EQ (gear.getChannel (0).getVolumeGain(), 1.0f); // the lead's own volume is untouched
}

TEST (Carvash, SwitchesReachOnlyTheirChannels)
{
    CarvashProcessor gear (testkit::registryRow ("Carvash"));
    // Defaults: high gain on for channel 0 and off for channel 1.
    EXPECT_TRUE (gear.getChannel (0).isHighGain());
    EXPECT_FALSE (gear.getChannel (1).isHighGain());

    // boostlead reaches channel 1 and neither of the others, so the switch's id does not name the
    // channel it drives.
    set (gear, "boostlead", 1.0f);
    EXPECT_FALSE (gear.getChannel (0).isBoosted());
    EXPECT_TRUE (gear.getChannel (1).isBoosted());
    EXPECT_FALSE (gear.getChannel (2).isBoosted());

    // edgelead colours channel 0 only, and bright colours channel 2 only.
    set (gear, "edgelead", 1.0f);
    EXPECT_TRUE (gear.getChannel (0).isColourOn());
    EXPECT_FALSE (gear.getChannel (1).isColourOn());
    set (gear, "bright", 1.0f);
    EXPECT_TRUE (gear.getChannel (2).isColourOn());
    EXPECT_FALSE (gear.getChannel (1).isColourOn());

    set (gear, "highgainrhythm", 1.0f);
    EXPECT_TRUE (gear.getChannel (1).isHighGain());
}

TEST (Carvash, ChannelChangeFadesThroughSilence)
{
    CarvashProcessor gear (testkit::registryRow ("Carvash"));
    gear.prepare ({ 44100.0, 512, 2 });
    warmUp (gear);
    set (gear, "channel", 2.0f);
    // The request is taken at once; the current channel changes only as blocks are processed.
    EXPECT_EQ (gear.getSwitcher().getRequestedChannel(), 2);

    juce::AudioBuffer<float> buffer (2, 512);
    TestSignal signal;
    int switchedAfter = 0;
    while (gear.getSwitcher().getCurrentChannel() != 2 && switchedAfter < 20)
    {
        signal.fill (buffer);
        processBlock (gear, buffer);
        ++switchedAfter;
    }
    // The switch completes on the ninth 512-sample block, and that block ends silent on both
    // channels.
    EXPECT_EQ (switchedAfter, 9);
    EXPECT_EQ (buffer.getSample (0, 511), 0.0f);
    EXPECT_EQ (buffer.getSample (1, 511), 0.0f);
}

TEST (Carvash, OversamplingReachesEveryChannelAndOnlyTheRunningOneApplies)
{
    CarvashProcessor gear (testkit::registryRow ("Carvash"));
    gear.prepare ({ 44100.0, 512, 2 });
    juce::AudioBuffer<float> buffer (2, 512);
    TestSignal signal;
    for (int block = 0; block < 40; ++block)
    {
        signal.fill (buffer);
        processBlock (gear, buffer, 2);
    }
    // Index 2 is requested on every block: the running channel 0 applies it, while idle channel 1
    // keeps it as requested and stays at 0.
    EXPECT_EQ (gear.getChannel (0).getAmpCore().getCurrentIndex(), 2);
    EXPECT_EQ (gear.getChannel (1).getAmpCore().getCurrentIndex(), 0);
    EXPECT_EQ (gear.getChannel (1).getAmpCore().getRequestedIndex(), 2);
}

TEST (Carvash, FreshChannelAndChannelBackAtDefaultsProcessAlike)
{
    // Two rhythm channels are driven directly through parameterChanged, without a gear around
    // them.
    CarvashRhythm fresh, moved;
    const std::pair<const char*, float> defaults[] = { { "gainrhythm", 5 }, { "volumerhythm", 4 },  { "bass", 5 },
                                                       { "middle", 5 },     { "treble", 5 },        { "depth", 5 },
                                                       { "presence", 5 },   { "master", 5 },        { "b1", 0 },
                                                       { "b4", 0 },         { "shiftlead", 0 },     { "boostlead", 0 },
                                                       { "edgerhythm", 0 }, { "highgainrhythm", 0 } };
    // moved gets every setting at 1 first and then its default back, so any state left over from
    // the detour shows as a difference from fresh.
    for (auto [id, value] : defaults)
        moved.parameterChanged (id, 1.0f);
    for (auto [id, value] : defaults)
        moved.parameterChanged (id, value);

    juce::dsp::ProcessSpec spec { 44100.0, 512, 2 };
    juce::AudioBuffer<float> a (2, 512), b (2, 512);
    for (auto* c : { &fresh, &moved })
        c->prepare (spec);
    // Prepare builds the character convolutions; silent blocks let the smoothed settings settle.
    for (int i = 0; i < 40; ++i)
    {
        a.clear();
        b.clear();
        juce::dsp::AudioBlock<float> ba (a), bb (b);
        fresh.process (juce::dsp::ProcessContextReplacing<float> (ba));
        moved.process (juce::dsp::ProcessContextReplacing<float> (bb));
    }

    TestSignal sa, sb;
    float largest = 0.0f;
    for (int block = 0; block < 20; ++block)
    {
        sa.fill (a);
        sb.fill (b);
        juce::dsp::AudioBlock<float> ba (a), bb (b);
        fresh.process (juce::dsp::ProcessContextReplacing<float> (ba));
        moved.process (juce::dsp::ProcessContextReplacing<float> (bb));
        for (int i = 0; i < 512; ++i)
        {
            largest = std::max (largest, std::abs (a.getSample (0, i)));
            // The tolerance is relative: 1e-4 plus 1e-4 times the sample's magnitude.
            ASSERT_NEAR (a.getSample (0, i), b.getSample (0, i), 1.0e-4f * (1.0f + std::abs (a.getSample (0, i))));
        }
    }
    // Without this, two silent outputs would pass the comparison.
    EXPECT_GT (largest, 0.0f);
}

TEST (Carvash, MonoBlocksRunTheFirstBlockOfEveryPair)
{
    CarvashProcessor gear (testkit::registryRow ("Carvash"));
    // One channel in both the spec and the buffer.
    gear.prepare ({ 44100.0, 256, 1 });
    juce::AudioBuffer<float> buffer (1, 256);
    TestSignal signal;
    // Sixty blocks at each oversampling index 0, 1 and 2, and every sample must stay finite.
    for (int os : { 0, 1, 2 })
        for (int block = 0; block < 60; ++block)
        {
            signal.fill (buffer);
            processBlock (gear, buffer, os);
            for (int i = 0; i < 256; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (0, i)));
        }
    // After the runs, the lead core has applied the last requested index, 2.
    EXPECT_EQ (gear.getChannel (0).getAmpCore().getCurrentIndex(), 2);
}
