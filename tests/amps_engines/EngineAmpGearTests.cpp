// What the Rudoda, Oskerin, Dravok and Tarquess share as amp gears: parameter sets, names,
// panels and settings rows, state round trips, power bypass, controls that must not be heard,
// fixed output scaling, allocation-free processing and the control sweep.
#include "gear/amps/Dravok.h"
#include "gear/amps/Oskerin.h"
#include "gear/amps/Rudoda.h"
#include "gear/amps/Tarquess.h"
#include "tests/testkit/ModelDocuments.h"
#include "tests/amps/AmpSweep.h"
#include "tests/amps_engines/EngineTestKit.h"

using namespace amptest;

namespace
{
using ParamList = std::vector<ParameterSpec>;

// Builds one non-integer spec per id, ranged 0 to 10, with the prefix put in front of the id.
// Every knob in a call shares one default.
ParamList knobs (std::initializer_list<const char*> ids, float defaultValue = 5.0f, const char* prefix = "")
{
    ParamList list;
    for (auto* id : ids)
        list.push_back ({ juce::String (prefix) + id, false, 0, 10, defaultValue });
    return list;
}

// Builds one integer spec per id, ranged 0 to 1. A default of 1 means the switch starts on.
ParamList switches (std::initializer_list<const char*> ids, float defaultValue = 0.0f, const char* prefix = "")
{
    ParamList list;
    for (auto* id : ids)
        list.push_back ({ juce::String (prefix) + id, true, 0, 1, defaultValue });
    return list;
}

// Puts the lists one after another and keeps the order of each list.
ParamList join (std::initializer_list<ParamList> lists)
{
    ParamList all;
    for (const auto& l : lists)
        all.insert (all.end(), l.begin(), l.end());
    return all;
}

// The Rudoda's expected set. Its two masters default to 3 where the other knobs default to 5. The
// level trims run from -24 to 24, and the test and tuning entries carry their own sixth field.
const ParamList rudodaParams = join ({
    knobs ({ "redGain", "redPresence", "redBass", "redMid", "redTreble" }),
    knobs ({ "redMaster" }, 3),
    knobs ({ "orangeGain", "orangePresence", "orangeBass", "orangeMid", "orangeTreble" }),
    knobs ({ "orangeMaster" }, 3),
    { { "impedance", false, 0, 200, 100 } },
    switches ({ "orangeRedChannel" }, 1),
    switches ({ "greenChannel" }),
    switches ({ "power" }, 1),
    switches ({ "orangeVintage", "redVintage", "diode", "spongy" }),
    { { "redLevel", false, -24, 24, 0 },
      { "orangeLevel", false, -24, 24, 0 },
      { "test1", false, 0, 5, 1, 0.000001f },
      { "test2", false, 0, 1, 1, 0.000001f }, // 3.02 in the document, clamped into range
      { "6l6", true, 0, 1, 0 },
      { "funkgain", false, 1, 60, 5.14f, 0.0001f },
      { "clean", false, 1, 830, 1, 0.0001f } }, // 0.06 in the document, clamped into range
});

const ParamList oskerinParams = join ({
    switches ({ "power" }, 1),
    knobs ({ "attack", "clarity", "shape",  "ride",      "mids",        "highs",       "bias",
             "bass",   "mid",     "treble", "greenbass", "greenmid",    "greentreble", "greengain",
             "master", "gain",    "depth",  "presence",  "masterClean", "gainClean" }),
    switches ({ "chan", "_boost", "shift", "lead", "bright" }),
    switches ({ "crunch" }, 1),
    switches ({ "clean" }),
});

// Gives one channel's group of parameters. "sweep" appears only in the unprefixed group, so there
// is no "_F_sweep" or "_C_sweep".
ParamList dravokGroup (const char* prefix, bool withSweep)
{
    return join (
        { switches ({ "kill" }, 0, prefix), withSweep ? knobs ({ "sweep" }) : ParamList {},
          knobs ({ "gain", "low", "high", "depth", "presence", "master", "bass", "mid", "treble" }, 5, prefix) });
}

// RD defaults on and FT and CL default off, which matches the switcher's initial request for
// channel 0.
const ParamList dravokParams = join ({ switches ({ "power" }, 1), dravokGroup ("", true), dravokGroup ("_F_", false),
                                       dravokGroup ("_C_", false), switches ({ "RD" }, 1), switches ({ "FT", "CL" }) });

// The second Tarquess set uses the prefix "clean" with no separator, which gives ids such as
// "cleangain". "channel" defaults to 1.
const ParamList tarquessParams = join ({
    switches ({ "power" }, 1),
    knobs ({ "gain", "bass", "mid", "treble", "depth", "presence", "master" }),
    switches ({ "shift", "bright", "boost" }),
    knobs ({ "gain", "bass", "mid", "treble", "depth", "presence", "master" }, 5, "clean"),
    switches ({ "shift", "bright", "boost" }, 0, "clean"),
    { { "channel", true, 0, 1, 1 } },
});

// One expected settings row. Its range, default and interval defaults match what a Label row is
// expected to report.
struct Row
{
    const char* text;
    const char* type;
    const char* parameterId; // the row's value follows this parameter (null: unbound)
    juce::StringArray options;
    double minimum = 0, maximum = 0;
    float defaultValue = 0, interval = 0.01f;
    const char* suffix = "";
};

struct AmpCase
{
    const char* modelId;
    const char* displayName;
    const ParamList* params;
    std::vector<Row> settings;
    // Settings that select each channel (the first is the initial one).
    std::vector<enginetest::Settings> channels;
    // When true, the panel is built for the selected channel, and it is not compared with the
    // model's layout document.
    bool layoutIsSwitcherTemplate;
};

// Each Dravok channel entry turns its toggle off and then on, so that the toggle goes on and
// selects. The Rudoda's channels are selected through orangeRedChannel and greenChannel, and the
// Oskerin has one channel with no settings.
const std::vector<AmpCase> ampCases {
    { "Rudoda",
      "Rudoda",
      &rudodaParams,
      { { "Amp Rear Settings", "Label", nullptr },
        { "Orange Channel", "Option", "orangeVintage", { "Modern", "Vintage" } },
        { "Red Channel", "Option", "redVintage", { "Modern", "Vintage" } },
        { "Power Amp Settings", "Label", nullptr },
        { "Impedance", "Slider", "impedance", {}, 0, 200, 100, 1, "%" },
        { "Tube", "Option", "6l6", { "EL34", "6L6" } } },
      { { { "orangeRedChannel", 1 } },
        { { "orangeRedChannel", 0 }, { "greenChannel", 0 } },
        { { "orangeRedChannel", 0 }, { "greenChannel", 1 } } },
      false },
    { "Oskerin", "Oskerin", &oskerinParams, { { "Tonestack Settings", "Label", nullptr } }, { {} }, false },
    { "Dravok",
      "Dravok",
      &dravokParams,
      { { "Tonestack Settings", "Label", nullptr }, { "Sweep", "Slider", "sweep", {}, 0, 10, 5, 0.01f } },
      { { { "RD", 0 }, { "RD", 1 } }, { { "FT", 0 }, { "FT", 1 } }, { { "CL", 0 }, { "CL", 1 } } },
      true },
    { "Tarquess", "Tarquess", &tarquessParams, {}, { { { "channel", 1 } }, { { "channel", 0 } } }, true },
};
} // namespace

TEST (EngineAmps, ParameterSetsAreAsDocumented)
{
    for (const auto& amp : ampCases)
    {
        SCOPED_TRACE (amp.modelId);
        expectParameterSet (*makeGear (amp.modelId), *amp.params);
    }
}

// The factory matches ids exactly, so "rudoda" gives null. The Rudoda's gear type is
// FasmirProcessor, yet "Fasmir" itself is not a factory id.
TEST (EngineAmps, NamesModelIdsAndFactory)
{
    const auto ids = getAmpGearModelIds();
    for (const auto& amp : ampCases)
    {
        SCOPED_TRACE (amp.modelId);
        EXPECT_TRUE (ids.contains (amp.modelId));
        auto gear = makeGear (amp.modelId);
        EXPECT_EQ (gear->getName(), amp.displayName);
        EXPECT_EQ (gear->getDisplayName(), amp.displayName);
        EXPECT_EQ (gear->getParameterManager()->getName(), amp.modelId);
        EXPECT_EQ (gear->getParameterManager()->valueTreeState.state.getType().toString(), amp.modelId);
        EXPECT_EQ (gear->getBusesLayout().getMainOutputChannels(), 2);
    }
    EXPECT_NE (dynamic_cast<FasmirProcessor*> (createAmpGear ("Rudoda").get()), nullptr);
    EXPECT_NE (dynamic_cast<OskerinProcessor*> (createAmpGear ("Oskerin").get()), nullptr);
    EXPECT_NE (dynamic_cast<DravokProcessor*> (createAmpGear ("Dravok").get()), nullptr);
    EXPECT_NE (dynamic_cast<TarquessProcessor*> (createAmpGear ("Tarquess").get()), nullptr);
    EXPECT_EQ (createAmpGear ("rudoda"), nullptr);
    EXPECT_EQ (createAmpGear ("Fasmir"), nullptr);

    EXPECT_EQ (OskerinProcessor (testkit::registryRow ("Oskerin")).getChannel().getName(), "Oskerin");
    // The Dravok's channel 1 and the Tarquess's channel 0 report the name "empty".
    EXPECT_EQ (DravokProcessor (testkit::registryRow ("Dravok")).getChannel (1).getName(), "empty");
    EXPECT_EQ (TarquessProcessor (testkit::registryRow ("Tarquess")).getChannel (0).getName(), "empty");
}

// For each channel, the settings are applied first. Then every element other than the background
// must name an existing parameter, and there must be more than 10 such widgets.
TEST (EngineAmps, EveryPanelWidgetOfEveryChannelBindsToAParameter)
{
    for (const auto& amp : ampCases)
    {
        SCOPED_TRACE (amp.modelId);
        auto gear = makeGear (amp.modelId);
        for (size_t ch = 0; ch < amp.channels.size(); ++ch)
        {
            SCOPED_TRACE ((int) ch);
            enginetest::apply (*gear, amp.channels[ch]);
            const auto text = gear->getLayoutXml();
            // Models with a fixed panel must give exactly the text of their model document.
            if (! amp.layoutIsSwitcherTemplate)
                EXPECT_EQ (text, layoutOfModel (amp.modelId));

            auto xml = juce::parseXML (text);
            ASSERT_NE (xml, nullptr);
            EXPECT_TRUE (xml->hasTagName ("Components"));
            int widgets = 0;
            for (auto* e : xml->getChildIterator())
            {
                if (e->hasTagName ("background"))
                {
                    EXPECT_EQ (e->getStringAttribute ("id"), "AmpPanel");
                    EXPECT_EQ (e->getStringAttribute ("w"), "922.0");
                    EXPECT_EQ (e->getStringAttribute ("h"), "518.0");
                    continue;
                }
                ++widgets;
                EXPECT_NE (parameter (*gear, e->getStringAttribute ("id")), nullptr) << e->getStringAttribute ("id");
            }
            EXPECT_GT (widgets, 10);
        }
    }
}

TEST (EngineAmps, SettingsPanelsAreAsDocumentedAndBound)
{
    for (const auto& amp : ampCases)
    {
        SCOPED_TRACE (amp.modelId);
        auto gear = makeGear (amp.modelId);
        auto items = gear->getSettingsItems();
        ASSERT_EQ (items.size(), (int) amp.settings.size());
        for (int i = 0; i < items.size(); ++i)
        {
            const auto& row = amp.settings[(size_t) i];
            SCOPED_TRACE (row.text);
            EXPECT_EQ (items[i].text, row.text);
            EXPECT_EQ (items[i].type, row.type);
            EXPECT_EQ (items[i].options, row.options);
            EXPECT_EQ (items[i].minimum, row.minimum);
            EXPECT_EQ (items[i].maximum, row.maximum);
            EXPECT_EQ (items[i].defaultValue, row.defaultValue);
            EXPECT_EQ (items[i].interval, row.interval);
            EXPECT_EQ (items[i].suffix, row.suffix);
            if (row.parameterId != nullptr)
            {
                // The row moves its parameter.
                auto* p = parameter (*gear, row.parameterId);
                // Mapping 1 on the 0 to 1 scale gives the parameter's top value, for example 200
                // for impedance. Writing that into the row must then show up when the parameter is
                // read.
                const float target = p->convertFrom0to1 (1.0f);
                items[i].value = target;
                EXPECT_NEAR (get (*gear, row.parameterId), target, 1.0e-4f);
            }
        }
    }
}

TEST (EngineAmps, StateRoundTripRestoresEveryValue)
{
    for (const auto& amp : ampCases)
    {
        SCOPED_TRACE (amp.modelId);
        auto source = makeGear (amp.modelId);
        int k = 0;
        for (const auto& spec : *amp.params)
        {
            // An integer parameter goes to the end that is not its default, so a switch that
            // defaults to 1 goes to 0. Other parameters step through the fractions 0.13, 0.20 and
            // so on up to 0.69 of their range, repeating every nine. For example, the first Rudoda
            // knob is set to 1.3.
            const float value = spec.isInt ? (spec.defaultValue == spec.max ? spec.min : spec.max)
                                           : spec.min + (spec.max - spec.min) * (0.13f + 0.07f * (float) (k++ % 9));
            set (*source, spec.id, value);
        }
        // The state goes out as XML text and into a freshly made gear, so the round trip covers
        // both writing and parsing.
        const auto text = source->getParameterManager()->valueTreeState.copyState().toXmlString();

        auto restored = makeGear (amp.modelId);
        restored->getParameterManager()->valueTreeState.replaceState (juce::ValueTree::fromXml (text));
        for (const auto& spec : *amp.params)
            EXPECT_NEAR (get (*restored, spec.id), get (*source, spec.id), 1.0e-4f) << spec.id;
    }
}

TEST (EngineAmps, PowerOffPassesAudioUntouchedAndResumes)
{
    for (const auto& amp : ampCases)
    {
        SCOPED_TRACE (amp.modelId);
        // 0.5 and 2 are beyond what the integer parameter gives.
        expectPowerOffBypass (*makeGear (amp.modelId), { 0.0f, 0.5f, 2.0f });
    }
}

// Controls that the engines do not read leave the output bit for bit as it was, while a
// control they do read changes it.
TEST (EngineAmps, UnreadControlsAreNotHeard)
{
    // common is applied to both gears before they warm up. changed is applied to gear a only,
    // after the warm-up.
    struct Case
    {
        const char* modelId;
        enginetest::Settings common;  // before both gears warm up
        enginetest::Settings changed; // on one gear only
        bool audible;
    };
    // A case marked not audible demands bit-identical output. For example, with FT selected,
    // channel 0's sweep and gain and channel 2's "_C_gain" must leave channel 1's sound exactly as
    // it was.
    const Case cases[] {
        { "Rudoda",
          {},
          { { "6l6", 1 },
            { "diode", 1 },
            { "spongy", 1 },
            { "funkgain", 40 },
            { "clean", 500 },
            { "test1", 4 },
            { "test2", 0.2f } },
          false },
        { "Rudoda", {}, { { "greenChannel", 1 } }, false }, // red plays
        { "Rudoda", { { "orangeRedChannel", 0 } }, { { "greenChannel", 1 } }, true },
        { "Rudoda", {}, { { "orangeGain", 9 }, { "orangeVintage", 1 } }, false }, // the orange voice rests
        { "Rudoda", {}, { { "redVintage", 1 } }, true },
        { "Oskerin",
          {},
          { { "greenbass", 1 },
            { "greenmid", 9 },
            { "greentreble", 2 },
            { "greengain", 8 },
            { "masterClean", 1 },
            { "gainClean", 9 },
            { "chan", 1 },
            { "crunch", 0 },
            { "clean", 1 } },
          false },
        { "Oskerin", {}, { { "bias", 9 } }, true },
        { "Dravok", { { "FT", 1 } }, { { "sweep", 0 }, { "gain", 10 }, { "_C_gain", 0 } }, false },
        { "Dravok", {}, { { "sweep", 0 } }, true },
        { "Dravok", {}, { { "_F_gain", 0 }, { "_C_kill", 1 } }, false },
        { "Tarquess", {}, { { "cleangain", 10 }, { "cleanbright", 1 } }, false },
        { "Tarquess", { { "channel", 0 } }, { { "gain", 10 }, { "bright", 1 } }, false },
        { "Tarquess", { { "channel", 0 } }, { { "cleanbright", 1 } }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.modelId) + " " + c.changed.front().first);
        enginetest::Twins twins (c.modelId, c.common);
        enginetest::apply (*twins.a, c.changed);
        const float difference = twins.play (12);
        // Gear b must be clearly sounding, so a silent pair cannot pass the bit-identical check
        // just by both giving zeros.
        EXPECT_GT (twins.loudest, 1.0e-3f);
        if (c.audible)
            EXPECT_GT (difference, 1.0e-4f * twins.loudest);
        else
            EXPECT_EQ (difference, 0.0f);
    }
}

// "kill" and "bright" count as on for any value whose integer part is not 0; the other
// switches only for exactly 1.
TEST (EngineAmps, SwitchThresholds)
{
    // The Dravok and Tarquess channels are built directly with index 1, while the Oskerin's
    // switches are reached through its processor.
    DravokChannel dravok (1);
    TarquessChannel tarquess (1);
    OskerinProcessor oskerin (testkit::registryRow ("Oskerin"));
    struct Case
    {
        std::function<void (float)> set;
        std::function<bool()> isOn;
        bool byIntegerPart;
    };
    const Case cases[] {
        { [&] (float v) { dravok.parameterChanged ("kill", v); }, [&] { return dravok.isKillOn(); }, true },
        { [&] (float v) { tarquess.parameterChanged ("bright", v); }, [&] { return tarquess.isBrightOn(); }, true },
        { [&] (float v) { oskerin.parameterChanged ("lead", v); }, [&] { return oskerin.getChannel().isLeadOn(); },
          false },
        { [&] (float v) { oskerin.parameterChanged ("power", v); }, [&] { return oskerin.isPowerOn(); }, false },
    };
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        // The values run from off to on and back. For 0.5 both rules give off. For 1.5 and -1, the
        // integer part 1 or -1 turns on only the switches with the integer-part rule, and the
        // final 1 turns all of them on again.
        for (float v : { 1.0f, 0.0f, 0.5f, 1.5f, -1.0f, 1.0f })
        {
            c.set (v);
            const bool expected = c.byIntegerPart ? (int) v != 0 : v == 1.0f;
            EXPECT_EQ (c.isOn(), expected) << "case " << i << ", value " << v;
        }
    }
}

// The master knob of the channels: power-amp drive at mid travel and at the top, the makeup
// that cancels the top drive, and the boost above mid travel.
TEST (EngineAmps, ChannelMasterLaws)
{
    // midDrive and topDrive are the mapped master at knob 5 and knob 10. topMakeup is the makeup
    // for topDrive, and topBoostDb is the boost at full travel, in dB.
    struct Case
    {
        std::function<std::unique_ptr<ModellingDSP::GenericAmpChannel>()> make;
        float midDrive, topDrive, topMakeup, topBoostDb;
    };
    const Case cases[] {
        { [] { return std::make_unique<Oskerin>(); }, 0.0055f, 0.18f, 5.556f, 9.0f },
        { [] { return std::make_unique<DravokChannel> (2); }, 0.0065f, 0.075f, 13.33f, 6.8f },
        { [] { return std::make_unique<TarquessChannel> (0); }, 0.0065f, 0.045f, 22.2f, 7.8f },
    };
    for (const auto& c : cases)
    {
        auto channel = c.make();
        SCOPED_TRACE (c.topDrive);
        EXPECT_FLOAT_EQ (channel->getMasterValue(), 0.5f);
        EXPECT_NEAR (channel->getMasterMapped(), c.midDrive, 1.0e-5f);
        EXPECT_EQ (channel->masterBoostFor (0.3f), 1.0f);
        EXPECT_EQ (channel->masterBoostFor (0.5f), 1.0f);
        // The boost is a linear factor of 10^(dB/20). For example, the Dravok's 6.8 dB comes to
        // about 2.19.
        EXPECT_NEAR (channel->masterBoostFor (1.0f), std::pow (10.0f, c.topBoostDb / 20.0f), 1.0e-4f);

        // The master is set in knob units from 0 to 10, and getMasterValue reports it as a
        // fraction, so 10 becomes 1.
        channel->parameterChanged ("master", 10.0f);
        EXPECT_FLOAT_EQ (channel->getMasterValue(), 1.0f);
        EXPECT_NEAR (channel->getMasterMapped(), c.topDrive, 1.0e-6f);
        // The makeup is close to 1 over the drive. For example, 1/0.075 = 13.33, 1/0.18 = 5.556
        // and 1/0.045 = 22.2.
        EXPECT_NEAR (channel->makeupFor (c.topDrive), c.topMakeup, 0.05f);
        EXPECT_NEAR (channel->makeupFor (0.0f), 1000.0f, 0.1f); // the drive's floor, 0.001

        channel->parameterChanged ("master", 5.0f);
        EXPECT_NEAR (channel->getMasterMapped(), c.midDrive, 1.0e-5f);
    }
}

// The gear's fixed output factor over what its engine or switcher delivers.
TEST (EngineAmps, FixedOutputScaling)
{
    using Inner = std::function<void (GearProcessor&, juce::dsp::ProcessContextReplacing<float>&)>;
    struct Case
    {
        const char* modelId;
        enginetest::Settings common;
        float factor;
        Inner inner;
    };
    // The Rudoda is checked on both of its paths: processRed with its defaults, and
    // processOrangeGreen with green selected. A factor of 1 means the gear adds no scaling over
    // its switcher.
    const Case cases[] {
        { "Rudoda", {}, 7.62f, [] (GearProcessor& g, auto& c) { dynamic_cast<FasmirProcessor&> (g).processRed (c); } },
        { "Rudoda",
          { { "orangeRedChannel", 0 }, { "greenChannel", 1 } },
          7.62f,
          [] (GearProcessor& g, auto& c) { dynamic_cast<FasmirProcessor&> (g).processOrangeGreen (c); } },
        { "Dravok",
          {},
          4.16f,
          [] (GearProcessor& g, auto& c) { dynamic_cast<DravokProcessor&> (g).getSwitcher().process (c); } },
        { "Tarquess",
          {},
          1.0f,
          [] (GearProcessor& g, auto& c) { dynamic_cast<TarquessProcessor&> (g).getSwitcher().process (c); } },
        { "Oskerin",
          {},
          1.0f,
          [] (GearProcessor& g, auto& c) { dynamic_cast<OskerinProcessor&> (g).getSwitcher().process (c); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.modelId);
        enginetest::Twins inner (c.modelId, c.common);
        const auto innerOnly = [&c] (GearProcessor& gear, juce::AudioBuffer<float>& buffer)
        {
            juce::dsp::AudioBlock<float> block (buffer);
            juce::dsp::ProcessContextReplacing<float> context (block);
            c.inner (gear, context);
        };
        // a: the engine alone, b: the gear; a must equal b / factor.
        const float worst = inner.play (8, 1.0f / c.factor, innerOnly);
        EXPECT_GT (inner.loudest, 1.0e-3f);
        EXPECT_LE (worst, 1.0e-5f * inner.loudest);
    }
}

TEST (EngineAmps, ProcessingAllocatesNothingThroughKnobChannelAndOversamplingChanges)
{
    for (const auto& amp : ampCases)
    {
        SCOPED_TRACE (amp.modelId);
        expectProcessingAllocatesNothing (*makeGear (amp.modelId), amp.channels);
    }
}

//==============================================================================
namespace
{
// Builds one sweep per amp. The peak limit is 400 for the Rudoda and 8 for the others, and each
// entry of the amp's channel settings becomes one channel of the sweep.
std::vector<AmpSweepCase> sweepCases()
{
    std::vector<AmpSweepCase> cases;
    for (const auto& amp : ampCases)
    {
        // The Rudoda's level knobs reach +24 dB and its impedance +2 dB.
        AmpSweepCase c { amp.modelId, {}, juce::String (amp.modelId) == "Rudoda" ? 400.0f : 8.0f };
        for (const auto& settings : amp.channels)
        {
            c.channels.emplace_back();
            for (const auto& s : settings)
                c.channels.back().push_back (s);
        }
        cases.push_back (c);
    }
    return cases;
}

class EngineAmpSweep : public ::testing::TestWithParam<AmpSweepCase>
{};
} // namespace

TEST_P (EngineAmpSweep, OutputStaysFiniteAndBounded)
{
    const auto& sweep = GetParam();
    const auto result = runSweep (sweep);
    EXPECT_TRUE (result.failure.isEmpty()) << result.failure;
    EXPECT_LT (result.peak, sweep.peakLimit) << "loudest at " << result.worst;
    // The number of configurations grows with the channel count. For example, the Dravok's 3
    // channels give 54, and the Oskerin's one channel gives 18.
    EXPECT_EQ (result.configurations, 3 * (int) sweep.channels.size() * 6);
    std::cout << "[ peak     ] " << sweep.modelId << ": " << result.peak << " at " << result.worst << std::endl;
}

// Names each instance after its model id, so that a failing sweep shows which amp it came from.
INSTANTIATE_TEST_SUITE_P (EngineAmps, EngineAmpSweep, ::testing::ValuesIn (sweepCases()),
                          [] (const ::testing::TestParamInfo<AmpSweepCase>& info)
                          { return std::string (info.param.modelId); });
