// The facts of all thirty-three effect gears as data: each model's parameter document (ids in
// order, types, ranges, defaults) and its panel layout (format, power footswitch, bindings).
#include "gear/effects/EffectModels.h"
#include "base/BuiltInLayouts.h"
#include "base/BuiltInParameters.h"
#include "base/ParameterManager.h"
#include "resources/ParameterTable.h"
#include "tests/testkit/ModelDocuments.h"
#include <gtest/gtest.h>

namespace
{
// One parameter: id, int or float, range and default.
struct P
{
    // Compared as a string with the parsed document ids and with the layout widget ids.
    std::string id;
    // True expects type "int" in the document; false expects "float", which is also what a missing
    // type attribute reads as.
    bool isInt;
    // Checked with EXPECT_FLOAT_EQ against the min, max and default attributes; a missing
    // attribute reads as 0, 1 and 0 respectively.
    float min, max, def;
};

// A panel knob: float, 0 to 10, defaulting to 5 unless a default is given, as in knob ("output",
// 10).
P knob (const char* id, float def = 5.0f)
{
    return { id, false, 0, 10, def };
}
P flt (const char* id, float min, float max, float def)
{
    return { id, false, min, max, def };
}
// An int parameter whose bounds are still written as floats, e.g. 0 to 15 for delay divisions.
P integer (const char* id, float min, float max, float def)
{
    return { id, true, min, max, def };
}
// The footswitch parameter: int 0 to 1, default 1. Every row lists it, rack models included,
// though its position in the list varies.
const P power { "power", true, 0, 1, 1 };

// Ten graphic bands, each symmetric in -limit..limit with default 0, then power, then an int q
// defaulting to 1. Brossel uses limit 10 and Z-IV uses 12.
std::vector<P> bands (float limit)
{
    std::vector<P> ps;
    for (auto* id : { "31", "63", "125", "250", "500", "1k", "2k", "4k", "8k", "16k" })
        ps.push_back (flt (id, -limit, limit, 0));
    ps.push_back (power);
    ps.push_back (integer ("q", 0, 1, 1));
    return ps;
}

// With divisions the three times are ints 0..15 defaulting to 0, 2 and 4; without them they are
// millisecond floats 0..1000 defaulting to 190, 50 and 300. The TS models use divisions.
std::vector<P> delay (bool divisions)
{
    auto time = [divisions] (const char* id, float ms, float division)
    { return divisions ? integer (id, 0, 15, division) : flt (id, 0, 1000, ms); };
    return { power,
             time ("delay", 190, 0),
             flt ("feedback", 0, 100, 20),
             flt ("width", 0, 100, 0),
             time ("delay2", 50, 2),
             flt ("level2", 0, 100, 0),
             time ("delay3", 300, 4),
             flt ("level3", 0, 100, 0),
             flt ("tone", 0, 100, 50),
             flt ("mix", 0, 100, 50) };
}

// Power, then five bands of three parameters each, giving sixteen in all with ids such as "b1freq"
// or "lsgain".
std::vector<P> evrand()
{
    std::vector<P> ps { power };
    const std::pair<const char*, float> bandDefaults[] = {
        { "b1", 4000 }, { "b2", 1000 }, { "b3", 400 }, { "ls", 100 }, { "hs", 7000 }
    };
    for (const auto& [band, frequency] : bandDefaults)
    {
        const std::string b (band);
        // Frequency spans 22 to 22000 with a per-band default; q spans 0.1 to 4 with default 0.7;
        // gain spans -16 to 16 with default 0.
        ps.push_back ({ b + "freq", false, 22, 22000, frequency });
        ps.push_back ({ b + "q", false, 0.1f, 4, 0.7f });
        ps.push_back ({ b + "gain", false, -16, 16, 0 });
    }
    return ps;
}

// Shared by Ossiter, OssiterX, Yallower, ScorrinDrive, Plaskett and Gimbral1, in this order:
// level, tone, drive, power.
const std::vector<P> drive { knob ("level"), knob ("tone"), knob ("drive"), power };
// Shared by the three BRUMHAL models.
const std::vector<P> brumhal { knob ("level"), knob ("drive"),  knob ("tight"), knob ("pres"),
                               knob ("bass"),  knob ("treble"), power };
// Shared by both rack compressors, Compressor and CompressorRed.
const std::vector<P> compressor { flt ("level", -100, 24, 0),       flt ("threshold", -40, 0, 0),
                                  flt ("ratio", 1, 20, 1),          flt ("attack", 0.1f, 500, 1),
                                  flt ("release", 0.1f, 1000, 100), flt ("hold", 0, 500, 0),
                                  flt ("knee", 1, 24, 1),           power };

// One model's expected facts. modelId is the key for EffectModels::find, parametersOfModel and
// layoutOfModel.
struct Row
{
    const char* modelId;
    const char* displayName;
    // Pedal or rack; this selects the background id, its size and whether a power widget must
    // appear.
    PanelFormat format;
    // Listed in document order; the order is checked, not just the set.
    std::vector<P> parameters;
};

// Built once on first call and returned by reference. Row order must match GearRegistry::ofKind
// (GearKind::effect) index by index: 33 rows, 25 pedals and 8 racks.
const std::vector<Row>& rows()
{
    using F = PanelFormat;
    static const std::vector<Row> table {
        { "Ossiter", "Ossiter", F::pedal, drive },
        { "OssiterX", "Ossiter X", F::pedal, drive },
        { "Yallower", "Yallower", F::pedal, drive },
        { "Plevin", "Plevin", F::pedal, { knob ("output", 10), knob ("sensitivity"), power } },
        { "TremoloVossel", "Tremolo Vossel", F::pedal, { knob ("wave"), knob ("rate"), knob ("depth"), power } },
        { "ChorusMurrin",
          "Chorus Murrin",
          F::pedal,
          { knob ("level"), knob ("eq"), knob ("rate"), knob ("depth"), power } },
        { "Wah", "Wah", F::pedal, { knob ("wah", 10), knob ("range"), knob ("level"), power } },
        { "Brossel", "Brossel", F::pedal, bands (10) },
        { "Dorrit",
          "Dorrit",
          F::pedal,
          { knob ("level"), knob ("tone"), knob ("drive"), power, integer ("hplp", 0, 1, 1) } },
        { "Quorrel", "Quorrel", F::pedal, { knob ("level"), knob ("tone"), knob ("drive"), knob ("attack"), power } },
        { "Gaddle",
          "Gaddle",
          F::pedal,
          { knob ("level"), knob ("tone"), knob ("drive"), integer ("z", 0, 1, 0), power } },
        { "SpindrelTS", "Spindrel (TS)", F::pedal, delay (true) },
        { "Spindrel", "Spindrel", F::pedal, delay (false) },
        { "Hoxley",
          "Hoxley",
          F::pedal,
          { flt ("level", -60, 0, 0), flt ("attack", 2, 500, 2), flt ("release", 2, 500, 20), flt ("ratio", 1, 20, 4),
            power } },
        { "Berrimac",
          "Berrimac",
          F::pedal,
          { knob ("wah", 0), knob ("range", 10), knob ("attack", 2), knob ("release", 5), power } },
        { "TheGate",
          "The Gate",
          F::pedal,
          { flt ("threshold", -100, 0, -100), flt ("attack", 0, 250, 0.1f), flt ("release", 5, 1000, 100),
            flt ("hold", 0, 500, 0), power } },
        { "Dunmarrow",
          "Dunmarrow",
          F::pedal,
          { knob ("output", 10), knob ("clean"), knob ("drive"), knob ("octup"), knob ("octdown"), power } },
        { "Tumbrel",
          "Tumbrel",
          F::pedal,
          { knob ("level"), knob ("range", 1.5f), knob ("attack", 6.5f), knob ("release", 4), power } },
        { "ScorrinDrive", "Scorrin Drive", F::pedal, drive },
        { "Plaskett", "Plaskett", F::pedal, drive },
        { "Gimbral1", "GIMBRAL-1", F::pedal, drive },
        { "TollickDistortion",
          "Tollick Distortion",
          F::pedal,
          { knob ("level"), knob ("drive"), knob ("bass"), knob ("mid"), knob ("treble"), power } },
        { "BRUMHALDistortion", "BRUMHAL Distortion", F::pedal, brumhal },
        { "BRUMHALOverdrive", "BRUMHAL Overdrive", F::pedal, brumhal },
        { "BRUMHALBoost", "BRUMHAL Boost", F::pedal, brumhal },
        { "Z-IV", "Z-IV", F::rack, bands (12) },
        { "Chorus",
          "Chorus",
          F::rack,
          { knob ("level"), knob ("eq"), knob ("rate"), knob ("depth"), knob ("width"), knob ("shape"), power } },
        { "Compressor", "VAD Comp", F::rack, compressor },
        { "CompressorRed", "ZIR Comp", F::rack, compressor },
        { "KVVerb",
          "KV-Verb",
          F::rack,
          { knob ("level"), power, flt ("predelay", 0, 100, 0), flt ("decay", 0, 100, 25), flt ("tone", 0, 100, 50),
            flt ("size", 0, 100, 40), flt ("hp", 22, 1000, 22), flt ("lp", 1000, 22000, 22000),
            flt ("blend", 0, 100, 50), flt ("width", 0, 100, 100), flt ("pol3", -2, 2, 0), flt ("pol1", -2, 2, 0),
            flt ("pol2", 0, 4, 1), flt ("dn", 0, 0.96f, 0.4f), flt ("df", 22, 22000, 19000),
            flt ("bf", 22, 22000, 18000) } },
        { "Evrand", "Evrand", F::rack, evrand() },
        { "Delay", "Delay", F::rack, delay (false) },
        { "DelayTS", "Delay (TS)", F::rack, delay (true) },
    };
    return table;
}

// Instantiated once per row.
class EffectTable : public ::testing::TestWithParam<Row>
{};
} // namespace

TEST (EffectModels, TheTableHoldsAllThirtyThreeGearsOnce)
{
    // The registry's effect list; its order is compared with rows() below.
    const auto effects = GearRegistry::ofKind (GearKind::effect);
    ASSERT_EQ (effects.size(), 33);
    ASSERT_EQ ((int) rows().size(), 33);
    int pedals = 0;
    for (int i = 0; i < effects.size(); ++i)
    {
        const auto& m = *effects[i];
        EXPECT_STREQ (m.modelId, rows()[(size_t) i].modelId);
        // find must return the same registry object, compared by address.
        EXPECT_EQ (EffectModels::find (m.modelId), &m);
        pedals += m.panel == PanelFormat::pedal ? 1 : 0;
    }
    EXPECT_EQ (pedals, 25);
    // Lookup is case-sensitive, since lowercase "ossiter" misses, and an empty id also gives null.
    EXPECT_EQ (EffectModels::find ("ossiter"), nullptr);
    EXPECT_EQ (EffectModels::find (""), nullptr);
}

TEST (BuiltInParameters, EveryDocumentParsesAndUnknownPathsGiveNull)
{
    // The table holds more documents than there are effect models.
    ASSERT_GT (ParameterTable::entryCount, 33);
    for (int i = 0; i < ParameterTable::entryCount; ++i)
    {
        const auto& e = ParameterTable::entries[i];
        SCOPED_TRACE (e.key);
        // find must return the very pointer stored in the table, not an equal copy.
        EXPECT_EQ (BuiltInParameters::find (e.key), e.text);
        // Parsing uses the stored byte count rather than relying on a terminator.
        auto xml = juce::parseXML (juce::String::fromUTF8 (e.text, e.size));
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->hasTagName ("Parameters"));
    }
    // Lookup is exact: a model id, a lowercase path and a path without its extension all miss.
    for (auto* missing : { "NoSuchGear", "Ossiter", "Collection", "effects/drivepedal.xml", "effects/DrivePedal" })
        EXPECT_EQ (BuiltInParameters::find (missing), nullptr) << missing;
    // A null key gives null.
    EXPECT_EQ (BuiltInParameters::find (nullptr), nullptr);
}

TEST_P (EffectTable, ParameterDocumentMatchesTheGearTable)
{
    const auto& row = GetParam();
    const auto* model = EffectModels::find (row.modelId);
    ASSERT_NE (model, nullptr);
    EXPECT_STREQ (model->displayName, row.displayName);
    EXPECT_EQ (model->panel, row.format);

    const char* document = parametersOfModel (row.modelId);
    ASSERT_NE (document, nullptr);
    juce::StringArray ids, labels;
    // parseDocument fills ids and labels; only ids are checked here.
    KorvaneBase::ParameterManager::parseDocument (document, ids, labels);

    // The parameters in document order, then the eighteen automation slots.
    juce::StringArray expected;
    for (const auto& p : row.parameters)
        expected.add (juce::String (p.id));
    // "Automation1" through "Automation18". They come from the parser, not from the XML, because
    // the XML loop below allows no more children than the row lists.
    for (int i = 1; i <= 18; ++i)
        expected.add ("Automation" + juce::String (i));
    EXPECT_EQ (ids, expected);

    auto xml = juce::parseXML (juce::String (document));
    ASSERT_NE (xml, nullptr);
    int index = 0;
    for (auto* e : xml->getChildIterator())
    {
        // Stops the test before row.parameters is indexed out of range when the document has extra
        // children.
        ASSERT_LT (index, (int) row.parameters.size());
        const auto& p = row.parameters[(size_t) index++];
        SCOPED_TRACE (p.id);
        // A missing type attribute counts as "float".
        EXPECT_EQ (e->getStringAttribute ("type", "float"), p.isInt ? "int" : "float");
        EXPECT_FLOAT_EQ ((float) e->getDoubleAttribute ("min", 0.0), p.min);
        EXPECT_FLOAT_EQ ((float) e->getDoubleAttribute ("max", 1.0), p.max);
        EXPECT_FLOAT_EQ ((float) e->getDoubleAttribute ("default", 0.0), p.def);
        // No parameter may declare a step interval.
        EXPECT_FALSE (e->hasAttribute ("interval"));
    }
}

TEST_P (EffectTable, LayoutHasTheFormatAndBindsOnlyItsOwnParameters)
{
    const auto& row = GetParam();
    auto xml = juce::parseXML (layoutOfModel (row.modelId));
    ASSERT_NE (xml, nullptr);
    // The layout's root must be a Components element.
    ASSERT_TRUE (xml->hasTagName ("Components"));

    const bool pedal = row.format == PanelFormat::pedal;
    juce::StringArray ids;
    for (const auto& p : row.parameters)
        ids.add (juce::String (p.id));

    // Counts backgrounds whose id matches the row's format; exactly one is required. Other
    // backgrounds are skipped.
    int formatBackgrounds = 0;
    bool powerWidget = false;
    for (auto* e : xml->getChildIterator())
    {
        const auto id = e->getStringAttribute ("id");
        if (e->hasTagName ("background"))
        {
            if (id == (pedal ? "PedalPanel" : "FXPanel"))
            {
                ++formatBackgrounds;
                // Compared as text, so "291" in place of "291.0" would fail.
                EXPECT_EQ (e->getStringAttribute ("w"), pedal ? "291.0" : "248.5");
                EXPECT_EQ (e->getStringAttribute ("h"), pedal ? "475.0" : "649.0");
            }
            continue;
        }
        // No widget may carry a parameter attribute; the test expects its binding to go through
        // its id.
        EXPECT_TRUE (e->getStringAttribute ("parameter").isEmpty()) << id;
        if (e->hasTagName ("xknob"))
            continue; // built by no loader
        // Every other widget id must name one of this row's parameters.
        EXPECT_TRUE (ids.contains (id)) << row.modelId << ": widget for unknown parameter " << id;
        powerWidget = powerWidget || id == "power";
        // The power widget must be a toggle.
        if (id == "power")
            EXPECT_TRUE (e->hasTagName ("toggle"));
    }
    EXPECT_EQ (formatBackgrounds, 1);
    // Only pedal layouts have a power widget, although rack rows list a power parameter too.
    EXPECT_EQ (powerWidget, pedal);
}

INSTANTIATE_TEST_SUITE_P (AllEffects, EffectTable, ::testing::ValuesIn (rows()),
                          [] (const ::testing::TestParamInfo<Row>& info)
                          {
                              // Keeps letters and digits only, as test names require; for example,
                              // "Z-IV" becomes "ZIV".
                              return juce::String (info.param.modelId)
                                  .retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")
                                  .toStdString();
                          });
