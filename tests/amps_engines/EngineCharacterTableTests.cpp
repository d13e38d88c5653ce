// The character tables of the Rudoda, Oskerin, Dravok and Tarquess carry every stated value.
#include "resources/tables/CharacterTables.h"
#include <gtest/gtest.h>
#include <cmath>
#include <vector>

namespace
{
// firstStarts is compared from index 0 and secondStarts from index 1024, and trailing is the value
// at index 2048. A largest value of -1 turns off that magnitude check.
struct TableCase
{
    const char* name;
    std::vector<float> firstStarts, secondStarts;
    float trailing;
    float firstLargest = -1; // the largest magnitude of the first response (taps below firstTaps)
    int firstTaps = 1024;
    float secondLargest = -1;
};

// The Dravok1 and Dravok2 rows have no first starts and check only the largest first magnitude.
// Dravok2 limits that check to the first 512 taps.
const TableCase tables[] {
    { "RudodaRedOrange", { 0.414819f, 0.75526f, 0.966f, 0.742561f }, { 0.966f, -0.383248f, 0.477102f, -0.416888f }, 1 },
    { "RudodaOrange",
      { 0.037723f, 0.0748496f, 0.0924573f, 0.0871343f },
      { 0.966f, 0.0117281f, 0.0374757f, 0.027278f },
      1 },
    { "RudodaGreen",
      { 0.00152576f, 0.00168332f, 0.000833141f, 0.000525052f },
      { 0.966f, -0.136157f, 0.377208f, 0.0376693f },
      1 },
    { "Oskerin", { 1.0f, 0.0f, 0.0f }, { 0.966f }, 0, 1.0f, 1024, 0.966f },
    { "Dravok0", { 0.89896f, 0.966f }, { 0.543658f, 0.966f }, 1 },
    { "Dravok1", {}, { 0.966f }, 1, 0.0742f },
    { "Dravok2", {}, { 0.841258f, 0.966f }, 1, 0.0374f, 512 },
    { "Tarquess0", { 0.248046f, 0.496484f, 0.737332f, 0.912504f }, { 0.887668f, -0.966f }, 1 },
    { "Tarquess1", { 0.966f, -0.449633f }, { 0.966f, -0.0820454f }, 1 },
};

// Returns the largest absolute value among count entries. It gives 0 when count is 0.
float largest (const float* values, int count)
{
    float m = 0.0f;
    for (int i = 0; i < count; ++i)
        m = std::max (m, std::abs (values[i]));
    return m;
}
} // namespace

TEST (EngineCharacterTables, StatedValuesAreInTheTables)
{
    for (const auto& t : tables)
    {
        SCOPED_TRACE (t.name);
        const float* values = CharacterTables::find (t.name);
        // ASSERT ends this table's case before a null pointer is indexed.
        ASSERT_NE (values, nullptr);
        for (size_t i = 0; i < t.firstStarts.size(); ++i)
            EXPECT_EQ (values[i], t.firstStarts[i]) << i;
        for (size_t i = 0; i < t.secondStarts.size(); ++i)
            EXPECT_EQ (values[1024 + i], t.secondStarts[i]) << i;
        EXPECT_EQ (values[2048], t.trailing);
        if (t.firstLargest > 0)
            EXPECT_EQ (largest (values, t.firstTaps), t.firstLargest);
        if (t.secondLargest > 0)
            EXPECT_EQ (largest (values + 1024, 1024), t.secondLargest);
        // Every entry up to tableLength must be finite, not only the entries listed in the row.
        for (int i = 0; i < CharacterTables::tableLength; ++i)
            ASSERT_TRUE (std::isfinite (values[i])) << i;
    }

    // Oskerin's first response is a unit impulse.
    const float* oskerin = CharacterTables::find ("Oskerin");
    // Together with values[0] = 1 from the row, zeros at indices 1 to 1023 leave just the single
    // unit tap.
    EXPECT_EQ (largest (oskerin + 1, 1023), 0.0f);
}
