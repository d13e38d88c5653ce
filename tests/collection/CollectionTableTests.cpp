// The character tables of the collection models: their shape, the values that are stated for
// them, and which models share a table or half a table.
#include "gear/collection/CollectionModels.h"
#include "resources/tables/CharacterTables.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
// Looks a model's table up by display name; an unknown name records a failure and yields null.
const float* tableOf (const char* displayName)
{
    const auto* row = Collection::findModel (displayName);
    EXPECT_NE (row, nullptr) << displayName;
    // The pointer CharacterTables::find returns is what the tests compare, so two models share a
    // table exactly when their pointers match.
    return row != nullptr ? CharacterTables::find (Collection::tableName (*row).toRawUTF8()) : nullptr;
}

// Compares 1024 floats exactly from each start; a start of 0 picks the first response and 1024 the
// second.
bool halvesEqual (const float* a, int aStart, const float* b, int bStart)
{
    for (int i = 0; i < 1024; ++i)
        if (a[aStart + i] != b[bStart + i])
            return false;
    return true;
}
} // namespace

TEST (CollectionTables, EveryModelWithATableHasAWellFormedOne)
{
    int withTable = 0;
    for (int m = 0; m < Collection::modelCount; ++m)
    {
        const auto& row = Collection::models[m];
        SCOPED_TRACE (row.displayName);
        // Only generic and noTubes models carry a table name; every other form must have an empty
        // one.
        const bool expectsTable =
            row.form == Collection::ModelForm::generic || row.form == Collection::ModelForm::noTubes;
        const auto table = Collection::tableName (row);
        EXPECT_EQ (table.isNotEmpty(), expectsTable);
        if (! expectsTable)
            continue;
        ++withTable;
        const float* t = CharacterTables::find (table.toRawUTF8());
        ASSERT_NE (t, nullptr);
        // Each table holds two 1024-tap responses, and the entry right after them at 2048 must be
        // 0.
        EXPECT_EQ (t[2048], 0.0f);
        float peak = 0.0f;
        // Covers both responses: all finite, the peak no larger than 1, and at least one nonzero
        // tap.
        for (int i = 0; i < 2048; ++i)
        {
            ASSERT_TRUE (std::isfinite (t[i]));
            peak = std::max (peak, std::abs (t[i]));
        }
        EXPECT_LE (peak, 1.0f);
        EXPECT_GT (peak, 0.0f);
        EXPECT_TRUE (row.firstLength == 512 || row.firstLength == 1024);
    }
    // The count of models with a table, so changing a model's form changes this number.
    EXPECT_EQ (withTable, 57);
}

TEST (CollectionTables, SharedTablesAndHalves)
{
    for (auto [a, b] : { std::pair { "Rundell", "Wistral" },
                         { "Ambrith", "Tembric" },
                         { "Selvor", "Drummock" },
                         { "Saffel Clean", "Saffel Drive" } })
    {
        SCOPED_TRACE (juce::String (a) + " / " + b);
        // Sharing means the very same pointer, not merely equal contents.
        EXPECT_EQ (tableOf (a), tableOf (b));
    }

    // Tables that share one half only.
    EXPECT_TRUE (halvesEqual (tableOf ("Lusarn"), 0, tableOf ("Wilbrack"), 0));
    EXPECT_FALSE (halvesEqual (tableOf ("Lusarn"), 1024, tableOf ("Wilbrack"), 1024));
    EXPECT_TRUE (halvesEqual (tableOf ("Trasker"), 0, tableOf ("Gudrim"), 0));
    EXPECT_FALSE (halvesEqual (tableOf ("Trasker"), 1024, tableOf ("Gudrim"), 1024));
    EXPECT_TRUE (halvesEqual (tableOf ("Thoranby"), 1024, tableOf ("Cavering"), 1024));
    EXPECT_FALSE (halvesEqual (tableOf ("Thoranby"), 0, tableOf ("Cavering"), 0));

    // No other two models share a table.
    for (int i = 0; i < Collection::modelCount; ++i)
        for (int j = i + 1; j < Collection::modelCount; ++j)
        {
            const auto& a = Collection::models[i];
            const auto& b = Collection::models[j];
            const auto tableA = Collection::tableName (a), tableB = Collection::tableName (b);
            if (tableA.isEmpty() || tableB.isEmpty())
                continue;
            // The pair name follows the order of Collection::models (i before j), so each
            // exclusion below matches only in that order.
            const juce::String pair = juce::String (a.displayName) + "/" + b.displayName;
            if (pair == "Rundell/Wistral" || pair == "Ambrith/Tembric" || pair == "Selvor/Drummock"
                || pair == "Saffel Clean/Saffel Drive")
                continue;
            const float* tA = CharacterTables::find (tableA.toRawUTF8());
            const float* tB = CharacterTables::find (tableB.toRawUTF8());
            EXPECT_NE (tA, tB) << pair;
            // One shared half is allowed between other models; both halves equal counts as a
            // shared table.
            EXPECT_FALSE (halvesEqual (tA, 0, tB, 0) && halvesEqual (tA, 1024, tB, 1024)) << pair;
        }
}

TEST (CollectionTables, StatedValues)
{
    // The standard model's second response is a unit impulse.
    const float* pellsworth = tableOf ("Pellsworth");
    // The second response is 1 at its first tap and 0 over the remaining 1023 taps.
    EXPECT_EQ (pellsworth[1024], 1.0f);
    for (int i = 1025; i < 2048; ++i)
        ASSERT_EQ (pellsworth[i], 0.0f) << i;

    // Ostrand plays one response in both places.
    const float* ostrand = tableOf ("Ostrand");
    EXPECT_TRUE (halvesEqual (ostrand, 0, ostrand, 1024));

    struct Starts
    {
        const char* name;
        float first[4], second[4];
    };
    const Starts starts[] = {
        { "Ostrand", { 0.534068f, 0.966f, 0.286757f, -0.450382f }, { 0.534068f, 0.966f, 0.286757f, -0.450382f } },
        { "Strevin", { 0.489947f, 0.966f, 0.471751f, -0.250249f }, { 0.677776f, 0.966f, 0.0540935f, -0.326493f } },
        { "Brosmere", { 0.502923f, 0.966f, 0.461542f, -0.198387f }, { 0.966f, 0.721852f, -0.230806f, -0.0623678f } },
    };
    // The first four taps of each response must match exactly, and each response must peak at
    // exactly 0.966.
    for (const auto& s : starts)
    {
        SCOPED_TRACE (s.name);
        const float* t = tableOf (s.name);
        float peakFirst = 0.0f, peakSecond = 0.0f;
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ (t[i], s.first[i]);
            EXPECT_EQ (t[1024 + i], s.second[i]);
        }
        for (int i = 0; i < 1024; ++i)
        {
            peakFirst = std::max (peakFirst, std::abs (t[i]));
            peakSecond = std::max (peakSecond, std::abs (t[1024 + i]));
        }
        EXPECT_EQ (peakFirst, 0.966f);
        EXPECT_EQ (peakSecond, 0.966f);
    }

    // Largest first-response values stated for single models (magnitude, tap).
    struct Peak
    {
        const char* name;
        float value;
        int tap; // -1: anywhere
    };
    // A tap of -1 checks only the magnitude; otherwise both the position and the signed value are
    // checked, so Blenvor must read -0.966 at tap 15.
    const Peak peaks[] = {
        { "Coskin", 0.213f, -1 }, { "Harrowmel", 0.0231f, -1 }, { "Wrenfold", 0.287f, -1 }, { "Irrimoth", 0.0666f, -1 },
        { "Sannick", 0.966f, 0 }, { "Rundell", 0.966f, 18 },    { "Blenvor", -0.966f, 15 }, { "Cavering", 0.966f, 0 },
    };
    for (const auto& p : peaks)
    {
        SCOPED_TRACE (p.name);
        const float* t = tableOf (p.name);
        int at = 0;
        // A strictly greater test means the earliest tap wins on ties; Sannick's peak therefore
        // counts at tap 0.
        for (int i = 1; i < 1024; ++i)
            if (std::abs (t[i]) > std::abs (t[at]))
                at = i;
        EXPECT_NEAR (std::abs (t[at]), std::abs (p.value), 1.0e-6f);
        if (p.tap >= 0)
        {
            EXPECT_EQ (at, p.tap);
            EXPECT_EQ (t[at], p.value);
        }
    }

    // Models that use 512 taps of the first response.
    const float* harrowmel = tableOf ("Harrowmel");
    // Taps 512 to 1023 of Harrowmel's first response must all be 0, matching a first length of
    // 512.
    for (int i = 512; i < 1024; ++i)
        ASSERT_EQ (harrowmel[i], 0.0f) << i;
}
