// The whole processor with its default rig (the gear a fresh processor installs).
#include "bench/Bench.h"
#include "core/PluginProcessor.h"
#include <juce_events/juce_events.h>

namespace
{
// inputs: 2 plays different noise on the two inputs; 1 plays one input, which the road
// copies to both channels (a guitar on a one-input interface).
rigbench::BlockFn makeDefaultRig (int inputs, double rate, int block)
{
    auto processor = std::make_shared<Vessimov2AudioProcessor>();
    processor->setPlayConfigDetails (inputs, 2, rate, block);
    if (inputs == 2)
    {
        // Both inputs played: stereo routing (a fresh rig plays input 1 alone).
        auto* routing = processor->parameters.valueTreeState.getParameter ("routing");
        routing->setValueNotifyingHost (routing->convertTo0to1 (2.0f));
    }
    processor->prepareToPlay (rate, block);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    auto buffer = std::make_shared<juce::AudioBuffer<float>> (2, block);
    auto midi = std::make_shared<juce::MidiBuffer>();
    auto random = std::make_shared<juce::Random> (7);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < block; ++i)
            buffer->setSample (ch, i, random->nextFloat() * 0.2f - 0.1f);
    auto source = std::make_shared<juce::AudioBuffer<float>> (*buffer);

    return [processor, buffer, midi, source]
    {
        buffer->makeCopyOf (*source, true);
        processor->processBlock (*buffer, *midi);
    };
}
} // namespace

RIG_BENCH ("rig", "default rig", ([] (double rate, int block) { return makeDefaultRig (2, rate, block); }));
RIG_BENCH ("rig", "default rig, one input", ([] (double rate, int block) { return makeDefaultRig (1, rate, block); }));
