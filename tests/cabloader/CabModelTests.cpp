// The 3-D cabinet model: geometry, rooms, microphones, the rebuild and its limits.
#include "cabinet/Cab3D.h"
#include "tests/cabinet/CabinetTestKit.h"
#include "tests/testkit/TestKit.h"

using namespace Cab3DDSP;

namespace
{
juce::AudioBuffer<float> built (Cab3DProcessing& model)
{
    model.pending = true;
    model.regenCab();
    EXPECT_FALSE (model.pending.load());
    double rate = 0.0;
    return model.convolver.getStoredResponse (rate);
}

float peak (const juce::AudioBuffer<float>& b)
{
    return b.getNumSamples() > 0 ? b.getMagnitude (0, 0, b.getNumSamples()) : 0.0f;
}
} // namespace

TEST (CabModel, DistancesFollowTheFieldGeometry)
{
    Cab3DProcessing model;
    model.applyCab (cabtest::cabinet (4, 500, 44100.0));
    ASSERT_EQ (model.getSpeakerCount(), 4);
    const float expected[] = { 0.0f, 1.0f, 1.0f, std::sqrt (2.0f) };
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR (model.getDistance (i), expected[i], 1e-5f) << i;

    const auto rects = model.getSpeakerRects();
    ASSERT_EQ (rects.size(), 4);
    EXPECT_FLOAT_EQ (rects[1].getCentreX(), 864.75f);
    EXPECT_FLOAT_EQ (rects[2].getCentreY(), 789.0f);

    model.micX = 0.75f;
    model.updateDistances();
    EXPECT_NEAR (model.getDistance (1), 0.0f, 1e-5f);
    EXPECT_NEAR (model.getDistance (0), 1.0f, 1e-5f);
}

TEST (CabModel, OnlyTheSpeakerUnderTheMicrophoneIsHeard)
{
    // At (0.25, 0.25) speakers 1 to 3 sit a spacing or more away: gain 0.
    Cab3DProcessing four, one;
    four.applyCab (cabtest::cabinet (4, 2000, 44100.0));
    one.applyCab (cabtest::cabinet (1, 2000, 44100.0));
    const auto a = built (four), b = built (one);
    ASSERT_EQ (a.getNumSamples(), 2000);
    ASSERT_EQ (b.getNumSamples(), 2000);
    EXPECT_GT (peak (a), 0.0f);
    for (int i = 0; i < a.getNumSamples(); ++i)
        ASSERT_FLOAT_EQ (a.getSample (0, i), b.getSample (0, i)) << i;

    // One speaker a whole spacing away: silent.
    one.micX = 0.75f;
    one.updateDistances();
    EXPECT_EQ (peak (built (one)), 0.0f);
}

TEST (CabModel, RebuildsAreRepeatableAndFollowTheSettings)
{
    Cab3DProcessing model;
    model.applyCab (cabtest::cabinet (2, 3000, 48000.0));
    model.micX = 0.4f;
    model.updateDistances();
    const auto first = built (model);
    const auto again = built (model);
    for (int i = 0; i < first.getNumSamples(); ++i)
        ASSERT_EQ (first.getSample (0, i), again.getSample (0, i)) << i;

    struct Change
    {
        const char* what;
        std::function<void (Cab3DProcessing&)> apply;
    };
    const Change changes[] = {
        { "mic", [] (Cab3DProcessing& m) { m.micIndex = 7; } },
        { "angled", [] (Cab3DProcessing& m) { m.angled45 = true; } },
        { "room",
          [] (Cab3DProcessing& m)
          {
              m.roomAmount = 0.5f;
              m.roomAlgorithm = 2;
          } },
        { "distance", [] (Cab3DProcessing& m) { m.distanceAmount = 0.6f; } },
        { "legacy", [] (Cab3DProcessing& m) { m.legacyMode = true; } },
    };
    for (const auto& change : changes)
    {
        Cab3DProcessing other;
        other.applyCab (cabtest::cabinet (2, 3000, 48000.0));
        other.micX = 0.4f;
        other.updateDistances();
        change.apply (other);
        const auto changed = built (other);
        ASSERT_EQ (changed.getNumSamples(), first.getNumSamples()) << change.what;
        float diff = 0.0f;
        for (int i = 0; i < first.getNumSamples(); ++i)
            diff = std::max (diff, std::abs (changed.getSample (0, i) - first.getSample (0, i)));
        EXPECT_GT (diff, 1e-4f) << change.what;
        for (int i = 0; i < changed.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (changed.getSample (0, i))) << change.what;
    }
}

TEST (CabModel, CabinetLimits)
{
    Cab3DProcessing model;
    // Two seconds at 48 kHz keep 200 ms, one channel.
    auto cab = cabtest::cabinet (1, 96000, 48000.0);
    cab.impulseResponse.setSize (2, 96000, true);
    model.applyCab (std::move (cab));
    EXPECT_EQ (built (model).getNumSamples(), 9600);

    // More speakers than the field holds are played as four; rebuilds go on afterwards.
    model.applyCab (cabtest::cabinet (6, 400, 48000.0));
    EXPECT_EQ (model.getSpeakerCount(), fieldSpeakers);
    model.applyCab (cabtest::cabinet (9, 400, 48000.0));
    EXPECT_EQ (model.getSpeakerCount(), fieldSpeakers);
    EXPECT_EQ (built (model).getNumSamples(), 400);
    model.applyCab (cabtest::cabinet (2, 300, 48000.0));
    EXPECT_EQ (built (model).getNumSamples(), 300);

    // An empty record keeps the previous response; a silent cabinet with a room builds silence.
    model.applyCab (CabData());
    EXPECT_EQ (built (model).getNumSamples(), 300);
    auto silent = cabtest::cabinet (1, 300, 48000.0);
    silent.impulseResponse.clear();
    model.applyCab (std::move (silent));
    model.roomAmount = 1.0f;
    const auto quiet = built (model);
    EXPECT_EQ (quiet.getNumSamples(), 300);
    EXPECT_EQ (peak (quiet), 0.0f);
}

TEST (CabModel, RoomTableAndCaveTaps)
{
    const auto& rooms = buildRoomPresetTable();
    const char* names[] = { "Empty Garage", "Untreated Room", "Cave",   "Drum Room",
                            "Bath",         "Concert Hall",   "Subway", "Old Factory" };
    for (int i = 0; i < roomCount; ++i)
        EXPECT_STREQ (rooms[(size_t) i].name, names[i]);

    // Cave at 44.1 kHz: the second tap starts at 0, the first at 2945.
    const auto& cave = rooms[2];
    auto secondOnly = cave;
    secondOnly.gain1 = 0.0f;
    const auto both = buildRoomResponse (cave, 8820, 44100.0f);
    const auto second = buildRoomResponse (secondOnly, 8820, 44100.0f);
    for (int i = 0; i < 2945; ++i)
        ASSERT_EQ (both.getSample (0, i), second.getSample (0, i)) << i;
    EXPECT_NE (both.getSample (0, 2945), second.getSample (0, 2945));
    EXPECT_GT (std::abs (second.getSample (0, 1)), 0.0f);
    EXPECT_FLOAT_EQ (both.getSample (0, 0), 0.0001f);
}

TEST (CabModel, RoomEnvelopeFallsOverTheRelease)
{
    // With the table's attack the note ends at once: a straight fall over the release time
    // (Cave: 0.72 s, so 1 - 8820 / 31752 after 200 ms), whatever the decay and sustain.
    std::vector<float> ones (8820, 1.0f);
    applyRoomEnvelope (ones.data(), (int) ones.size(), buildRoomPresetTable()[2], 44100.0);
    EXPECT_NEAR (ones.front(), 1.0f - 1.0f / 31752.0f, 1e-6f);
    EXPECT_NEAR (ones.back(), 1.0f - 8820.0f / 31752.0f, 1e-3f); // float steps

    // A positive attack (tenths of a second) rises over it, decays to the sustain and
    // releases at the note's end, one attack length in.
    RoomPreset slow { 0, 0, 1, 1, 0.01f, 0.01f, 0.5f, 0.01f, "slow" };
    std::vector<float> env (2000, 1.0f);
    applyRoomEnvelope (env.data(), (int) env.size(), slow, 44100.0);
    EXPECT_NEAR (env[220], 0.9977f * (1.0f - 177.0f / 441.0f), 0.005f); // released at sample 44, after a 1 ms attack
    EXPECT_LT (env[300], env[100]);
    EXPECT_EQ (env[1999], 0.0f);
}

TEST (CabModel, ElevenDistinctMicrophones)
{
    std::vector<juce::AudioBuffer<float>> responses;
    for (int m = 0; m < micCount; ++m)
    {
        auto r = loadMicResponse (micModels[m], 44100.0f);
        EXPECT_EQ (r.getNumSamples(), juce::String (micModels[m]) == "Condenser 87" ? 882 : 8820) << micModels[m];
        responses.push_back (std::move (r));
    }
    for (int a = 0; a < micCount; ++a)
        for (int b = a + 1; b < micCount; ++b)
        {
            float diff = 0.0f;
            for (int i = 0; i < std::min (responses[(size_t) a].getNumSamples(), responses[(size_t) b].getNumSamples());
                 ++i)
                diff = std::max (diff, std::abs (responses[(size_t) a].getSample (0, i)
                                                 - responses[(size_t) b].getSample (0, i)));
            EXPECT_GT (diff, 1e-3f) << micModels[a] << " / " << micModels[b];
        }
    EXPECT_EQ (loadMicResponse ("MIC45", 48000.0f).getNumSamples(), 9600);
    EXPECT_EQ (loadMicResponse ("no such mic", 48000.0f).getNumSamples(), 0);
}

TEST (CabModel, ShaperLeavesTheNearestSpeakerAlone)
{
    // At distance 0 the shaper is the identity (with no depth); farther it changes the response.
    auto response = cabtest::response (1, 500);
    auto copy = response;
    SpeakerShaper shaper;
    shapeSpeakerImpulse (shaper, copy, 0.0f, 0.0f, 44100, false);
    for (int i = 0; i < 500; ++i)
        ASSERT_FLOAT_EQ (copy.getSample (0, i), response.getSample (0, i));
    shapeSpeakerImpulse (shaper, copy, 50.0f, 10.0f, 44100, false);
    EXPECT_NE (copy.getSample (0, 100), response.getSample (0, 100));
}
