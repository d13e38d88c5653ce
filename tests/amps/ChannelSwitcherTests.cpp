// The channel switcher: fade timing of a channel change, request hand-over, prefix routing
// and layout rewriting.
#include "dsp/AmpChannelSwitcher.h"
#include "tests/testkit/TestKit.h"
#include <gtest/gtest.h>

namespace
{
// A channel that outputs a constant and records what reaches it (without allocating).
class ConstantChannel : public ModellingDSP::AmpChannelGenericProcessor
{
public:
    explicit ConstantChannel (float levelToOutput) : level (levelToOutput) {}

    void process (const juce::dsp::ProcessContextReplacing<float>& context) override
    {
        // Filling the whole block with the channel's own level makes each output sample equal that
        // level times whatever gain the switcher applies, so the tests read the fade gain straight
        // from the output.
        context.getOutputBlock().fill (level);
        // Counting calls lets the tests tell whether an inactive channel was processed at all.
        ++processed;
    }
    void parameterChanged (const juce::String& id, float value) override
    {
        // The fixed array of 16 strings means recording an id does not grow a container during the
        // allocation-counted test; ids beyond the sixteenth are not stored, though lastValue still
        // updates.
        if (numReceived < (int) received.size())
            received[(size_t) numReceived++] = id;
        lastValue = value;
    }
    void prepare (const juce::dsp::ProcessSpec& spec) override { preparedRate = spec.sampleRate; }
    void setOversampling (int index) override { oversampling = index; }

    // Building a StringArray allocates, so this is only called after any allocation-counted scope
    // has closed.
    juce::StringArray receivedIds() const
    {
        juce::StringArray ids;
        for (int i = 0; i < numReceived; ++i)
            ids.add (received[(size_t) i]);
        return ids;
    }
    void clearReceived() { numReceived = 0; }

    float level;
    // -1 and 0.0 mean "never called", so a test can see whether setOversampling and prepare
    // reached this channel.
    int processed = 0, oversampling = -1, numReceived = 0;
    double preparedRate = 0.0;
    float lastValue = 0.0f;
    std::array<juce::String, 16> received;
};

struct Rig
{
    // The distinct levels 1, 2 and 3 let a single output sample show which channel is playing and
    // at what gain.
    ConstantChannel a { 1.0f }, b { 2.0f }, c { 3.0f };
    juce::AudioBuffer<float> buffer { 2, 512 };

    // Runs one block; returns its samples of channel 0.
    std::vector<float> run (AmpChannelSwitcher& s)
    {
        // Clearing first keeps a stale sample from the previous block from passing for this
        // block's output.
        buffer.clear();
        juce::dsp::AudioBlock<float> block (buffer);
        s.process (juce::dsp::ProcessContextReplacing<float> (block));
        // Only channel 0 is copied; ConstantChannel fills every channel alike.
        return { buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples() };
    }
};

// 44.1 kHz, 512-sample blocks, stereo.
const juce::dsp::ProcessSpec spec44 { 44100.0, 512, 2 };
} // namespace

TEST (ChannelSwitcher, ChannelChangeFadesOutOverNineBlocksAndTheNextBlockStartsTheNewChannel)
{
    Rig rig;
    AmpChannelSwitcher s ({ &rig.a, &rig.b }, 0);
    s.prepare (spec44);
    // The fade is a tenth of a second: 44100 / 10 = 4410 samples here, and 48000 gives 4800 in the
    // next test.
    EXPECT_EQ (s.getFadeLength(), 4410);

    EXPECT_FLOAT_EQ (rig.run (s).back(), 1.0f); // idle: full level
    // The switcher takes the "channel" id as its own request rather than forwarding it.
    s.parameterChanged ("channel", 1.0f);

    std::vector<float> out;
    for (int block = 1; block <= 8; ++block)
    {
        out = rig.run (s);
        EXPECT_GT (out.back(), 0.0f) << "block " << block;
        EXPECT_EQ (s.getCurrentChannel(), 0);
        EXPECT_EQ (rig.b.processed, 0); // the outgoing channel alone plays the fade-out
    }

    // 4410 samples need more than eight 512-sample blocks (4096) but fewer than nine (4608), so
    // the fade-out finishes partway through this block.
    out = rig.run (s); // ninth block: the fade-out ends inside it
    EXPECT_GT (out.front(), 0.0f);
    EXPECT_EQ (out.back(), 0.0f);
    EXPECT_EQ (out[305], 0.0f); // step 4410 of the fade: 8 x 513 + 306
    EXPECT_GT (out[304], 0.0f);
    EXPECT_EQ (s.getCurrentChannel(), 1);

    out = rig.run (s); // the new channel alone, at the first fade-in step
    EXPECT_EQ (rig.b.processed, 1);
    // The first fade-in gain step is 1/4410, so channel b's level of 2 gives 2 / 4410 ≈ 0.000454.
    EXPECT_NEAR (out.front(), 2.0f / 4410.0f, 1.0e-6f);

    // Ten more blocks of 512 samples (5120) exceed the 4410-sample fade-in, so the gain is back at
    // 1.
    for (int i = 0; i < 10; ++i)
        out = rig.run (s);
    EXPECT_FLOAT_EQ (out.back(), 2.0f);
}

TEST (ChannelSwitcher, RampLengthFollowsTheRate)
{
    Rig rig;
    AmpChannelSwitcher s ({ &rig.a }, 0);
    s.prepare ({ 48000.0, 256, 2 });
    EXPECT_EQ (s.getFadeLength(), 4800);
    EXPECT_EQ (rig.a.preparedRate, 48000.0);
}

TEST (ChannelSwitcher, RequestBeforePrepareSilencesOneBlockThenPlaysAtFullLevel)
{
    Rig rig;
    AmpChannelSwitcher s ({ &rig.a, &rig.b }, 0);
    // With no prepare, the request is served by one silent block and then the new channel at full
    // gain.
    s.parameterChanged ("channel", 1.0f);
    auto out = rig.run (s);
    EXPECT_EQ (out.front(), 0.0f);
    EXPECT_EQ (out.back(), 0.0f);
    EXPECT_EQ (s.getCurrentChannel(), 1);
    out = rig.run (s);
    EXPECT_EQ (out.front(), 2.0f);
}

TEST (ChannelSwitcher, PrepareDuringAFadeOutEndsItSilentAndSwitchesAfterOneBlock)
{
    Rig rig;
    AmpChannelSwitcher s ({ &rig.a, &rig.b }, 0);
    s.prepare (spec44);
    s.parameterChanged ("channel", 1.0f);
    rig.run (s);
    rig.run (s);
    // Re-preparing mid fade-out cuts it to silence; the new channel takes over after one block
    // instead of completing the fade.
    s.prepare (spec44);
    auto out = rig.run (s);
    EXPECT_EQ (out.front(), 0.0f);
    EXPECT_EQ (out.back(), 0.0f);
    EXPECT_EQ (s.getCurrentChannel(), 1);
}

TEST (ChannelSwitcher, RequestsAreTruncatedAndKeptInsideTheChannelList)
{
    struct Case
    {
        float value;
        int channel;
    };
    // Values are truncated toward zero and clamped to the list: 1.9 gives 1, 0.99 gives 0, 7 gives
    // 2 (the last of three channels), and -3 gives 0.
    for (auto [value, channel] :
         { Case { 1.9f, 1 }, Case { 2.0f, 2 }, Case { 7.0f, 2 }, Case { -3.0f, 0 }, Case { 0.99f, 0 } })
    {
        Rig rig;
        AmpChannelSwitcher s ({ &rig.a, &rig.b, &rig.c }, 1);
        s.parameterChanged ("channel", value);
        EXPECT_EQ (s.getRequestedChannel(), channel) << value;
        rig.run (s); // unprepared: the switch happens within one block
        EXPECT_EQ (s.getCurrentChannel(), channel) << value;
    }
}

TEST (ChannelSwitcher, RequestDuringFadeInFadesOutFromTheCurrentLevel)
{
    Rig rig;
    AmpChannelSwitcher s ({ &rig.a, &rig.b }, 0);
    s.prepare (spec44);
    s.parameterChanged ("channel", 1.0f);
    // Twelve blocks are 6144 samples: the fade-out ends inside block nine (by 4608), and the
    // fade-in starting at block ten is about 1536 of its 4410 steps in, so the gain is roughly
    // 0.35.
    for (int i = 0; i < 12; ++i) // through the switch and into the fade-in
        rig.run (s);
    const float level = s.getFadeGain();
    ASSERT_GT (level, 0.0f);
    ASSERT_LT (level, 1.0f);

    s.parameterChanged ("channel", 0.0f);
    auto out = rig.run (s);
    // The new fade-out must start from the gain already reached, not from 1, otherwise the first
    // sample would jump toward 2.
    EXPECT_LT (out.front(), 2.0f * level + 1.0e-6f); // no jump up
    EXPECT_LT (out.back(), out.front());
    // One block cannot finish a fade-out, so channel 1 is still current.
    EXPECT_EQ (s.getCurrentChannel(), 1);
}

TEST (ChannelSwitcher, RequestForTheCurrentChannelAlsoFadesOutAndIn)
{
    Rig rig;
    AmpChannelSwitcher s ({ &rig.a, &rig.b }, 0);
    s.prepare (spec44);
    s.parameterChanged ("channel", 0.0f);
    bool sawSilence = false;
    // Ten blocks cover the 4410-sample fade-out, so some block ends in silence even though the
    // channel does not change.
    for (int i = 0; i < 10; ++i)
        sawSilence = sawSilence || rig.run (s).back() == 0.0f;
    EXPECT_TRUE (sawSilence);
    EXPECT_EQ (s.getCurrentChannel(), 0);
}

TEST (ChannelSwitcher, PlainFormPassesEveryOtherIdToEveryChannelUnchanged)
{
    Rig rig;
    AmpChannelSwitcher s ({ &rig.a, &rig.b }, 0);
    // Without prefixes, "_LD_bass" is an ordinary id, and "channel" is consumed by the switcher
    // and never forwarded.
    s.parameterChanged ("gain", 3.0f);
    s.parameterChanged ("_LD_bass", 4.0f);
    s.parameterChanged ("channel", 1.0f);
    for (auto* ch : { &rig.a, &rig.b })
        EXPECT_EQ (ch->receivedIds(), juce::StringArray ({ "gain", "_LD_bass" }));
    EXPECT_TRUE (s.getLayoutXml().isEmpty());
}

TEST (ChannelSwitcher, FullFormRoutesByPrefixAndRewritesTheLayout)
{
    Rig rig;
    // The counter is bumped when the layout is rewritten; the test expects exactly one bump for
    // one channel change.
    std::atomic<int> rebuild { 0 };
    const juce::String layout = R"(<Components><knob id="gain" parameter=""/><knob id="bass"/><hotspot id="channel"/>)"
                                R"(<knob id="master" image="gain.png"/></Components>)";
    const juce::StringArray ids { "gain", "bass", "mid", "treble", "depth", "presence", "master" };
    // With one prefix for two channels, channel 0 takes "clean" and channel 1 takes the empty
    // prefix.
    AmpChannelSwitcher s (&rebuild, { &rig.a, &rig.b }, 1, layout, { "clean" }, ids);

    EXPECT_EQ (s.getCurrentChannel(), 1);
    EXPECT_EQ (s.getLayoutXml(), layout); // channel 1 has the empty prefix

    // A prefixed channel receives only ids carrying its prefix, with the prefix stripped
    // ("cleangain" becomes "gain"). The empty-prefix channel receives every id unchanged.
    s.parameterChanged ("cleangain", 6.0f);
    s.parameterChanged ("gain", 2.0f);
    EXPECT_EQ (rig.a.receivedIds(), juce::StringArray ({ "gain" }));
    EXPECT_EQ (rig.b.receivedIds(), juce::StringArray ({ "cleangain", "gain" }));

    s.parameterChanged ("channel", 0.0f);
    // Only id attributes that match the listed ids gain the prefix. The "channel" hotspot, the
    // parameter attribute and the "gain.png" image keep their text.
    EXPECT_EQ (rebuild.load(), 1);
    EXPECT_EQ (s.getLayoutXml(),
               R"(<Components><knob id="cleangain" parameter=""/><knob id="cleanbass"/><hotspot id="channel"/>)"
               R"(<knob id="cleanmaster" image="gain.png"/></Components>)");
}

TEST (ChannelSwitcher, PrecomputedRoutesMatchDirectRoutingAndAllocateNothing)
{
    Rig rig, direct;
    const juce::StringArray all { "_LD_gain", "_CL_gain", "gain", "channel", "power", "_LD__CL_x" };
    // nullptr means no rebuild counter; the layout and id list are empty because only routing is
    // tested here.
    AmpChannelSwitcher routed (nullptr, { &rig.a, &rig.b, &rig.c }, 0, {}, { "_LD_", "_CL_" }, {});
    AmpChannelSwitcher plain (nullptr, { &direct.a, &direct.b, &direct.c }, 0, {}, { "_LD_", "_CL_" }, {});
    // Routes are computed from the full id list before processing, so the counted parameterChanged
    // calls need not build strings.
    routed.precomputeRoutes (all);
    routed.prepare (spec44);

    {
        juce::dsp::AudioBlock<float> block (rig.buffer);
        testkit::AllocationCounter counter;
        for (const auto& id : all)
            routed.parameterChanged (id, 1.0f);
        routed.process (juce::dsp::ProcessContextReplacing<float> (block));
        EXPECT_EQ (counter.count(), 0);
    }
    // The plain switcher routes without precomputation; its channels' records are the reference
    // the routed ones must match.
    for (const auto& id : all)
        plain.parameterChanged (id, 1.0f);

    EXPECT_EQ (rig.a.receivedIds(), direct.a.receivedIds());
    EXPECT_EQ (rig.b.receivedIds(), direct.b.receivedIds());
    EXPECT_EQ (rig.c.receivedIds(), direct.c.receivedIds());
    // "_LD__CL_x" loses only the leading "_LD_", so channel a hears "_CL_x".
    EXPECT_EQ (rig.a.receivedIds(), juce::StringArray ({ "gain", "_CL_x" }));
    EXPECT_EQ (rig.c.receivedIds().size(), 5); // the empty prefix hears everything but "channel"
}

TEST (ChannelSwitcher, OversamplingAndPrepareReachEveryChannel)
{
    Rig rig;
    AmpChannelSwitcher s ({ &rig.a, &rig.b, &rig.c }, 2);
    // Oversampling is set on every channel, including the two that are not playing, so a later
    // switch needs no new setup.
    s.setOversampling (2);
    s.prepare (spec44);
    for (auto* ch : { &rig.a, &rig.b, &rig.c })
    {
        EXPECT_EQ (ch->oversampling, 2);
        EXPECT_EQ (ch->preparedRate, 44100.0);
    }
    // The initial index 2 selects channel c, whose level is 3.
    EXPECT_EQ (rig.run (s).front(), 3.0f);
}

TEST (ChannelSwitcher, RequestsFromAnotherThreadTakeEffectOnTheAudioThread)
{
    Rig rig;
    AmpChannelSwitcher s ({ &rig.a, &rig.b }, 0);
    // With 64-sample blocks, one 4410-sample fade spans about 69 blocks, so many requests arrive
    // mid-fade.
    s.prepare ({ 44100.0, 64, 2 });
    std::atomic<bool> done { false };
    std::thread requester (
        [&]
        {
            // 2000 alternating requests race against the audio loop below; the final request for 1
            // decides the end state.
            for (int i = 0; i < 2000; ++i)
                s.parameterChanged ("channel", (float) (i % 2));
            s.parameterChanged ("channel", 1.0f);
            done = true;
        });

    // At least 4000 blocks run, and the loop keeps going until the requester has finished.
    for (int i = 0; i < 4000 || ! done; ++i)
    {
        auto out = rig.run (s);
        for (float v : out)
            ASSERT_TRUE (v >= 0.0f && v <= 2.0f);
    }
    requester.join();
    // 400 blocks of 64 samples (25600) exceed a full fade-out plus fade-in (8820), so the last
    // request has settled.
    for (int i = 0; i < 400; ++i)
        rig.run (s);
    EXPECT_EQ (s.getCurrentChannel(), 1);
    EXPECT_FLOAT_EQ (rig.run (s).back(), 2.0f);
}
