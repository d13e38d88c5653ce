// The character tables: every fact that a description in resources/tables records holds in
// the compiled table, and the generator rejects descriptions it cannot honour.
#include "resources/tables/CharacterTables.h"
#include "tools/tablegen/CharacterTableGenerator.cpp" // the generator itself, for its error handling
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <cmath>

namespace
{
using json = nlohmann::json;

juce::File descriptionFolder()
{
    // Climbing three parent folders from this source's own path (tests/amps) reaches the
    // repository root, so the test finds resources/tables wherever the tree is checked out.
    return juce::File (__FILE__).getParentDirectory().getParentDirectory().getParentDirectory().getChildFile (
        "resources/tables");
}

std::vector<std::pair<std::string, json>> readDescriptions()
{
    std::vector<std::pair<std::string, json>> result;
    // The search is not recursive and only picks up *.json files. json::parse throws on a
    // malformed file, which fails the test.
    for (const auto& file : descriptionFolder().findChildFiles (juce::File::findFiles, false, "*.json"))
        result.emplace_back (file.getFileName().toStdString(), json::parse (file.loadFileAsString().toStdString()));
    return result;
}

const float* half (const float* table, const std::string& name)
{
    // A table holds 2049 floats: the first half at 0–1023, the second at 1024–2047, and a trailing
    // value at 2048. Any name other than "second" selects the first half.
    return table + (name == "second" ? 1024 : 0);
}

// Checks one half of a table against its description.
void checkHalf (const std::string& where, const float* table, const std::string& halfName, const json& d,
                const std::string& tableName)
{
    const float* h = half (table, halfName);
    // Taps defaults to the whole half. With taps 512, entries 512 to 1023 must be zero.
    const int taps = d.value ("taps", 1024);
    for (int i = taps; i < 1024; ++i)
        ASSERT_EQ (h[i], 0.0f) << where << ": value " << i << " beyond the used taps";

    if (d.value ("unitImpulse", false))
    {
        EXPECT_EQ (h[0], 1.0f) << where;
        for (int i = 1; i < 1024; ++i)
            ASSERT_EQ (h[i], 0.0f) << where;
    }

    if (d.contains ("sameAs"))
    {
        auto ref = d["sameAs"].get<std::string>();
        std::string otherTable = tableName, otherHalf = ref;
        // The last dot splits a reference into table and half, so "A.first" means table A, first
        // half. A bare "first" means the same table's first half.
        if (auto dot = ref.rfind ('.'); dot != std::string::npos)
        {
            otherTable = ref.substr (0, dot);
            otherHalf = ref.substr (dot + 1);
        }
        const float* other = CharacterTables::find (otherTable.c_str());
        ASSERT_NE (other, nullptr) << where << ": " << ref;
        for (int i = 0; i < 1024; ++i)
            ASSERT_EQ (h[i], half (other, otherHalf)[i]) << where << ": differs from " << ref << " at " << i;
    }

    if (d.contains ("starts"))
    {
        const auto& starts = d["starts"];
        for (size_t i = 0; i < starts.size(); ++i)
            EXPECT_EQ (h[i], (float) starts[i].get<double>()) << where << ": start " << i;
    }

    // A shared half keeps the bound of the half it copies.
    const double bound = d.contains ("sameAs") ? tablegen::maxMagnitudeBound : d.value ("maxMagnitude", 1.0);
    for (int i = 0; i < 1024; ++i)
    {
        ASSERT_TRUE (std::isfinite (h[i])) << where;
        ASSERT_LE (std::abs (h[i]), (float) bound) << where << ": value " << i;
    }

    if (d.contains ("peak"))
    {
        const int tap = d["peak"]["tap"].get<int>();
        const float value = (float) d["peak"]["value"].get<double>();
        EXPECT_EQ (h[tap], value) << where << ": peak";
        // The peak must be strictly the largest magnitude in the half; a tie with any other tap
        // fails.
        for (int i = 0; i < 1024; ++i)
            if (i != tap)
                ASSERT_LT (std::abs (h[i]), std::abs (value)) << where << ": value " << i << " reaches the peak";
    }

    if (d.contains ("sum"))
    {
        double sum = 0.0;
        for (int i = 0; i < 1024; ++i)
            sum += h[i];
        // Without a stated tolerance, the sum must match within 1e-4.
        EXPECT_NEAR (sum, d["sum"].get<double>(), d.value ("sumTolerance", 1.0e-4)) << where << ": sum";
    }
}
} // namespace

TEST (CharacterTables, EveryDescribedFactHolds)
{
    const auto descriptions = readDescriptions();
    // An empty folder fails here, printing the path that was searched.
    ASSERT_FALSE (descriptions.empty()) << descriptionFolder().getFullPathName();

    int tables = 0;
    for (const auto& [file, document] : descriptions)
        for (const auto& t : document["tables"])
        {
            const auto name = t["name"].get<std::string>();
            const std::string where = file + ": " + name;
            const float* table = CharacterTables::find (name.c_str());
            ASSERT_NE (table, nullptr) << where;
            ++tables;

            // A whole-table alias must resolve to the very same pointer, so its halves need no
            // separate checks.
            if (t.contains ("sameAs"))
            {
                const float* other = CharacterTables::find (t["sameAs"].get<std::string>().c_str());
                EXPECT_EQ (table, other) << where << ": shares its data";
                continue;
            }

            EXPECT_EQ (table[2048], (float) t.value ("trailing", 0.0)) << where << ": trailing value";
            for (const char* h : { "first", "second" })
                checkHalf (where + "." + h, table, h, t.contains (h) ? t[h] : json::object(), name);
        }
    // Every compiled entry must be described, and every description compiled: the two counts must
    // agree.
    EXPECT_EQ (tables, CharacterTables::entryCount);
}

TEST (CharacterTables, StatedValuesOfTheFirstAmps)
{
    const float* red = CharacterTables::find ("TorbekRed");
    ASSERT_NE (red, nullptr);
    EXPECT_EQ (red[0], 0.0194037f);
    EXPECT_EQ (red[1024], 0.966f);
    EXPECT_EQ (red[1027], -0.0237133f);
    EXPECT_EQ (red[2048], 1.0f);
    // The first half has 512 taps, so index 600 lies in its zeroed tail.
    EXPECT_EQ (red[600], 0.0f); // first response: 512 taps

    const float* clean = CharacterTables::find ("CarvashClean");
    const float* lead1 = CharacterTables::find ("CarvashLead1");
    const float* rhythm1 = CharacterTables::find ("CarvashRhythm1");
    ASSERT_TRUE (clean != nullptr && lead1 != nullptr && rhythm1 != nullptr);
    // The clean table's two halves are identical. Lead1 and rhythm1 share their second half but
    // differ in their first.
    EXPECT_TRUE (std::equal (clean, clean + 1024, clean + 1024));
    EXPECT_TRUE (std::equal (lead1 + 1024, lead1 + 2048, rhythm1 + 1024));
    EXPECT_FALSE (std::equal (lead1, lead1 + 1024, rhythm1));
    for (auto* name : { "CarvashLead1", "CarvashLead2", "CarvashRhythm1", "CarvashRhythm2", "CarvashClean" })
        EXPECT_EQ (CharacterTables::find (name)[2048], 0.0f) << name;

    EXPECT_EQ (CharacterTables::find ("NoSuchTable"), nullptr);
    // An unknown name and a null pointer both give nullptr rather than failing.
    EXPECT_EQ (CharacterTables::find (nullptr), nullptr);
}

TEST (CharacterTableGenerator, IsDeterministicAndHonoursEveryFact)
{
    // Covers each description feature: taps, starts, sum and peak (A), a unit impulse and a
    // cross-table half reference (B), a whole-table alias (C), and a half copying its own table's
    // first half, declared before that half, with a tighter bound (D).
    const std::string text = R"({ "tables": [
        { "name": "A", "trailing": 1, "first": { "taps": 512, "starts": [0.1, -0.2], "sum": 0.05 },
          "second": { "peak": { "tap": 2, "value": -0.966 } } },
        { "name": "B", "first": { "unitImpulse": true }, "second": { "sameAs": "A.first" } },
        { "name": "C", "sameAs": "B" },
        { "name": "D", "second": { "sameAs": "first" }, "first": { "maxMagnitude": 0.5 } } ] })";
    const auto one = tablegen::generate ({ { "t.json", text } });
    const auto two = tablegen::generate ({ { "t.json", text } });
    ASSERT_TRUE (one.error.empty()) << one.error;
    ASSERT_EQ (one.tables.size(), 4u);
    // Determinism is checked on table A, whose free taps are generated rather than stated.
    EXPECT_EQ (one.tables[0].values, two.tables[0].values);

    const auto& a = one.tables[0].values;
    EXPECT_EQ (a[0], 0.1f);
    EXPECT_EQ (a[1], -0.2f);
    EXPECT_EQ (a[512], 0.0f);
    EXPECT_EQ (a[2048], 1.0f);
    double sum = 0.0;
    for (int i = 0; i < 1024; ++i)
        sum += a[(size_t) i];
    EXPECT_NEAR (sum, 0.05, 1.0e-5);
    // Peak tap 2 of the second half lands at 1024 + 2 = 1026.
    EXPECT_EQ (a[1026], -0.966f);
    for (int i = 1024; i < 2048; ++i)
        if (i != 1026)
            ASSERT_LT (std::abs (a[(size_t) i]), 0.966f);

    const auto& b = one.tables[1].values;
    EXPECT_EQ (b[0], 1.0f);
    // B's second half is a copy of A's first half.
    EXPECT_TRUE (std::equal (a.begin(), a.begin() + 1024, b.begin() + 1024));
    EXPECT_EQ (one.tables[2].aliasOf, "B");

    const auto& d = one.tables[3].values;
    EXPECT_TRUE (std::equal (d.begin(), d.begin() + 1024, d.begin() + 1024));
    for (int i = 0; i < 1024; ++i)
        ASSERT_LE (std::abs (d[(size_t) i]), 0.5f);

    // The generated source names every table and points shared ones at the same data.
    const auto source = tablegen::writeSource (one.tables);
    // The alias C is emitted as an entry pointing at table1, the second generated table, which is
    // B.
    EXPECT_NE (source.find ("{ \"C\", table1 }"), std::string::npos);
}

// A tail level scales the free taps and keeps every stated value and the sum.
TEST (CharacterTableGenerator, TailLevelScalesTheFreeTaps)
{
    const auto make = [] (const char* level)
    {
        // Both variants share the second half's starts 0.966 and -0.5. The tailLevel key is
        // appended only when a level string is given.
        const std::string text = std::string (R"({ "tables": [ { "name": "A", "second": { "starts": [0.966, -0.5])")
                                 + (*level != 0 ? std::string (R"(, "tailLevel": )") + level : std::string())
                                 + " } } ] }";
        const auto result = tablegen::generate ({ { "t.json", text } });
        EXPECT_TRUE (result.error.empty()) << result.error;
        return result.tables.at (0).values;
    };
    const auto full = make (""), quiet = make ("0.1");
    EXPECT_EQ (quiet[1024], 0.966f);
    EXPECT_EQ (quiet[1025], -0.5f);
    double fullEnergy = 0.0, quietEnergy = 0.0, sum = 0.0;
    for (size_t i = 1026; i < 2048; ++i)
    {
        fullEnergy += full[i] * full[i];
        quietEnergy += quiet[i] * quiet[i];
        sum += quiet[i];
    }
    // The half sums to zero, so the free taps 1026–2047 must sum to -(0.966 - 0.5) = -0.466.
    EXPECT_NEAR (sum + 0.966 - 0.5, 0.0, 1.0e-4);
    EXPECT_LT (quietEnergy, 0.1 * fullEnergy);
}

TEST (CharacterTableGenerator, RejectsDescriptionsItCannotHonour)
{
    // Each case breaks one rule: syntax, an unknown key, a name, a duplicate, a reference, a
    // circle, a conflict between peak, starts, sum and bound, a range, or a tail level outside
    // what is accepted.
    const std::pair<const char*, const char*> cases[] = {
        { "not json", "{ tables: " },
        { "unknown key", R"({ "tables": [ { "name": "A", "frist": {} } ] })" },
        { "unknown half key", R"({ "tables": [ { "name": "A", "first": { "peek": 1 } } ] })" },
        { "bad name", R"({ "tables": [ { "name": "A B" } ] })" },
        { "duplicate", R"({ "tables": [ { "name": "A" }, { "name": "A" } ] })" },
        { "missing reference", R"({ "tables": [ { "name": "A", "sameAs": "B" } ] })" },
        { "circle", R"({ "tables": [ { "name": "A", "sameAs": "B" }, { "name": "B", "sameAs": "A" } ] })" },
        { "halves in a circle",
          R"({ "tables": [ { "name": "A", "first": { "sameAs": "second" }, "second": { "sameAs": "first" } } ] })" },
        { "peak below a start",
          R"({ "tables": [ { "name": "A", "first": { "starts": [0.9], "peak": { "tap": 3, "value": 0.5 } } } ] })" },
        { "peak differs from start",
          R"({ "tables": [ { "name": "A", "first": { "starts": [0.9], "peak": { "tap": 0, "value": 0.5 } } } ] })" },
        { "too many starts",
          R"({ "tables": [ { "name": "A", "first": { "taps": 2, "starts": [0.1, 0.1, 0.1] } } ] })" },
        { "taps out of range", R"({ "tables": [ { "name": "A", "first": { "taps": 4096 } } ] })" },
        { "value beyond bound", R"({ "tables": [ { "name": "A", "first": { "starts": [1.5] } } ] })" },
        { "unit impulse with values",
          R"({ "tables": [ { "name": "A", "first": { "unitImpulse": true, "starts": [0.5] } } ] })" },
        { "unreachable sum",
          R"({ "tables": [ { "name": "A", "first": { "taps": 3, "peak": { "tap": 0, "value": 0.1 }, "sum": 50 } } ] })" },
        { "shared table with values",
          R"({ "tables": [ { "name": "A" }, { "name": "B", "sameAs": "A", "trailing": 1 } ] })" },
        { "huge peak tap", R"({ "tables": [ { "name": "A", "first": { "peak": { "tap": 1e12, "value": 0.5 } } } ] })" },
        { "tail level above 8", R"({ "tables": [ { "name": "A", "first": { "tailLevel": 9 } } ] })" },
        { "tail level 0", R"({ "tables": [ { "name": "A", "first": { "tailLevel": 0 } } ] })" },
    };
    for (auto [what, text] : cases)
    {
        const auto result = tablegen::generate ({ { "bad.json", text } });
        EXPECT_FALSE (result.error.empty()) << what;
        // A rejected input yields no tables at all, not a partial set.
        EXPECT_TRUE (result.tables.empty()) << what;
    }
}
