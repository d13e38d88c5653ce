/*
 * Provides TestGear, a minimal gear for tests, plus installTestGear, which registers it with the
 * gear factory. After installation, any id beginning "Test:x" builds a TestGear whose factor is
 * parsed from the rest of the id. Each TestGear owns "power" and "gain" parameters and scales
 * blocks by its factor while power is on. It counts its process and deactivate calls in atomics
 * that test threads can read, and serves a layout XML from which the panel builds a background,
 * two knobs and a toggle.
 */
#pragma once
#include "core/GearFactory.h"

// Gear for tests: "Test:xF" multiplies the block by F (while "power" is 1) and counts its calls.
class TestGear : public GearProcessor
{
public:
    explicit TestGear (const juce::String& id, float f)
        : factor (f),
          parameters (*this, id,
                      R"(<Parameters><parameter id="power" type="int" min="0" max="1" default="1"/>
                         <parameter id="gain" min="0" max="10" default="5" interval="0.1"/></Parameters>)"),
          modelId (id)
    {
    }

    const juce::String getName() const override { return modelId; }
    KorvaneBase::ParameterManager* getParameterManager() override { return &parameters; }
    void setAutomationValue (int slot, float value) override { parameters.setAutomationValue (slot, value); }
    void prepare (const juce::dsp::ProcessSpec& spec) override { preparedRate = spec.sampleRate; }
    void process (juce::dsp::ProcessContextReplacing<float>& context) override
    {
        ++processed;
        lastChannels = (int) context.getOutputBlock().getNumChannels();
        // power is an int parameter with values 0 and 1, so 0.5 splits on and off; when off, the
        // block passes through unchanged.
        if (*parameters.valueTreeState.getRawParameterValue ("power") >= 0.5f)
            context.getOutputBlock().multiplyBy (factor);
    }
    void deactivate() override { ++deactivated; }
    juce::String getLayoutXml() override { return layout; }

    // The 922x518 background sets the panel's scale; the "noSuchParameter" knob names no
    // parameter, so the panel leaves it unbound.
    juce::String layout { R"(<Components>
        <background id="AmpPanel" x="0" y="0" w="922" h="518" image="@Graphics/Amps/Test/TestBG.png"/>
        <knob id="gain" x="100" y="200" w="80" h="80" image="TestKnob.png" frames="60"/>
        <toggle id="power" x="20" y="20" w="40" h="40" image="TestPower.png"/>
        <knob id="noSuchParameter" x="300" y="200" w="80" h="80" image="TestKnob.png"/>
      </Components>)" };

    float factor;
    KorvaneBase::ParameterManager parameters;
    juce::String modelId;
    // Atomic because the audio thread writes these counters while tests read them from other
    // threads.
    std::atomic<int> processed { 0 }, deactivated { 0 }, lastChannels { 0 };
    double preparedRate = 0.0;
};

inline void installTestGear()
{
    setExtraGearMaker (
        [] (const juce::String& id) -> std::unique_ptr<GearProcessor>
        {
            if (id.startsWith ("Test:x"))
                return std::make_unique<TestGear> (id,
                                                   id.fromFirstOccurrenceOf ("Test:x", false, false).getFloatValue());
            // Any other id gets no gear from this maker.
            return nullptr;
        });
}
