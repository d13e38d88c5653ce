#pragma once
// Effect gear whose signal path is a bank of block pairs of one type (compressors, modulation,
// gate, octave fuzz, graphic and parametric equalisers): each pair runs channel 0 through its
// first block and channel 1 through its last, pair after pair. Parameters reach the blocks
// through a table of (parameter id, pairs, block setting, scale); a gear adds what its table
// cannot say (gain stages, non-linear mappings) through the extra hooks.
#include "gear/effects/EffectGear.h"

// How a route turns a parameter value into a block setting.
enum class PairRouteForm {
    scaled,   // value x scale + offset to both blocks
    lastOnly, // value x scale + offset to the last block only
    flag      // 1 when the value is exactly 1, else 0, to both blocks
};

// A parameter's route to a setting of the pairs' blocks.
template <typename Block>
struct PairRoute
{
    const char* parameterId;
    int firstPair, lastPair; // the pairs that receive it (inclusive)
    typename Block::Setting setting;
    float scale = 1.0f, offset = 0.0f;
    PairRouteForm form = PairRouteForm::scaled;
};

template <typename Block>
class BlockPairGear : public EffectGear
{
public:
    using Pair = ModellingDSP::KorvaneDSP::StereoProcessor<Block>;

    int getNumPairs() const noexcept { return (int) pairs.size(); }
    Pair& getPair (int index) noexcept { return *pairs[(size_t) index]; }

protected:
    using Setting = typename Block::Setting;

    BlockPairGear (const EffectModel& model, int numPairs, std::vector<PairRoute<Block>> routeTable)
        : EffectGear (model),
          routes (std::move (routeTable))
    {
        for (int i = 0; i < numPairs; ++i)
            pairs.push_back (std::make_unique<Pair>());
    }

    // Sends a setting to both blocks of every pair in [firstPair, lastPair].
    void send (int firstPair, int lastPair, Setting setting, float value) noexcept
    {
        for (int p = juce::jmax (0, firstPair); p <= juce::jmin (lastPair, getNumPairs() - 1); ++p)
            pairs[(size_t) p]->setParameter (setting, value);
    }

    void sendToAll (std::initializer_list<ModellingDSP::KorvaneDSP::BlockSetting<Block>> settings) noexcept
    {
        for (const auto& s : settings)
            send (0, getNumPairs() - 1, s.setting, s.value);
    }

    void handleParameter (const juce::String& parameterId, float value) override
    {
        for (const auto& r : routes)
        {
            if (parameterId != r.parameterId)
                continue;
            const float v = r.form == PairRouteForm::flag ? (value == 1.0f ? 1.0f : 0.0f) : value * r.scale + r.offset;
            if (r.form == PairRouteForm::lastOnly)
            {
                for (int p = r.firstPair; p <= juce::jmin (r.lastPair, getNumPairs() - 1); ++p)
                    if (pairs[(size_t) p]->size() > 1)
                        pairs[(size_t) p]->last().setParameter (r.setting, v);
            }
            else
            {
                send (r.firstPair, r.lastPair, r.setting, v);
            }
        }
        handleExtra (parameterId, value);
    }

    void processEffect (const juce::dsp::ProcessContextReplacing<float>& context) override
    {
        for (auto& pair : pairs)
            pair->process (context);
        processExtra (context);
    }

    void prepareEffect (const juce::dsp::ProcessSpec& spec) override
    {
        for (auto& pair : pairs)
            pair->prepare ((float) spec.sampleRate);
        prepareExtra (spec);
    }

    virtual void handleExtra (const juce::String& parameterId, float value) { juce::ignoreUnused (parameterId, value); }
    virtual void processExtra (const juce::dsp::ProcessContextReplacing<float>& context)
    {
        juce::ignoreUnused (context);
    }
    virtual void prepareExtra (const juce::dsp::ProcessSpec& spec) { juce::ignoreUnused (spec); }

private:
    const std::vector<PairRoute<Block>> routes;
    std::vector<std::unique_ptr<Pair>> pairs;
};
