// Block settings by name: a block takes a Setting of its own and no other block's; the index
// and name forms stay for generic paths.
#include "dsp/Dynamics.h"
#include "dsp/Filter.h"
#include "dsp/PowerAmp.h"
#include "dsp/ReverbEngine.h"
#include "dsp/SimpleDelay.h"
#include "dsp/ToneStack.h"
#include "dsp/Tube.h"
#include <gtest/gtest.h>

using namespace ModellingDSP::KorvaneDSP;

namespace
{
template <typename Target, typename S, typename = void>
struct Accepts : std::false_type
{
};

template <typename Target, typename S>
struct Accepts<Target, S, std::void_t<decltype (std::declval<Target&>().setParameter (std::declval<S>(), 0.0f))>>
    : std::true_type
{
};

template <typename Target, typename S>
constexpr bool accepts = Accepts<Target, S>::value;

template <typename Row, typename S, typename = void>
struct Holds : std::false_type
{
};

template <typename Row, typename S>
struct Holds<Row, S, std::void_t<decltype (Row { std::declval<S>(), 0.0f })>> : std::true_type
{
};

template <typename Row, typename S>
constexpr bool holds = Holds<Row, S>::value;

// Each block and pair takes its own settings...
static_assert (accepts<Filter, Filter::Setting>);
static_assert (accepts<Tube, Tube::Setting>);
static_assert (accepts<ToneStack, ToneStack::Setting>);
static_assert (accepts<PowerAmp, PowerAmp::Setting>);
static_assert (accepts<PowerAmpSingle, PowerAmpSingle::Setting>);
static_assert (accepts<OnePoleHP, OnePoleHP::Setting>);
static_assert (accepts<SampleGate, SampleGate::Setting>);
static_assert (accepts<ReverbEngine, ReverbEngine::Setting>);
static_assert (accepts<StereoProcessor<ToneStack>, ToneStack::Setting>);
static_assert (holds<BlockSetting<Tube>, Tube::Setting>);

// ...and no other block's, even where the numbers would fit.
static_assert (! accepts<Filter, Tube::Setting>);
static_assert (! accepts<Tube, Filter::Setting>);
static_assert (! accepts<ToneStack, PowerAmp::Setting>);
static_assert (! accepts<PowerAmp, PowerAmpSingle::Setting>);
static_assert (! accepts<OnePoleHP, OnePoleLP::Setting>);
static_assert (! accepts<SampleGate, AnalogCompressor::Setting>);
static_assert (! accepts<ReverbEngine, SimpleDelay::Setting>);
static_assert (! accepts<StereoProcessor<ToneStack>, Tube::Setting>);
static_assert (! holds<BlockSetting<Tube>, Filter::Setting>);
static_assert (! holds<BlockSetting<Tube>, ToneStack::Setting>);

// Generic paths (tables by index, parameter names) keep the index and name forms.
static_assert (accepts<Tube, int>);
static_assert (accepts<Filter, juce::String>);
static_assert (accepts<StereoProcessor<ToneStack>, int>);
} // namespace

// A typed setting runs the block's own index form: the tone stack's unlimited bass shares the
// bass slot and skips its lower limit (0.06), on a block and on a pair.
TEST (BlockSettings, TypedSettingGoesThroughTheBlocksOwnIndexForm)
{
    ToneStack block;
    block.setParameter (ToneStack::Setting::bassUnlimited, 0.02f);
    block.deliverSettings();
    EXPECT_EQ (block.getBass(), 0.02f);

    block.setParameter (ToneStack::Setting::bass, 0.02f);
    block.deliverSettings();
    EXPECT_EQ (block.getBass(), 0.06f);

    StereoProcessor<ToneStack> pair;
    pair.setParameter (ToneStack::Setting::bassUnlimited, 0.02f);
    for (auto* b : pair)
    {
        b->deliverSettings();
        EXPECT_EQ (b->getBass(), 0.02f);
    }
}
