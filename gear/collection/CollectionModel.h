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
    juce::String getName() override { return row.nameText; }

    const ModelRow& getRow() const noexcept { return row; }
    bool runsConvolution() const noexcept { return row.form == ModelForm::generic || row.form == ModelForm::noTubes; }
    bool runsTubes() const noexcept { return row.form == ModelForm::generic || row.form == ModelForm::noConvolution; }

private:
    const ModelRow& row;
};

// The index/value pairs of a settings text "index value; index value; ...".
struct Setting
{
    int index;
    float value;
};
juce::Array<Setting> parseSettings (const juce::String& text);
} // namespace Collection
