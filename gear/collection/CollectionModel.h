#pragma once
// One collection model: the generic channel engine filled from the model's row, run whole or
// in one of its reduced forms (without convolution, without tube cascade, or without both).
#include "dsp/AmpChannelGeneric.h"
#include "gear/collection/CollectionModels.h"

namespace Collection
{
class CollectionModel : public ModellingDSP::GenericAmpChannel
{
public:
    // Builds the engine and writes the row's settings, then sets the six knobs at mid travel.
    explicit CollectionModel (const ModelRow& row);

    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void parameterChanged (const juce::String& parameterId, float value) override;
    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void setOversampling (int factorIndex) override;
    juce::String getName() override { return nameText (row); }

    const ModelRow& getRow() const noexcept { return row; }
    bool runsConvolution() const noexcept { return Collection::runsConvolution (row.form); }
    bool runsTubes() const noexcept { return Collection::runsTubes (row.form); }

private:
    const ModelRow& row;
};

} // namespace Collection
