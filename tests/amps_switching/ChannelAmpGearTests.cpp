// The channel amps Grallow, Thrennic, Seltharn, Ammerlin, Kettrix and the Quenlow Haldrun as
// gear: parameter sets, names and factory ids, panels per channel, start state, power
// bypass, channel requests and allocation-free processing.
#include "core/GearFactory.h"
#include "core/PluginProcessor.h"
#include "tests/testkit/ModelDocuments.h"
#include "tests/amps_switching/SwitchingAmpTestKit.h"

using namespace amptest;
using namespace switchtest;

namespace
{
using Specs = std::vector<ParameterSpec>;

// Makes float knobs from 0 to 10 with the given default, each id prefixed, for example "clean" +
// "gain" → "cleangain".
Specs knobs (const juce::String& prefix, std::initializer_list<const char*> ids, float defaultValue = 5.0f)
{
    Specs specs;
    for (auto* id : ids)
        specs.push_back ({ prefix + id, false, 0.0f, 10.0f, defaultValue });
    return specs;
}

// Takes the left operand by value and appends the right one, so the declaration order is kept.
Specs operator+ (Specs a, const Specs& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

// Makes an integer switch from 0 up to max.
ParameterSpec toggle (const char* id, float defaultValue, float max = 1.0f)
{
    return { id, true, 0.0f, max, defaultValue };
}

// The expected order is power, then the unprefixed knobs, then the "clean" knobs, with channel
// last and defaulting to 1.
Specs twoChannelHeadSpecs()
{
    return Specs { toggle ("power", 1) }
           + knobs ("", { "gain", "bass", "mid", "treble", "depth", "presence", "master" })
           + knobs ("clean", { "gain", "bass", "mid", "treble", "depth", "presence", "master" })
           + Specs { toggle ("channel", 1) };
}

// Per prefix the knobs are gain, presence and depth at 5, master at 3, then bass, mid and treble.
// The low, high and focus ids are already prefixed, so they are passed with an empty prefix. The
// list ends with the six switches and the impedance knob from 0 to 200, defaulting to 100.
Specs ammerlinSpecs()
{
    Specs specs { toggle ("power", 1), toggle ("channel", 0, 2), toggle ("el34", 0, 2) };
    for (auto* prefix : { "_LD_", "_CR_", "_CL_" })
        specs = specs + knobs (prefix, { "gain", "presence", "depth" }) + knobs (prefix, { "master" }, 3.0f)
                + knobs (prefix, { "bass", "mid", "treble" });
    specs = specs + knobs ("", { "_LD_low", "_LD_high", "_CR_low", "_CR_high", "_CL_low", "_CL_high" })
            + knobs ("", { "_LD_focus", "_CR_focus", "_CL_focus" });
    for (auto* id : { "_LD_prepost", "_CR_prepost", "_CL_prepost", "_LD_tight", "_CR_tight", "_CL_tight" })
        specs.push_back (toggle (id, 0));
    specs.push_back ({ "impedance", false, 0.0f, 200.0f, 100.0f });
    return specs;
}

Specs kettrixSpecs()
{
    // ld is on by default and cr and cl are off. Per channel, master defaults to 2.6 and balance
    // to 0.
    Specs specs { toggle ("power", 1), toggle ("ld", 1), toggle ("cr", 0), toggle ("cl", 0) };
    for (auto* prefix : { "_LD_", "_CR_", "_CL_" })
        specs = specs + knobs (prefix, { "gain", "presence", "resonance" }) + knobs (prefix, { "master" }, 2.6f)
                + knobs (prefix, { "balance" }, 0.0f) + knobs (prefix, { "bass", "middle", "treble" });
    specs.push_back ({ "impedance", false, 0.0f, 200.0f, 100.0f });
    return specs;
}

Specs quenlowSpecs()
{
    return Specs { toggle ("power", 1) } + knobs ("", { "gain", "presence", "master", "bass", "mid", "treble" });
}

// Builds the four lists once, on first use. Any model other than the three named gets the
// two-channel head list.
const Specs& specsFor (const juce::String& modelId)
{
    static const Specs head = twoChannelHeadSpecs(), ammerlin = ammerlinSpecs(), kettrix = kettrixSpecs(),
                       quenlow = quenlowSpecs();
    if (modelId == "Ammerlin")
        return ammerlin;
    if (modelId == "Kettrix")
        return kettrix;
    if (modelId == "QuenlowHaldrun")
        return quenlow;
    return head;
}

// The ids of a panel's widgets in document order, without the background.
juce::StringArray widgetIds (const juce::String& layout)
{
    juce::StringArray ids;
    // Returns an empty array when the layout does not parse. Otherwise it takes the root element's
    // children in order.
    if (auto xml = juce::parseXML (layout))
        for (auto* child : xml->getChildIterator())
            if (! child->hasTagName ("background"))
                ids.add (child->getStringAttribute ("id"));
    return ids;
}

// What each panel shows: the template's ids and, per channel, the prefix the switcher puts
// before the ids of `prefixed`.
struct PanelCase
{
    // Names the built-in layout whose ids are listed in templateIds.
    const char* modelId;
    juce::StringArray templateIds;
    // Those template ids that the switcher prefixes. Any id not listed here keeps its bare form.
    juce::StringArray prefixed;
    // Indexed by channel: the two-channel heads use "clean" for 0 and nothing for 1, while
    // Ammerlin and Kettrix use _LD_, _CR_ and _CL_ for 0 to 2.
    juce::StringArray prefixes; // per channel
};

const std::vector<PanelCase>& panelCases()
{
    static const juce::StringArray headKnobs { "gain", "bass", "mid", "treble", "depth", "presence", "master" };
    static const std::vector<PanelCase> cases {
        { "Grallow",
          { "power", "channel", "gain", "bass", "mid", "treble", "depth", "presence", "master" },
          headKnobs,
          { "clean", "" } },
        { "Thrennic",
          { "gain", "power", "channel", "bass", "mid", "treble", "depth", "presence", "master" },
          headKnobs,
          { "clean", "" } },
        { "Seltharn",
          { "gain", "channel", "power", "bass", "mid", "treble", "depth", "presence", "master" },
          headKnobs,
          { "clean", "" } },
        { "Ammerlin",
          { "gain", "bass", "mid", "treble", "presence", "depth", "focus", "master", "channel", "power", "tight",
            "prepost" },
          { "gain", "bass", "mid", "treble", "presence", "depth", "focus", "master", "tight", "prepost" },
          { "_LD_", "_CR_", "_CL_" } },
        { "Kettrix",
          { "power", "ld", "cr", "cl", "balance", "gain", "bass", "middle", "treble", "presence", "resonance",
            "master" },
          { "balance", "gain", "bass", "middle", "treble", "presence", "resonance", "master" },
          { "_LD_", "_CR_", "_CL_" } },
        { "QuenlowHaldrun", { "power", "gain", "bass", "mid", "treble", "presence", "master" }, {}, { "" } },
    };
    return cases;
}

// Looks up the shared case list by model id and falls back to its first entry.
const AmpCase& caseFor (const juce::String& modelId)
{
    for (const auto& c : ampCases())
        if (modelId == c.modelId)
            return c;
    return ampCases().front();
}
} // namespace

TEST (ChannelAmps, ParameterSetsAreExactlyAsDocumented)
{
    for (const auto& amp : ampCases())
    {
        SCOPED_TRACE (amp.modelId);
        expectParameterSet (*makeGear (amp.modelId), specsFor (amp.modelId));
    }
}

TEST (ChannelAmps, NamesModelIdsAndTheGearFactory)
{
    for (const auto& amp : ampCases())
    {
        SCOPED_TRACE (amp.modelId);
        // Every model id is one the amp factory lists, and the general factory builds it as an
        // AmpGearFrame that carries the id.
        EXPECT_TRUE (getAmpGearModelIds().contains (amp.modelId));
        auto gear = createGear (amp.modelId);
        auto* frame = dynamic_cast<AmpGearFrame*> (gear.get());
        ASSERT_NE (frame, nullptr) << "the factory builds a stand-in";
        EXPECT_EQ (frame->getModelId(), amp.modelId);
        EXPECT_EQ (gear->getName(), amp.displayName);
        EXPECT_EQ (gear->getDisplayName(), amp.displayName);
        EXPECT_EQ (gear->getParameterManager()->valueTreeState.state.getType().toString(), amp.modelId);
        // Only the Ammerlin offers settings items, two of them.
        EXPECT_EQ (gear->getSettingsItems().size(), juce::String (amp.modelId) == "Ammerlin" ? 2 : 0);
    }
    // The default amp is also found with the blank of its display name.
    EXPECT_NE (dynamic_cast<QuenlowProcessor*> (createGear ("Quenlow Haldrun").get()), nullptr);
    EXPECT_EQ (createAmpGear ("Quenlow Haldrun"), nullptr);
    EXPECT_EQ (createAmpGear ("grallow"), nullptr);
}

TEST (ChannelAmps, EveryNewRigStartsWithTheQuenlow)
{
    auto processor = std::make_unique<Vessimov2AudioProcessor>();
    processor->prepareToPlay (44100.0, 256);
    // A new processor's amp slot already holds a Quenlow prepared at the host's 44.1 kHz.
    auto* amp = dynamic_cast<QuenlowProcessor*> (processor->ampSlot.getNewestGear());
    ASSERT_NE (amp, nullptr);
    EXPECT_EQ (amp->getSpec().sampleRate, 44100.0);
    EXPECT_EQ (processor->ampSlot.getGearType(), "QuenlowHaldrun");
}

TEST (ChannelAmps, PanelsBindTheRequestedChannelsParameters)
{
    for (const auto& panel : panelCases())
    {
        SCOPED_TRACE (panel.modelId);
        auto gear = makeGear (panel.modelId);
        const auto& amp = caseFor (panel.modelId);
        EXPECT_EQ (widgetIds (layoutOfModel (panel.modelId)), panel.templateIds);

        // The channel a new gear plays comes last, so the panel ends where it began.
        std::vector<int> order;
        for (int ch = 0; ch < (int) amp.channels.size(); ++ch)
            order.push_back (ch);
        // Grallow, Thrennic and Seltharn start on channel 1 and the others on channel 0.
        const int initial = juce::String (panel.modelId) == "Grallow" || juce::String (panel.modelId) == "Thrennic"
                                    || juce::String (panel.modelId) == "Seltharn"
                                ? 1
                                : 0;
        // Rotating to start at (initial + 1) % size puts the starting channel last. A two-channel
        // head gets {0, 1}, the Ammerlin {1, 2, 0}, and the single-channel Quenlow {0}.
        std::rotate (order.begin(), order.begin() + (initial + 1) % (int) order.size(), order.end());

        // Before any request, the live panel has as many widgets as the template.
        EXPECT_EQ (widgetIds (gear->getLayoutXml()).size(), panel.templateIds.size());
        for (int ch : order)
        {
            SCOPED_TRACE ("channel " + juce::String (ch));
            // Clears the flag so that each channel's request has to raise it again.
            gear->panelRebuildRequest = 0;
            apply (*gear, amp.channels[(size_t) ch]);
            // A single-channel amp has nothing to switch to, so no rebuild is expected from it.
            if (amp.channels.size() > 1)
                EXPECT_EQ (gear->panelRebuildRequest.load(), 1);

            juce::StringArray expected;
            for (const auto& id : panel.templateIds)
                expected.add (panel.prefixed.contains (id) ? panel.prefixes[ch] + id : id);
            const auto ids = widgetIds (gear->getLayoutXml());
            EXPECT_EQ (ids, expected);
            for (const auto& id : ids)
                EXPECT_NE (parameter (*gear, id), nullptr) << id << " binds no parameter";
        }
    }

    // Panels without a prefix on their first channel are the built-in document itself.
    for (auto* modelId : { "Grallow", "Thrennic", "Seltharn", "QuenlowHaldrun" })
        EXPECT_EQ (makeGear (modelId)->getLayoutXml(), layoutOfModel (modelId)) << modelId;
}

TEST (ChannelAmps, GrallowChannelZeroBindsTheCleanKnobs)
{
    auto gear = makeGear ("Grallow");
    // Channel 0 gives every knob the "clean" prefix, leaving power and channel as they are.
    set (*gear, "channel", 0.0f);
    const auto ids = widgetIds (gear->getLayoutXml());
    EXPECT_EQ (ids, juce::StringArray ({ "power", "channel", "cleangain", "cleanbass", "cleanmid", "cleantreble",
                                         "cleandepth", "cleanpresence", "cleanmaster" }));
}

TEST (ChannelAmps, KettrixRadioTogglesRequestOnlyOnTheirWayOn)
{
    KettrixProcessor amp (testkit::registryRow ("Kettrix"));
    amp.prepare ({ 44100.0, 512, 2 });
    TestSignal signal;

    // Turning ld off (it defaults on) requests no channel and no panel.
    set (amp, "ld", 0.0f);
    EXPECT_EQ (amp.panelRebuildRequest.load(), 0);
    EXPECT_EQ (amp.getSwitcher().getRequestedChannel(), 0);

    set (amp, "cr", 1.0f);
    EXPECT_EQ (amp.panelRebuildRequest.load(), 1);
    EXPECT_EQ (amp.getSwitcher().getRequestedChannel(), 1);
    EXPECT_TRUE (amp.getLayoutXml().contains ("id=\"_CR_gain\""));
    EXPECT_EQ (amp.getSwitcher().getCurrentChannel(), 0); // the old channel fades out first
    // blocksFor(0.25) runs a quarter second of audio, long enough for the fade to finish.
    run (amp, signal, blocksFor (0.25));
    EXPECT_EQ (amp.getSwitcher().getCurrentChannel(), 1);

    // Releasing cr leaves channel 1 playing. Only a button going on makes a request.
    set (amp, "cr", 0.0f);
    run (amp, signal, blocksFor (0.25));
    EXPECT_EQ (amp.getSwitcher().getCurrentChannel(), 1);
    set (amp, "cl", 1.0f);
    run (amp, signal, blocksFor (0.25));
    EXPECT_EQ (amp.getSwitcher().getCurrentChannel(), 2);
}

TEST (ChannelAmps, RestoredChannelPlaysAfterTheFadeAndRebuildsThePanel)
{
    for (const auto& [modelId, id, value, channel] :
         { std::tuple { "Grallow", "channel", 0.0f, 0 }, std::tuple { "Ammerlin", "channel", 2.0f, 2 },
           std::tuple { "Kettrix", "cl", 1.0f, 2 } })
    {
        SCOPED_TRACE (modelId);
        auto source = makeGear (modelId);
        // Turns ld off first, so the saved state has only cl on, since ld defaults on.
        if (juce::String (modelId) == "Kettrix")
            set (*source, "ld", 0.0f);
        set (*source, id, value);
        const auto state = source->getParameterManager()->valueTreeState.copyState().toXmlString();

        auto restored = makeGear (modelId);
        // Prepares before the state is restored, so that the requested channel's fade can run
        // afterwards.
        restored->prepare ({ 44100.0, 512, 2 });
        restored->getParameterManager()->valueTreeState.replaceState (juce::ValueTree::fromXml (state));
        // Restoring the state alone raises the rebuild request, and the panel then matches the
        // source's.
        EXPECT_EQ (restored->panelRebuildRequest.load(), 1);
        EXPECT_EQ (widgetIds (restored->getLayoutXml()), widgetIds (source->getLayoutXml()));

        auto* switcher =
            juce::String (modelId) == "Grallow"    ? &dynamic_cast<GrallowProcessor&> (*restored).getSwitcher()
            : juce::String (modelId) == "Ammerlin" ? &dynamic_cast<AmmerlinProcessor&> (*restored).getSwitcher()
                                                   : &dynamic_cast<KettrixProcessor&> (*restored).getSwitcher();
        TestSignal signal;
        run (*restored, signal, blocksFor (0.25));
        EXPECT_EQ (switcher->getCurrentChannel(), channel);
    }
}

// The channels start in the state their knobs show: a new gear sounds the same as one
// whose every parameter has just been delivered at its value.
TEST (ChannelAmps, NewGearPlaysWhatItsKnobsShow)
{
    for (const auto& amp : ampCases())
    {
        SCOPED_TRACE (amp.modelId);
        auto fresh = makeGear (amp.modelId);
        auto delivered = makeGear (amp.modelId);
        // Delivers every parameter at its current value, except the channel selectors.
        for (const auto& id : delivered->getParameterManager()->parameterIds)
            if (id != "channel" && id != "ld" && id != "cr" && id != "cl")
                delivered->parameterChanged (id, get (*delivered, id));

        // Each gear has its own TestSignal, so neither one consumes the other's blocks.
        TestSignal signals[2];
        for (auto* gear : { fresh.get(), delivered.get() })
        {
            gear->prepare ({ 44100.0, 512, 2 });
            warmUp (*gear, 2, 64);
        }

        for (size_t ch = 0; ch < amp.channels.size(); ++ch)
        {
            SCOPED_TRACE ("channel " + juce::String ((int) ch));
            juce::AudioBuffer<float> outputs[2];
            for (int i = 0; i < 2; ++i)
            {
                auto& gear = i == 0 ? *fresh : *delivered;
                apply (gear, amp.channels[ch]);
                run (gear, signals[i], blocksFor (0.25), 2, 512, 0, &outputs[i]);
            }
            // Measures the peak across both channels. Each sample must then match within 0.1 % of
            // that peak, and the ASSERT on the peak keeps a silent output from passing.
            const float peak = outputs[1].getMagnitude (0, 512);
            ASSERT_GT (peak, 1.0e-4f);
            for (int c = 0; c < 2; ++c)
                for (int s = 0; s < 512; ++s)
                    ASSERT_NEAR (outputs[0].getSample (c, s), outputs[1].getSample (c, s), 1.0e-3f * peak) << s;
        }
    }
}

TEST (ChannelAmps, AmmerlinCleanMasterStartsAtItsKnob)
{
    AmmerlinProcessor amp (testkit::registryRow ("Ammerlin"));
    // The default master knob of 3 gives 0.3 on all three channels. _CL_master reaches only
    // channel 2, 7 → 0.7.
    for (int ch = 0; ch < 3; ++ch)
        EXPECT_FLOAT_EQ (amp.getChannel (ch).getMasterValue(), 0.3f) << ch;
    set (amp, "_CL_master", 7.0f);
    EXPECT_FLOAT_EQ (amp.getChannel (2).getMasterValue(), 0.7f);
    EXPECT_FLOAT_EQ (amp.getChannel (0).getMasterValue(), 0.3f);
    EXPECT_FLOAT_EQ (amp.getChannel (1).getMasterValue(), 0.3f);
}

TEST (ChannelAmps, PowerOffPassesAudioUntouched)
{
    for (const auto& amp : ampCases())
        for (int channels : { 1, 2 })
        {
            SCOPED_TRACE (juce::String (amp.modelId) + " channels " + juce::String (channels));
            expectPowerOffBypass (*makeGear (amp.modelId), { 0.0f }, channels);
        }
}

// A mono block runs only the first block of every pair: it plays as the left channel of a
// stereo block does.
TEST (ChannelAmps, MonoBlocksPlayAsTheLeftChannel)
{
    for (const auto& amp : ampCases())
    {
        SCOPED_TRACE (amp.modelId);
        juce::AudioBuffer<float> outputs[2];
        for (int channels : { 1, 2 })
        {
            auto gear = makeGear (amp.modelId);
            // Both gears are prepared for stereo. Only the width of the blocks they process
            // differs.
            gear->prepare ({ 44100.0, 512, 2 });
            warmUp (*gear, channels, 64);
            TestSignal signal;
            run (*gear, signal, blocksFor (0.2), channels, 512, 1, &outputs[channels - 1]);
        }
        // Takes the peak of the left channel of the stereo output, the only channel the mono
        // output is compared against.
        const float peak = outputs[1].getMagnitude (0, 0, 512);
        ASSERT_GT (peak, 1.0e-4f);
        for (int s = 0; s < 512; ++s)
            ASSERT_NEAR (outputs[0].getSample (0, s), outputs[1].getSample (0, s), 1.0e-3f * peak) << s;
    }
}

TEST (ChannelAmps, ProcessingAllocatesNothingThroughKnobChannelAndOversamplingChanges)
{
    for (const auto& amp : ampCases())
    {
        SCOPED_TRACE (amp.modelId);
        expectProcessingAllocatesNothing (*makeGear (amp.modelId), amp.channels, 90, 30);
    }
}
