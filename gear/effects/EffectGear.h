#pragma once
// The shape every effect gear shares: the gear registry row it plays (handed over by the
// factory), the parameter set from the row's built-in parameter document, the "power" flag that
// leaves the block untouched and the gear's state still, listeners on every parameter whose
// values are clamped to their ranges before the gear sees them, and the GearProcessor
// operations that the slot calls.
//
// A derived constructor builds its DSP members, applies its fixed settings, then calls
// attachParameters() with the (id, value) calls that put the members into the default state;
// its destructor first calls detachParameters().
#include "base/GearParameters.h"
#include "base/GearProcessor.h"
#include "dsp/SingleSampleProcess.h"
#include "gear/effects/EffectModels.h"

#include <atomic>
#include <initializer_list>
#include <utility>

class EffectGear : public GearProcessor
{
public:
    ~EffectGear() override;

    const juce::String getName() const override { return model.displayName; }
    KorvaneBase::ParameterManager* getParameterManager() override { return parameters.getManager(); }
    juce::String getLayoutXml() override;
    void setAutomationValue (int slot, float value) override { parameters.setAutomationValue (slot, value); }
    void parameterChanged (const juce::String& parameterId, float value) override;
    void process (juce::dsp::ProcessContextReplacing<float>& context) override;
    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void setOversampling (int choice) override;

    const EffectModel& getModel() const noexcept { return model; }
    bool isPowerOn() const noexcept { return parameters.isPowerOn(); }

    // The value a listener call passes on for this parameter: NaN gives the default, anything
    // else is limited to the range (ids without a parameter pass unchanged).
    float sanitise (const juce::String& parameterId, float value) const noexcept
    {
        return parameters.sanitise (parameterId, value);
    }

protected:
    explicit EffectGear (const EffectModel& model);

    using InitialCalls = std::initializer_list<std::pair<const char*, float>>;
    void attachParameters (InitialCalls initialCalls);
    void detachParameters();

    // Per-gear hooks. handleParameter runs on whichever thread changes the parameter and only
    // ever sees values within the parameter's range.
    virtual void handleParameter (const juce::String& parameterId, float value) = 0;
    virtual void processEffect (const juce::dsp::ProcessContextReplacing<float>& context) = 0;
    virtual void prepareEffect (const juce::dsp::ProcessSpec& spec) = 0;
    virtual void setEffectOversampling (int choice) { juce::ignoreUnused (choice); }

private:
    const EffectModel& model;
    GearParameters parameters { *this, *this };

    JUCE_DECLARE_NON_COPYABLE (EffectGear)
};

//==============================================================================
// Helpers of the effect signal paths.
namespace EffectPath
{
// Multiplies every channel by a constant.
void scale (const juce::dsp::ProcessContextReplacing<float>& context, float factor) noexcept;
} // namespace EffectPath

// A linear gain on every channel whose target may be set from any thread; the audio thread
// ramps to it. Before the first prepare a new target takes effect at once; prepare sets the
// ramp length and leaves the gain standing at its target.
class SmoothedGain
{
public:
    explicit SmoothedGain (float initial = 1.0f) : target (initial), ramp (initial) {}

    void setTarget (float value) noexcept { target.store (value, std::memory_order_relaxed); }
    float getTarget() const noexcept { return target.load (std::memory_order_relaxed); }

    void prepare (double sampleRate, float rampSeconds) noexcept;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    // The gain the last processed sample received.
    float getCurrent() const noexcept { return ramp.getCurrent(); }

private:
    std::atomic<float> target;
    ModellingDSP::KorvaneDSP::LinearRamp ramp;
};
