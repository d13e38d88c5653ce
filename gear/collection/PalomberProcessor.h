#pragma once
// The collection gear: one gear class that plays any of the sixty-one collection models by
// display name. It owns the collection's nine parameters, gates the model with "power",
// forwards blocks, preparation, oversampling and parameter changes to it, and returns the
// model's panel layout.
#include "base/GearParameters.h"
#include "base/GearProcessor.h"
#include "dsp/DualMono.h"
#include "gear/collection/CollectionModel.h"

#include <memory>

class PalomberProcessor : public GearProcessor
{
public:
    // displayName: one of the collection's display names, blanks included. A name without a
    // model gives a gear that passes audio through and has an empty layout.
    explicit PalomberProcessor (const juce::String& displayName);
    ~PalomberProcessor() override;

    const juce::String getName() const override { return displayName; }
    void process (juce::dsp::ProcessContextReplacing<float>& context) override;
    void prepare (const juce::dsp::ProcessSpec& spec) override;
    KorvaneBase::ParameterManager* getParameterManager() override { return parameters.getManager(); }
    juce::String getLayoutXml() override;
    void setAutomationValue (int slot, float value) override { parameters.setAutomationValue (slot, value); }
    void setOversampling (int choice) override;
    void parameterChanged (const juce::String& parameterId, float value) override;

    bool isPowerOn() const noexcept { return parameters.isPowerOn(); }
    bool isPedal() const noexcept { return row != nullptr && row->pedal; }
    // The model, or null for a name outside the collection.
    Collection::CollectionModel* getModel() noexcept { return model.get(); }

    // Pedals receive "gain" values below this raised to it.
    static constexpr float pedalGainFloor = 0.8f;

private:
    juce::String displayName;
    const Collection::ModelRow* row;
    std::unique_ptr<Collection::CollectionModel> model;
    GearParameters parameters { *this, *this };
    ModellingDSP::KorvaneDSP::DualMonoRunner dualMono;
};

// The collection's parameter document (the nine knobs and the power switch).
juce::String collectionParameterDocument();

// The collection gear for a model id: a display name, with "_" or " " for each blank
// (exact, case-sensitive); null for any other id.
std::unique_ptr<GearProcessor> createCollectionGear (const juce::String& modelId);
