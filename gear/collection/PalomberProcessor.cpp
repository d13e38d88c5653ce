#include "gear/collection/PalomberProcessor.h"
#include "dsp/NonFinite.h"
#include "dsp/SampleLimit.h"
#include "gear/collection/CollectionPanels.h"
#include "base/BuiltInParameters.h"
#include "base/GearRegistry.h"
#include <cmath>

juce::String collectionParameterDocument()
{
    // Every collection model shares one document, the one their registry rows name.
    return juce::String::fromUTF8 (BuiltInParameters::find (GearRegistry::collectionParameters));
}

std::unique_ptr<GearProcessor> createCollectionGear (const juce::String& modelId)
{
    const auto displayName = modelId.replaceCharacter ('_', ' ');
    if (Collection::findModel (displayName) == nullptr)
        return nullptr;
    return std::make_unique<PalomberProcessor> (displayName);
}

namespace
{
std::unique_ptr<Collection::CollectionModel> makeModel (const Collection::ModelRow* row)
{
    return row != nullptr ? std::make_unique<Collection::CollectionModel> (*row) : nullptr;
}
} // namespace

PalomberProcessor::PalomberProcessor (const juce::String& name)
    : displayName (name),
      row (Collection::findModel (name)),
      model (makeModel (row))
{
    // The knobs at mid travel once more, and "depth" at its default so that the power amp's
    // depth matches the knob from the first block.
    if (model != nullptr)
        for (auto* id : { "gain", "bass", "mid", "treble", "presence", "depth" })
            model->parameterChanged (id, 5.0f);

    parameters.attach (name.replaceCharacter (' ', '_'), collectionParameterDocument());
}

PalomberProcessor::~PalomberProcessor()
{
    parameters.detach();
}

void PalomberProcessor::parameterChanged (const juce::String& parameterId, float value)
{
    parameters.followPower (parameterId, value);

    // A value that is not a number never reaches the model's filters.
    if (model == nullptr || ! std::isfinite (value))
        return;

    if (row->pedal && value < pedalGainFloor && parameterId == "gain")
        value = pedalGainFloor;
    model->parameterChanged (parameterId, value);
}

void PalomberProcessor::process (juce::dsp::ProcessContextReplacing<float>& context)
{
    if (model == nullptr || ! parameters.isPowerOn())
        return;
    // As the amps: a float's maximum would fill the models' convolution history with
    // infinities for the response's length.
    ModellingDSP::KorvaneDSP::limitSamples (context.getOutputBlock(), ModellingDSP::KorvaneDSP::sampleLimit);
    dualMono.process (context, [this] (const juce::dsp::ProcessContextReplacing<float>& c) { model->process (c); });
}

void PalomberProcessor::prepare (const juce::dsp::ProcessSpec& spec)
{
    dualMono.prepare (spec.sampleRate);
    if (model != nullptr)
        model->prepare (spec);
}

void PalomberProcessor::setOversampling (int choice)
{
    if (model != nullptr)
        model->setOversampling (choice);
}

juce::String PalomberProcessor::getLayoutXml()
{
    return Collection::panelLayoutFor (displayName);
}
