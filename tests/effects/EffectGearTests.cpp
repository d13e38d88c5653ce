// The effect gear frame on the thirteen clipping pedals: factory, parameter sets, the power
// rule, mono and stereo, clamping of bad values, allocation-free processing, oversampling fades.
#include "tests/effects/EffectTestKit.h"
#include "core/GearFactory.h"
#include "tests/testkit/StandInGear.h"
#include "gear/effects/Brumhal.h"
#include "gear/effects/DrivePedal.h"
#include <cmath>

using namespace effecttest;

namespace
{
// The parameter is a model id from builtEffects().
class BuiltEffect : public ::testing::TestWithParam<juce::String>
{};

// The first float parameter that is not an automation slot.
juce::String firstKnob (EffectGear& gear)
{
    // Walks the ids in declared order, skipping automation slots and any parameter that is not a
    // float; returns an empty string if none is found.
    for (const auto& id : gear.getParameterManager()->parameterIds)
        if (! id.startsWith ("Automation")
            && dynamic_cast<juce::AudioParameterFloat*> (gear.getParameterManager()->valueTreeState.getParameter (id))
                   != nullptr)
            return id;
    return {};
}

std::string nameOf (const ::testing::TestParamInfo<juce::String>& info)
{
    // Test names may use only letters and digits here, so every other character is dropped from
    // the id.
    return info.param.retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789").toStdString();
}

bool allFinite (const std::vector<float>& v)
{
    for (float x : v)
        if (! std::isfinite (x))
            return false;
    return true;
}
} // namespace

TEST (EffectFactory, TheClippingPedalsReplaceTheirStandInsTheOthersKeepThem)
{
    // Each effect in the registry must be made as exactly one of EffectGear (if built) or
    // StandInGear.
    for (const auto* row : GearRegistry::ofKind (GearKind::effect))
    {
        const auto& model = *row;
        SCOPED_TRACE (model.modelId);
        auto gear = createGear (model.modelId);
        ASSERT_NE (gear, nullptr);
        EXPECT_EQ (gear->getName(), juce::String (model.displayName));
        ASSERT_NE (gear->getParameterManager(), nullptr);
        EXPECT_EQ (gear->getParameterManager()->getName(), juce::String (model.modelId));
        const bool built = builtEffects().contains (model.modelId);
        EXPECT_EQ (dynamic_cast<EffectGear*> (gear.get()) != nullptr, built);
        EXPECT_EQ (dynamic_cast<StandInGear*> (gear.get()) != nullptr, ! built);
    }
    for (const auto& id : clippingPedals())
        EXPECT_TRUE (builtEffects().contains (id)) << id;
    // The lowercase id is unknown: the factory matches ids exactly, including case.
    EXPECT_EQ (createEffectGear ("ossiter"), nullptr);
}

TEST_P (BuiltEffect, DeclaresItsParameterSet)
{
    auto gear = make (GetParam());
    ASSERT_NE (gear, nullptr);
    // The documents themselves are checked against the gear table in EffectTableTests; here the
    // built gear carries them: labels, steps, automation slots and defaults.
    std::vector<amptest::ParameterSpec> specs;
    auto* manager = gear->getParameterManager();
    const bool clipping = clippingPedals().contains (GetParam());
    for (const auto& id : manager->parameterIds)
    {
        if (id.startsWith ("Automation"))
            continue;
        auto* p = manager->valueTreeState.getParameter (id);
        const bool isInt = dynamic_cast<juce::AudioParameterInt*> (p) != nullptr;
        const auto range = p->getNormalisableRange();
        // The default is converted from its normalised value to plain units so that it can be
        // compared with the knob's range.
        specs.push_back ({ id, isInt, range.start, range.end, p->convertFrom0to1 (p->getDefaultValue()) });
        if (clipping && ! isInt)
            EXPECT_TRUE (range.start == 0.0f && range.end == 10.0f && specs.back().defaultValue == 5.0f) << id;
    }
    // Documents with empty labels or skewed ranges are checked by the table tests alone.
    bool plain = ! manager->parameterLabels.contains ("");
    for (auto* p : gear->getParameters())
        if (auto* f = dynamic_cast<juce::AudioParameterFloat*> (p))
            plain = plain && f->range.skew == 1.0f;
    if (plain)
        amptest::expectParameterSet (*gear, specs);
    // The layout must come out the same on each call.
    EXPECT_EQ (gear->getLayoutXml(), gear->getLayoutXml());
    EXPECT_TRUE (gear->getLayoutXml().contains (isPedal (GetParam()) ? "\"PedalPanel\"" : "\"FXPanel\""));
}

TEST_P (BuiltEffect, PowerOffReturnsTheBlockUntouchedMonoAndStereo)
{
    for (int channels : { 1, 2 })
    {
        SCOPED_TRACE (channels);
        auto gear = make (GetParam());
        ASSERT_NE (gear, nullptr);
        // Knobs away from their defaults, so that no gear is transparent once back on.
        for (const auto& id : gear->getParameterManager()->parameterIds)
            if (auto* p = dynamic_cast<juce::AudioParameterFloat*> (
                    gear->getParameterManager()->valueTreeState.getParameter (id));
                p != nullptr && ! id.startsWith ("Automation"))
                p->setValueNotifyingHost (0.8f);
        amptest::expectPowerOffBypass (*gear, { 0.0f, 0.5f, 2.0f }, channels);
    }
}

TEST_P (BuiltEffect, StateStandsStillWhileOff)
{
    // Two gears play the same signal; one is switched off for a while in between (its blocks
    // pass untouched and it must not advance). Back on, both continue identically.
    auto a = make (GetParam()), b = make (GetParam());
    ASSERT_TRUE (a && b);
    for (auto* g : { a.get(), b.get() })
    {
        g->prepare ({ 44100.0, 256, 2 });
        amptest::warmUp (*g, 2, 256);
        // For example, a knob at 5 moves to 3.5; the change is set just before playing, so the
        // ramp is still running when power goes off.
        set (*g, firstKnob (*g), amptest::get (*g, firstKnob (*g)) * 0.5f + 1.0f); // a ramp in flight
    }
    const auto before = play (*a, 3);
    EXPECT_EQ (before, play (*b, 3));

    set (*a, "power", 0.0f);
    // The fifth argument requests a different oversampling; while off, that change must not take
    // effect either.
    play (*a, 20, 2, 256, 1); // an oversampling change requested while off must wait as well
    set (*a, "power", 1.0f);
    // Both play the same ten blocks from the same signal position; any drift in `a` while it was
    // off would show here.
    EXPECT_EQ (play (*a, 10, 2, 256, 0, 3 * 256), play (*b, 10, 2, 256, 0, 3 * 256));
}

TEST_P (BuiltEffect, MonoRunsChannelZeroAsStereoDoes)
{
    auto mono = make (GetParam()), stereo = make (GetParam());
    ASSERT_TRUE (mono && stereo);
    mono->prepare ({ 44100.0, 256, 2 });
    stereo->prepare ({ 44100.0, 256, 2 });
    amptest::warmUp (*mono, 1, 256);
    amptest::warmUp (*stereo, 2, 256);
    // The stereo result holds 512 values per block with channel 0 first, so each mono sample is
    // compared with channel 0's sample at the same time.
    const auto m = play (*mono, 8, 1);
    const auto s = play (*stereo, 8, 2);
    ASSERT_TRUE (allFinite (m));
    for (int block = 0; block < 8; ++block)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (m[(size_t) (block * 256 + i)], s[(size_t) (block * 512 + i)])
                << "block " << block << " sample " << i;
}

TEST_P (BuiltEffect, BadValuesAreClampedBeforeTheSignalPath)
{
    auto gear = make (GetParam());
    ASSERT_NE (gear, nullptr);
    gear->prepare ({ 44100.0, 256, 2 });
    amptest::warmUp (*gear, 2, 256);

    // Besides NaN, the infinities and huge values, 11 and -3 lie just outside the 0 to 10 knobs.
    const float bad[] = { std::nanf (""), INFINITY, -INFINITY, 1.0e30f, -1.0e30f, 11.0f, -3.0f };
    for (const auto& id : gear->getParameterManager()->parameterIds)
    {
        if (id == "power")
            continue;
        for (float v : bad)
        {
            // sanitise must return a finite value inside the parameter's own range, whatever the
            // input.
            const float clean = gear->sanitise (id, v);
            EXPECT_TRUE (std::isfinite (clean)) << id << " " << v;
            auto* p = gear->getParameterManager()->valueTreeState.getParameter (id);
            const auto range = p->getNormalisableRange();
            EXPECT_GE (clean, range.start);
            EXPECT_LE (clean, range.end);
            // The raw bad value is then sent to the listener, which must clamp it before it
            // reaches the signal path.
            gear->parameterChanged (id, v); // as a listener call from a preset, automation or MIDI
        }
    }
    if (clippingPedals().contains (GetParam()))
        EXPECT_EQ (gear->sanitise ("level", std::nanf ("")), 5.0f);
    EXPECT_TRUE (allFinite (play (*gear, 40)));

    // Through the parameter objects too: NaN reaches the listener as NaN from JUCE.
    for (const auto& id : gear->getParameterManager()->parameterIds)
        if (id != "power")
            gear->getParameterManager()->valueTreeState.getParameter (id)->setValueNotifyingHost (std::nanf (""));
    EXPECT_TRUE (allFinite (play (*gear, 40)));
    // "power" is skipped throughout, so the gear must still be on.
    EXPECT_TRUE (gear->isPowerOn());
}

TEST_P (BuiltEffect, RestoredStateIgnoresUnknownParametersAndClampsValues)
{
    auto gear = make (GetParam());
    ASSERT_NE (gear, nullptr);
    auto& state = gear->getParameterManager()->valueTreeState;
    auto tree = state.copyState();
    juce::ValueTree unknown ("PARAM");
    unknown.setProperty ("id", "noSuchKnob", nullptr);
    unknown.setProperty ("value", 3.0, nullptr);
    tree.appendChild (unknown, nullptr);
    const auto knob = firstKnob (*gear);
    for (auto child : tree)
        if (child.getProperty ("id").toString() == knob)
            child.setProperty ("value", 1.0e9, nullptr);
    state.replaceState (tree);
    EXPECT_EQ (state.getParameter ("noSuchKnob"), nullptr);
    // The unknown child is ignored rather than creating a parameter, and the huge value lands on
    // the range's end.
    EXPECT_FLOAT_EQ (amptest::get (*gear, knob), state.getParameter (knob)->getNormalisableRange().end);

    gear->prepare ({ 44100.0, 256, 2 });
    amptest::warmUp (*gear, 2, 256);
    EXPECT_TRUE (allFinite (play (*gear, 40)));
}

TEST_P (BuiltEffect, ProcessingAllocatesNothing)
{
    auto gear = make (GetParam());
    ASSERT_NE (gear, nullptr);
    amptest::expectProcessingAllocatesNothing (*gear, { {} }, 120, 40);
}

INSTANTIATE_TEST_SUITE_P (Effects, BuiltEffect, ::testing::ValuesIn (builtEffects().begin(), builtEffects().end()),
                          nameOf);

//==============================================================================
TEST (EffectGear, LevelTenDoublesLevelFiveAndZeroSilences)
{
    // Only these six pedals are checked for this level law.
    for (auto* id : { "Ossiter", "OssiterX", "Yallower", "ScorrinDrive", "Gimbral1", "Gaddle" })
    {
        SCOPED_TRACE (id);
        std::vector<float> outputs[3];
        const float levels[] = { 5.0f, 10.0f, 0.0f };
        for (int i = 0; i < 3; ++i)
        {
            auto gear = make (id);
            set (*gear, "level", levels[i]); // before prepare: no ramp
            gear->prepare ({ 44100.0, 256, 2 });
            outputs[i] = play (*gear, 20);
        }
        bool sounding = false;
        for (size_t i = 0; i < outputs[0].size(); ++i)
        {
            // Exact equality: the output at level 10 is exactly twice the output at level 5, and
            // level 0 is exactly silent.
            ASSERT_EQ (outputs[1][i], 2.0f * outputs[0][i]) << i;
            ASSERT_EQ (outputs[2][i], 0.0f) << i;
            // Guards against passing trivially on silent output.
            sounding = sounding || std::abs (outputs[0][i]) > 1.0e-3f;
        }
        EXPECT_TRUE (sounding);
    }
}

TEST (EffectGear, AutomationSlotsReachTheListenerAndChangeNothing)
{
    auto a = make ("Ossiter"), b = make ("Ossiter");
    a->prepare ({ 44100.0, 256, 2 });
    b->prepare ({ 44100.0, 256, 2 });
    // Eighteen automation slots all move, yet `a` must match the untouched `b` exactly.
    for (int i = 1; i <= 18; ++i)
        set (*a, "Automation" + juce::String (i), 0.7f);
    EXPECT_EQ (play (*a, 10), play (*b, 10));
}

TEST (EffectGear, OversamplingChangeFadesOutSwitchesAndFadesBackIn)
{
    auto gear = make<ClipperPedal> ("Dorrit");
    gear->prepare ({ 48000.0, 240, 2 });
    play (*gear, 40);
    auto* clipper = gear->getClipper();
    ASSERT_NE (clipper, nullptr);

    // 0.05 s at 48 kHz: ten blocks of 240 fade the clipper out, the next switches the factor
    // and starts fading back in, ten more bring it back to full level.
    juce::AudioBuffer<float> buffer (2, 240);
    TestSignal signal (48000.0);
    std::vector<float> fade;
    int switchBlock = -1;
    for (int b = 0; b < 30; ++b)
    {
        signal.fill (buffer);
        // The third argument switches to the oversampling that gives four times 48 kHz.
        processBlock (*gear, buffer, 2);
        // Output stays below 2 through the fade and the switch, so the change makes no burst.
        EXPECT_TRUE (buffer.getMagnitude (0, 240) < 2.0f);
        fade.push_back (clipper->getFade().getCurrent());
        // Records the first block whose oversampled rate is 192 kHz, that is, when the factor
        // actually switched.
        if (switchBlock < 0 && clipper->getOversampledSpec().sampleRate == 4 * 48000.0)
            switchBlock = b;
    }
    EXPECT_EQ (switchBlock, 10);
    EXPECT_EQ (fade[9], 0.0f);
    for (int b = 1; b < 10; ++b)
        EXPECT_LT (fade[(size_t) b], fade[(size_t) b - 1]);
    EXPECT_GT (fade[10], 0.0f);
    EXPECT_LT (fade[10], 0.2f);
    EXPECT_EQ (fade[20], 1.0f);
    // The switch is finished once the fade is back at 1.
    EXPECT_FALSE (clipper->isFactorChangePending());
}

TEST (EffectGear, TheBoostIgnoresDriveAndOversampling)
{
    auto a = make ("BRUMHALBoost"), b = make ("BRUMHALBoost");
    set (*b, "drive", 10.0f);
    for (auto* g : { a.get(), b.get() })
    {
        g->prepare ({ 44100.0, 256, 2 });
        amptest::warmUp (*g, 2, 256);
    }
    // `b` has drive at 10 and another oversampling, yet must match `a` exactly.
    EXPECT_EQ (play (*a, 20, 2, 256, 0), play (*b, 20, 2, 256, 2));
}

TEST (EffectGear, PlaskettIgnoresToneAndDrive)
{
    auto a = make ("Plaskett"), b = make ("Plaskett");
    set (*b, "drive", 0.0f);
    set (*b, "tone", 10.0f);
    a->prepare ({ 44100.0, 256, 2 });
    b->prepare ({ 44100.0, 256, 2 });
    EXPECT_EQ (play (*a, 20), play (*b, 20));

    // Nothing reaches the clipper; its filters' memories die away.
    set (*a, "level", 0.0f);
    // 200 blocks at level 0 let the filter memories decay below 1e-20.
    play (*a, 200);
    for (float v : play (*a, 5))
        ASSERT_LT (std::abs (v), 1.0e-20f);
}
