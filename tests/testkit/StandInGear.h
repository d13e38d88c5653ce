#pragma once
#include "base/GearProcessor.h"

// Placeholder for gear whose own class is not built yet. It keeps the model's place in the
// system: its parameter set is named by the model id, so a stored state text names the same
// model again; it has the "power" parameter, passes audio through untouched, and keeps every
// property and parameter value of a restored state so presets load and save unchanged.
class StandInGear : public GearProcessor
{
public:
    // stateType: the model id (the parameter set's name); displayName: what getName returns.
    StandInGear (const juce::String& stateType, const juce::String& displayName);

    const juce::String getName() const override { return displayName; }
    KorvaneBase::ParameterManager* getParameterManager() override { return &parameters; }
    juce::String getLayoutXml() override;
    void setAutomationValue (int slot, float value) override { parameters.setAutomationValue (slot, value); }
    void process (juce::dsp::ProcessContextReplacing<float>&) override {}
    void prepare (const juce::dsp::ProcessSpec&) override {}

    const juce::String& getModelId() const { return stateType; }

private:
    juce::String stateType;
    juce::String displayName;
    KorvaneBase::ParameterManager parameters;
};
