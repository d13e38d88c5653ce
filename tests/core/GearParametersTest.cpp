// The parameter plumbing the gear with parameter documents share (amps, effects, the
// collection, the cab loader): the set's lifetime and listening, the power switch, range
// limits and reading and setting values.
#include <gtest/gtest.h>
#include "base/GearParameters.h"
#include "base/GearProcessor.h"
#include "tests/testkit/TestKit.h"

#include <cmath>
#include <vector>

namespace
{
// Three parameters with their limits and defaults: an int power switch from 0 to 1 that starts on,
// a float gain from 0 to 10 with default 5 and step 0.1, and an int mode from 1 to 3 with default
// 2. The sanitise cases below read these limits and defaults back.
const char* const document = R"(<Parameters>
  <parameter id="power" type="int" min="0" max="1" default="1"/>
  <parameter id="gain" min="0" max="10" default="5" interval="0.1"/>
  <parameter id="mode" type="int" min="1" max="3" default="2"/>
</Parameters>)";

// Gear is both the processor that owns the parameter set and the listener the set reports to. The
// constructor attaches the document and the destructor detaches it, so the set exists only between
// those two calls; heard records every (id, value) pair in the order it arrives.
struct Gear : ModellingDSP::ProcessorBase, juce::AudioProcessorValueTreeState::Listener
{
    Gear() { parameters.attach ("TestGear", document); }
    ~Gear() override { parameters.detach(); }

    void parameterChanged (const juce::String& id, float value) override { heard.push_back ({ id, value }); }

    std::vector<std::pair<juce::String, float>> heard;
    // Declared after heard, so the vector is built before the set that feeds it and destroyed
    // after it.
    GearParameters parameters { *this, *this };
};
} // namespace

TEST (GearParameters, TheSetLivesFromAttachToDetachAndItsListenerHearsEveryParameter)
{
    Gear gear;
    auto* manager = gear.parameters.getManager();
    ASSERT_NE (manager, nullptr);
    EXPECT_EQ (manager->valueTreeState.state.getType().toString(), "TestGear");
    // Three document parameters plus the manager's fixed number of automation slots.
    EXPECT_EQ (manager->parameterIds.size(), 3 + KorvaneBase::ParameterManager::numAutomationSlots);

    auto* gain = gear.parameters.find ("gain");
    ASSERT_NE (gain, nullptr);
    GearParameters::set (gain, 7.0f);
    GearParameters::set (gear.parameters.find ("Automation3"), 0.5f);
    // A null parameter is a no-op here and reaches no listener, so heard stays at two entries.
    GearParameters::set (nullptr, 1.0f); // nothing
    ASSERT_EQ (gear.heard.size(), 2u);
    EXPECT_EQ (gear.heard[0].first, "gain");
    EXPECT_FLOAT_EQ (gear.heard[0].second, 7.0f);
    EXPECT_EQ (gear.heard[1].first, "Automation3");
    EXPECT_FLOAT_EQ (gear.parameters.read ("gain", -1.0f), 7.0f);
    EXPECT_FLOAT_EQ (gear.parameters.read ("none", -1.0f), -1.0f);

    // An automation slot moves its parameter, heard as any change.
    manager->setAutomationSlot ({ "mode", 4 });
    // Slot 4 is mapped to mode, so a full-scale value of 1.0 drives mode to the top of its 1 to 3
    // range, and the listener hears 3.
    gear.parameters.setAutomationValue (4, 1.0f);
    ASSERT_EQ (gear.heard.size(), 3u);
    EXPECT_EQ (gear.heard[2].first, "mode");
    EXPECT_FLOAT_EQ (gear.heard[2].second, 3.0f);

    gear.parameters.detach();
    EXPECT_EQ (gear.parameters.getManager(), nullptr);
    EXPECT_EQ (gear.parameters.find ("gain"), nullptr);
    EXPECT_FLOAT_EQ (gear.parameters.read ("gain", -1.0f), -1.0f);
    gear.parameters.setAutomationValue (4, 0.0f); // nothing
    GearParameters::set (gain, 1.0f);             // the processor keeps the parameter; no one listens
    EXPECT_EQ (gear.heard.size(), 3u);
    gear.parameters.detach(); // again: nothing
}

TEST (GearParameters, OnlyExactlyOneSwitchesThePowerOn)
{
    Gear gear;
    struct Case
    {
        const char* id;
        float value;
        bool isPower, onAfter;
    };
    // The cases run in order and the power state carries over from one to the next. followPower
    // returns true only for the id "power" and switches the power on only for exactly 1.0; 0, NaN,
    // 0.5, 2 and infinity switch it off. The "gain" case leaves it as it was, which is off after
    // the first case.
    const Case cases[] = {
        { "power", 0.0f, true, false },           { "gain", 1.0f, false, false },     { "power", 1.0f, true, true },
        { "power", std::nanf (""), true, false }, { "power", 1.0f, true, true },      { "power", 0.5f, true, false },
        { "power", 2.0f, true, false },           { "power", INFINITY, true, false },
    };
    // The document's default of 1 means a fresh set starts with the power on.
    EXPECT_TRUE (gear.parameters.isPowerOn());
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + juce::String (c.value));
        EXPECT_EQ (gear.parameters.followPower (c.id, c.value), c.isPower);
        EXPECT_EQ (gear.parameters.isPowerOn(), c.onAfter);
    }
}

TEST (GearParameters, SanitiseGivesTheDefaultForNaNAndLimitsToTheRange)
{
    Gear gear;
    struct Case
    {
        const char* id;
        float value, expected;
    };
    // Worked through: a NaN gain gives its default of 5, 12 is clamped to the maximum of 10, and
    // minus infinity to the minimum of 0. A mode of 0 rises to its minimum of 1 and a NaN mode
    // gives its default of 2. A power of 7 is clamped to 1, and an unknown id passes its value
    // through unchanged.
    const Case cases[] = {
        { "gain", std::nanf (""), 5.0f }, { "gain", 12.0f, 10.0f }, { "gain", -INFINITY, 0.0f },
        { "gain", 3.3f, 3.3f },           { "mode", 0.0f, 1.0f },   { "mode", std::nanf (""), 2.0f },
        { "power", 7.0f, 1.0f },          { "none", 99.0f, 99.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + juce::String (c.value));
        EXPECT_EQ (gear.parameters.sanitise (c.id, c.value), c.expected);
    }
    EXPECT_TRUE (std::isnan (gear.parameters.sanitise ("none", std::nanf (""))));
}
