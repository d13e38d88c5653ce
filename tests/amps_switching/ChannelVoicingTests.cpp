// What the channels of the channel amps make of their knobs: routing by prefix, the knob
// mappings, the switches of the Ammerlin and the Kettrix, the Quenlow's master and gain
// curves, silence where a gain or master is at zero, and the character tables' stated values.
#include "tests/testkit/ModelDocuments.h"
#include "resources/tables/CharacterTables.h"
#include "tests/amps_switching/SwitchingAmpTestKit.h"

using namespace amptest;
using namespace switchtest;

namespace
{
// Delivers the first input cap's pending settings before reading its gain's target, so the value
// reflects knob changes made through set() without running any audio.
float inputCapTarget (ModellingDSP::GenericAmpChannel& channel)
{
    channel.inputCaps.first().deliverSettings();
    return channel.inputCaps.first().getGain().getTarget();
}

// Runs blocksFor(seconds) stereo blocks of 512 samples from a fresh TestSignal and keeps only the
// last block, so earlier blocks such as a gain ramp never count. For example, 0.25 s gives
// (int)(0.25 * 44100 / 512) + 1 = 22 blocks. The result is the larger peak of the two channels
// over that final block.
float peakAfter (GearProcessor& gear, double seconds, int oversampling = 0)
{
    TestSignal signal;
    juce::AudioBuffer<float> last;
    run (gear, signal, blocksFor (seconds), 2, 512, oversampling, &last);
    return std::max (last.getMagnitude (0, 0, 512), last.getMagnitude (1, 0, 512));
}
} // namespace

// For each two-channel head, the channel names are the gear name plus Rythm or Lead. Each
// clean-prefixed id moves only the Rythm channel and each plain id moves only the Lead.
TEST (ChannelVoicing, CleanIdsReachOnlyTheRythmChannelOfTheHeads)
{
    GrallowProcessor grallow (testkit::registryRow ("Grallow"));
    ThrennicProcessor thrennic (testkit::registryRow ("Thrennic"));
    SeltharnProcessor seltharn (testkit::registryRow ("Seltharn"));
    struct Head
    {
        GearProcessor& gear;
        ModellingDSP::GenericAmpChannel& rythm;
        ModellingDSP::GenericAmpChannel& lead;
        float leadGainAtFive, rythmGainAtTen, leadGainAtTen;
    };
    // Per head: the Lead input-cap target before any set, then the Rythm and Lead targets once
    // their gain knob is at 10.
    for (auto& head : { Head { grallow, grallow.getRythm(), grallow.getLead(), 599.219f, 8198.44f, 8198.44f },
                        Head { thrennic, thrennic.getRythm(), thrennic.getLead(), 1213.67f, 8427.34f, 5427.34f },
                        Head { seltharn, seltharn.getRythm(), seltharn.getLead(), 600.0f, 10800.0f, 4200.0f } })
    {
        SCOPED_TRACE (head.gear.getName());
        EXPECT_EQ (head.rythm.getName(), head.gear.getName() + "Rythm");
        EXPECT_EQ (head.lead.getName(), head.gear.getName() + "Lead");
        // The Lead target is checked before any knob moves. After cleangain, the same Lead check
        // shows cleangain did not leak into it.
        EXPECT_NEAR (inputCapTarget (head.lead), head.leadGainAtFive, 0.01f);

        set (head.gear, "cleangain", 10.0f);
        EXPECT_NEAR (inputCapTarget (head.rythm), head.rythmGainAtTen, 0.01f);
        EXPECT_NEAR (inputCapTarget (head.lead), head.leadGainAtFive, 0.01f);

        set (head.gear, "gain", 10.0f);
        EXPECT_NEAR (inputCapTarget (head.lead), head.leadGainAtTen, 0.01f);
        // The Rythm target must still hold its cleangain value after "gain", so gain routes to the
        // Lead alone.
        EXPECT_NEAR (inputCapTarget (head.rythm), head.rythmGainAtTen, 0.01f);

        set (head.gear, "cleanmaster", 10.0f);
        EXPECT_FLOAT_EQ (head.rythm.getMasterValue(), 1.0f);
        // cleanmaster at 10 gives the Rythm master 1.0 while the Lead keeps its 0.5.
        EXPECT_FLOAT_EQ (head.lead.getMasterValue(), 0.5f);
        // Full-master boost is 2 dB on the Seltharn Rythm, about 1.259 linear, and 6 dB on the
        // others, 10^(6/20) ≈ 1.995.
        EXPECT_FLOAT_EQ (head.rythm.masterBoostFor (1.0f),
                         std::pow (10.0f, (head.gear.getName() == "Seltharn" ? 2.0f : 6.0f) / 20.0f));
    }
    // The Seltharn Lead boosts 4 dB at full master, about 1.585 linear, unlike its 2 dB Rythm.
    EXPECT_FLOAT_EQ (seltharn.getLead().masterBoostFor (1.0f), std::pow (10.0f, 4.0f / 20.0f));
    EXPECT_EQ (grallow.getLead().getNumTubeStages(), 8);
    EXPECT_EQ (thrennic.getRythm().getNumTubeStages(), 7);
    EXPECT_EQ (seltharn.getRythm().getNumTubeStages(), 5);
    EXPECT_EQ (seltharn.getLead().getNumTubeStages(), 8);
}

// The Ammerlin orders its channels Lead, Crunch and Clean at indices 0, 1 and 2. Each _LD_, _CR_
// or _CL_ prefix reaches only the channel at that index.
TEST (ChannelVoicing, AmmerlinPrefixesSwitchesAndPowerTube)
{
    AmmerlinProcessor amp (testkit::registryRow ("Ammerlin"));
    EXPECT_EQ (amp.getChannel (0).getName(), "AmmerlinLead");
    EXPECT_EQ (amp.getChannel (1).getName(), "AmmerlinCrunch");
    EXPECT_EQ (amp.getChannel (2).getName(), "AmmerlinClean");
    EXPECT_NEAR (inputCapTarget (amp.getChannel (0)), 599.2f, 0.1f);

    set (amp, "_CR_tight", 1.0f);
    set (amp, "_CL_prepost", 1.0f);
    set (amp, "_LD_focus", 10.0f);
    // Each switch must appear on its own prefixed channel and stay off or zero on the other two.
    for (int ch = 0; ch < 3; ++ch)
    {
        EXPECT_EQ (amp.getChannel (ch).isTightOn(), ch == 1) << ch;
        EXPECT_EQ (amp.getChannel (ch).isPrePostOn(), ch == 2) << ch;
        EXPECT_FLOAT_EQ (amp.getChannel (ch).getFocusAmount(), ch == 0 ? 1.0f : 0.0f) << ch;
    }
    // The first left focus filter of the Lead is read after delivering its settings. Focus at 10,
    // an amount of 1.0, sets it to 2.52 dB.
    auto& focus = *amp.getChannel (0).focusChain.left[0];
    focus.deliverSettings();
    EXPECT_FLOAT_EQ (focus.getGainDb(), 2.52f);

    // The sequence shows only the value 1 turns EL34 on: 2 reads as off, so the rule is not
    // "nonzero means on". Returning to 1 turns it on again, and 0 turns it off.
    for (auto [value, on] :
         { std::pair { 1.0f, true }, std::pair { 2.0f, false }, std::pair { 1.0f, true }, std::pair { 0.0f, false } })
    {
        set (amp, "el34", value);
        EXPECT_EQ (amp.isEl34On(), on) << value;
    }

    // The settings menu holds exactly a label and one two-option power tube choice.
    auto items = amp.getSettingsItems();
    ASSERT_EQ (items.size(), 2);
    EXPECT_EQ (items[0].type, "Label");
    EXPECT_EQ (items[0].text, "Tube Settings");
    EXPECT_EQ (items[1].type, "Option");
    EXPECT_EQ (items[1].text, "Power Tube");
    EXPECT_EQ (items[1].options, juce::StringArray ({ "6L6", "EL34" }));
}

// Each Ammerlin switch changes the sound of its own channel only; the unread ids change nothing.
TEST (ChannelVoicing, AmmerlinSwitchesAndUnreadIdsChangeTheSoundAsDocumented)
{
    struct Case
    {
        const char* id;
        float value;
        bool audible;
    };
    // Each case pairs an id and value with whether the last block must differ from the default
    // amp's output.
    const Case cases[] = { { "_LD_tight", 1.0f, true }, { "_LD_prepost", 1.0f, true }, { "el34", 1.0f, true },
                           { "el34", 2.0f, false },     { "_CR_tight", 1.0f, false },  { "_LD_low", 9.0f, false },
                           { "_LD_high", 1.0f, false }, { "impedance", 30.0f, false } };

    // One reference amp at the document defaults supplies the expected last block for every case.
    auto reference = std::make_unique<AmmerlinProcessor> (testkit::registryRow ("Ammerlin"));
    reference->prepare ({ 44100.0, 512, 2 });
    warmUp (*reference, 2, 64);
    TestSignal referenceSignal;
    juce::AudioBuffer<float> expected;
    // blocksFor(0.15) is (int)12.92 + 1 = 13 blocks. Each case runs the same count from a fresh
    // TestSignal, so its block lines up sample for sample with this one.
    run (*reference, referenceSignal, blocksFor (0.15), 2, 512, 0, &expected);
    const float peak = expected.getMagnitude (0, 0, 512);
    // A near-silent reference would make both relative thresholds below meaningless.
    ASSERT_GT (peak, 1.0e-4f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + juce::String (c.value));
        // A fresh amp per case keeps one case's setting from carrying into the next. The setting
        // is applied before warm-up, like the reference's defaults.
        AmmerlinProcessor amp (testkit::registryRow ("Ammerlin"));
        amp.prepare ({ 44100.0, 512, 2 });
        set (amp, c.id, c.value);
        warmUp (amp, 2, 64);
        TestSignal signal;
        juce::AudioBuffer<float> out;
        run (amp, signal, blocksFor (0.15), 2, 512, 0, &out);
        float difference = 0.0f;
        for (int s = 0; s < 512; ++s)
            difference = std::max (difference, std::abs (out.getSample (0, s) - expected.getSample (0, s)));
        // An audible case must differ by more than 1 % of the peak and a silent one by less than
        // 0.1 %. Any result between the two fails either way.
        if (c.audible)
            EXPECT_GT (difference, 0.01f * peak);
        else
            EXPECT_LT (difference, 1.0e-3f * peak);
    }
}

TEST (ChannelVoicing, KettrixKnobsBalanceAndMaster)
{
    KettrixProcessor amp (testkit::registryRow ("Kettrix"));
    auto& lead = amp.getChannel (0);
    auto& crunch = amp.getChannel (1);
    auto& clean = amp.getChannel (2);

    // Start state: the document defaults (master 2.6, balance 0).
    EXPECT_FLOAT_EQ (lead.getBalance(), 0.0f);
    // A master of 2.6 on the panel is 0.26 on the normalised scale passed to masterValueFor.
    EXPECT_FLOAT_EQ (lead.getMasterValue(), lead.masterValueFor (0.26f));
    EXPECT_NEAR (inputCapTarget (lead), 6.0f, 0.01f);
    EXPECT_NEAR (inputCapTarget (crunch), 6.0f, 0.01f);
    // Clean starts at an input-cap target of 49, where Lead and Crunch start at 6.
    EXPECT_NEAR (inputCapTarget (clean), 49.0f, 0.05f);

    // Balance at 10 reads as 1.0 on Crunch only, and the Lead keeps 0.
    set (amp, "_CR_balance", 10.0f);
    EXPECT_FLOAT_EQ (crunch.getBalance(), 1.0f);
    EXPECT_FLOAT_EQ (lead.getBalance(), 0.0f);
    // The five Crunch voicing band gains in dB at balance 1.0, checked on both left and right
    // chains. The Lead's bands stay at 0 dB.
    const float bandGains[] = { 3.1f, -2.2f, 2.3f, 2.3f, -6.3f };
    for (int band = 0; band < 5; ++band)
    {
        for (auto* list : { &crunch.voicingChain.left, &crunch.voicingChain.right })
        {
            (*list)[band]->deliverSettings();
            EXPECT_FLOAT_EQ ((*list)[band]->getGainDb(), bandGains[band]) << band;
        }
        lead.voicingChain.left[band]->deliverSettings();
        EXPECT_FLOAT_EQ (lead.voicingChain.left[band]->getGainDb(), 0.0f) << band;
    }

    // The master curve: 0.025 at mid travel on Lead and Crunch, linear on Clean.
    set (amp, "_LD_master", 5.0f);
    set (amp, "_CL_master", 5.0f);
    // The Lead master at mid travel is 0.025, not 0.5, so its curve is far from linear.
    EXPECT_NEAR (lead.getMasterValue(), 0.025f, 1.0e-5f);
    // The mapped master is 0.028 * 0.025^(1/2.0600424). The exponent is about 0.4854, giving about
    // 0.028 * 0.1668 ≈ 0.0047.
    EXPECT_NEAR (lead.getMasterMapped(), 0.028f * std::pow (0.025f, 1.0f / 2.0600424f), 1.0e-6f);
    EXPECT_FLOAT_EQ (clean.getMasterValue(), 0.5f);
    // Clean maps its linear 0.5 master to about 0.02.
    EXPECT_NEAR (clean.getMasterMapped(), 0.02f, 1.0e-4f);
    EXPECT_NEAR (crunch.masterValueFor (0.908f), 0.6f, 2.0e-3f); // where the boost begins
    // At a master value of 0.6 the boost is still exactly 1.0. At full travel it is 2 dB on Lead
    // (about 1.259) and 8 dB on Clean (about 2.512).
    EXPECT_FLOAT_EQ (lead.masterBoostFor (0.6f), 1.0f);
    EXPECT_FLOAT_EQ (lead.masterBoostFor (1.0f), std::pow (10.0f, 2.0f / 20.0f));
    EXPECT_FLOAT_EQ (clean.masterBoostFor (1.0f), std::pow (10.0f, 8.0f / 20.0f));

    // "mid" and "depth" are not this engine's ids.
    lead.toneStacks.first().deliverSettings();
    // The mid value is read first so a direct "mid" change on the channel can be shown to leave it
    // equal.
    const float mid = lead.toneStacks.first().getMid();
    lead.parameterChanged ("mid", 10.0f);
    lead.toneStacks.first().deliverSettings();
    EXPECT_EQ (lead.toneStacks.first().getMid(), mid);
    // "_LD_middle" set through the amp does reach the tone stack, giving 0.85 at 10.
    set (amp, "_LD_middle", 10.0f);
    lead.toneStacks.first().deliverSettings();
    EXPECT_FLOAT_EQ (lead.toneStacks.first().getMid(), 0.85f);
    // Tube stage counts fall from Lead to Clean as 8, 5 and 3.
    EXPECT_EQ (lead.getNumTubeStages(), 8);
    EXPECT_EQ (crunch.getNumTubeStages(), 5);
    EXPECT_EQ (clean.getNumTubeStages(), 3);
    // The Clean channel's first convolution holds 512 samples.
    EXPECT_EQ (clean.convolution.getFirstLength(), 512);
}

TEST (ChannelVoicing, QuenlowKnobMappings)
{
    QuenlowProcessor amp (testkit::registryRow ("QuenlowHaldrun"));
    auto& channel = amp.getChannel();

    struct GainCase
    {
        float knob, inputGain;
    };
    // The input gain rises steeply from about 0.014 at knob 0 to 5.0 at 10, checked within 2e-4 at
    // four points.
    for (auto c : { GainCase { 0.0f, 0.01394759f }, GainCase { 5.0f, 0.72631073f }, GainCase { 7.5f, 2.2374f },
                    GainCase { 10.0f, 5.0f } })
    {
        set (amp, "gain", c.knob);
        EXPECT_NEAR (channel.getInputGain(), c.inputGain, 2.0e-4f) << c.knob;
    }

    struct MasterCase
    {
        float knob, gainDb, compensationDb;
    };
    // At 5 the master sits at 0 dB with no compensation. At 10 it reaches +25.63 dB, offset by
    // -15.76 dB. At 2.5 the expected value is -100 + 140 * 0.25^(1/2.0600424) ≈ -100 + 140 * 0.510
    // ≈ -28.6 dB.
    for (auto c : { MasterCase { 5.0f, 0.0f, 0.0f }, MasterCase { 10.0f, 25.63f, -15.76f },
                    MasterCase { 2.5f, -100.0f + 140.0f * std::pow (0.25f, 1.0f / 2.0600424f), 0.0f } })
    {
        set (amp, "master", c.knob);
        EXPECT_NEAR (juce::Decibels::gainToDecibels (channel.getMasterGain()), c.gainDb, 0.01f) << c.knob;
        EXPECT_NEAR (juce::Decibels::gainToDecibels (channel.getMasterCompensation()), c.compensationDb, 0.01f)
            << c.knob;
    }
    set (amp, "master", 0.0f);
    // At 0 the gain is exactly zero rather than the -100 dB (1e-5) that the curve's expression
    // gives at 0.
    EXPECT_EQ (channel.getMasterGain(), 0.0f);

    // The presence knob maps 0, 5 and 10 to amounts of -1, 0 and 1. The first left presence
    // filter's gain is 6.66 dB times that amount.
    for (auto [knob, amount] : { std::pair { 0.0f, -1.0f }, std::pair { 5.0f, 0.0f }, std::pair { 10.0f, 1.0f } })
    {
        set (amp, "presence", knob);
        EXPECT_FLOAT_EQ (channel.getPresenceAmount(), amount);
        channel.presenceChain.left[0]->deliverSettings();
        EXPECT_NEAR (channel.presenceChain.left[0]->getGainDb(), 6.66f * amount, 1.0e-5f);
    }

    set (amp, "bass", 0.0f);
    channel.toneStackPair.first().deliverSettings();
    EXPECT_FLOAT_EQ (channel.toneStackPair.first().getBass(), 0.06f); // the block's floor

    // Ids that are no knob of the channel change nothing.
    channel.parameterChanged ("Automation3", 0.0f);
    // "Automation3" and "power" are not channel knobs. The input gain must still be the 5.0 left
    // by gain at 10 above.
    channel.parameterChanged ("power", 0.0f);
    EXPECT_NEAR (channel.getInputGain(), 5.0f, 1.0e-4f);
    // The amp's layout must equal the model document's layout for this id.
    EXPECT_EQ (amp.getLayoutXml(), layoutOfModel ("QuenlowHaldrun"));
}

// A gain (or the Quenlow's master) at zero lets nothing through (below -60 dB) once its ramp and the
// convolution tails have passed; at its default the amp plays.
TEST (ChannelVoicing, ZeroGainSilencesTheChannel)
{
    struct Case
    {
        const char* modelId;
        Settings channel;
        const char* silencer;
    };
    // Each case first selects the channel its silencer controls. Kettrix does this through its
    // radio toggles and the others through "channel".
    const Case cases[] = {
        { "Grallow", { { "channel", 0.0f } }, "cleangain" },
        { "Grallow", {}, "gain" },
        { "Thrennic", {}, "gain" },
        { "Seltharn", { { "channel", 0.0f } }, "cleangain" },
        { "Ammerlin", { { "channel", 1.0f } }, "_CR_gain" },
        { "Kettrix", kettrixChannel ("cl"), "_CL_gain" },
        { "QuenlowHaldrun", {}, "master" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.modelId) + " " + c.silencer);
        auto gear = makeGear (c.modelId);
        gear->prepare ({ 44100.0, 512, 2 });
        apply (*gear, c.channel);
        warmUp (*gear, 2, 64);
        // The level before silencing must lie between 1e-3 and 8, so the ratio test below measures
        // a working, bounded channel.
        const float playing = peakAfter (*gear, 0.25);
        EXPECT_GT (playing, 1.0e-3f);
        EXPECT_LT (playing, 8.0f);
        set (*gear, c.silencer, 0.0f);
        // blocksFor(0.35) is (int)30.15 + 1 = 31 blocks, enough for the ramp and convolution
        // tails. Only the last block must fall below 1e-3 of the playing peak.
        EXPECT_LT (peakAfter (*gear, 0.35), 1.0e-3f * playing);
    }
}

TEST (ChannelVoicing, CharacterTablesHoldTheStatedValues)
{
    // The lambda can only use EXPECT_NE because it returns a value. Callers repeat the check with
    // ASSERT before reading through the pointer.
    auto table = [] (const char* name)
    {
        const float* t = CharacterTables::find (name);
        EXPECT_NE (t, nullptr) << name;
        return t;
    };
    // Returns the index of the largest magnitude among the first 1024 floats from the pointer. On
    // ties, max_element keeps the earliest index.
    auto largestAt = [] (const float* half)
    {
        return (
            int) (std::max_element (half, half + 1024, [] (float a, float b) { return std::abs (a) < std::abs (b); })
                  - half);
    };

    // Each table is read as two halves of 1024 floats plus element 2048. Every head table has 0 at
    // 2048, and no two heads share their first 2048 values.
    const char* heads[] = { "GrallowRythmTable", "GrallowLeadTable",   "ThrennicRythmTable",
                            "ThrennicLeadTable", "SeltharnRythmTable", "SeltharnLeadTable" };
    for (auto* a : heads)
    {
        ASSERT_NE (table (a), nullptr);
        EXPECT_EQ (table (a)[2048], 0.0f) << a;
        for (auto* b : heads)
            if (a != b)
                EXPECT_FALSE (std::equal (table (a), table (a) + 2048, table (b))) << a << " " << b;
    }
    const float* seltharnRythm = table ("SeltharnRythmTable");
    // In the first half of the Seltharn Rythm table, index 596 is the last nonzero value.
    EXPECT_TRUE (std::all_of (seltharnRythm + 597, seltharnRythm + 1024, [] (float v) { return v == 0.0f; }));
    EXPECT_NE (seltharnRythm[596], 0.0f);

    const float* quenlow = table ("QuenlowCharacterTable");
    ASSERT_NE (quenlow, nullptr);
    // The Quenlow peaks at 0.966 at index 0 of its first half and index 1 of its second. Unlike
    // the other tables, its element 2048 is 1.0.
    EXPECT_EQ (quenlow[0], 0.966f);
    EXPECT_EQ (largestAt (quenlow), 0);
    EXPECT_EQ (quenlow[1025], 0.966f);
    EXPECT_EQ (largestAt (quenlow + 1024), 1);
    EXPECT_EQ (quenlow[2048], 1.0f);

    struct Peaks
    {
        const char* name;
        int first, second;
    };
    // For each Ammerlin table, the index of the 0.966 peak in the first and second halves.
    for (auto p : { Peaks { "AmmerlinLeadTable", 2, 0 }, Peaks { "AmmerlinCrunchTable", 1, 0 },
                    Peaks { "AmmerlinCleanTable", 0, 1 } })
    {
        const float* t = table (p.name);
        ASSERT_NE (t, nullptr);
        EXPECT_EQ (t[p.first], 0.966f) << p.name;
        EXPECT_EQ (largestAt (t), p.first) << p.name;
        EXPECT_EQ (t[1024 + p.second], 0.966f) << p.name;
        EXPECT_EQ (largestAt (t + 1024), p.second) << p.name;
        EXPECT_EQ (t[2048], 0.0f) << p.name;
    }

    const float* kLead = table ("KettrixLeadTable");
    const float* kCrunch = table ("KettrixCrunchTable");
    const float* kClean = table ("KettrixCleanTable");
    ASSERT_TRUE (kLead != nullptr && kCrunch != nullptr && kClean != nullptr);
    // The Lead and Crunch second halves are identical. Both first halves peak at index 2, at
    // 0.0685 on Lead and 0.966 on Crunch.
    EXPECT_TRUE (std::equal (kLead + 1024, kLead + 2048, kCrunch + 1024));
    EXPECT_EQ (kLead[2], 0.0685f);
    EXPECT_EQ (largestAt (kLead), 2);
    EXPECT_EQ (kCrunch[2], 0.966f);
    EXPECT_EQ (largestAt (kCrunch), 2);
    // For Clean only the value at index 0 is checked, not where its peak lies.
    EXPECT_EQ (kClean[0], 0.0374f);
    for (auto* t : { kLead, kCrunch, kClean })
        EXPECT_EQ (t[2048], 0.0f);
}
