#include "gear/amps/AmpGearFrame.h"
#include "core/base/BuiltInLayouts.h"
#include "dsp/NonFinite.h"

AmpGearFrame::AmpGearFrame (const Model& model)
    : modelId (model.modelId),
      displayName (model.displayName),
      parameterDocument (model.parameterDocument),
      layoutKey (model.layoutKey)
{
}

AmpGearFrame::~AmpGearFrame()
{
    // Derived destructors detach before their channels go; this covers a derived class
    // that failed to.
    jassert (! attached);
    detachParameters();
}

void AmpGearFrame::useSwitcher (AmpChannelSwitcher& channelSwitcher, bool rewritesLayout)
{
    switcher = &channelSwitcher;
    layoutFromSwitcher = rewritesLayout;
}

void AmpGearFrame::attachParameters()
{
    jassert (! parameters.has_value());
    parameters.emplace (*this, modelId, parameterDocument);

    if (switcher != nullptr)
        switcher->precomputeRoutes (parameters->parameterIds);

    for (const auto& id : parameters->parameterIds)
        parameters->valueTreeState.addParameterListener (id, this);
    attached = true;
}

void AmpGearFrame::detachParameters()
{
    if (! parameters.has_value())
        return;
    for (const auto& id : parameters->parameterIds)
        parameters->valueTreeState.removeParameterListener (id, this);
    attached = false;
    parameters.reset();
}

juce::String AmpGearFrame::builtInLayout() const
{
    return BuiltInLayouts::find (layoutKey);
}

void AmpGearFrame::setAutomationValue (int slot, float value)
{
    if (parameters)
        parameters->setAutomationValue (slot, value);
}

juce::String AmpGearFrame::getLayoutXml()
{
    if (layoutFromSwitcher && switcher != nullptr)
        return switcher->getLayoutXml();
    return builtInLayout();
}

void AmpGearFrame::parameterChanged (const juce::String& parameterId, float value)
{
    if (parameterId == "power")
        powerOn.store (value == 1.0f, std::memory_order_relaxed);
    handleParameter (parameterId, value);
}

void AmpGearFrame::process (juce::dsp::ProcessContextReplacing<float>& context)
{
    if (! powerOn.load (std::memory_order_relaxed))
        return;
    // A sample far beyond any playing level (a float's maximum, say) would hold the slow state
    // of some stages (envelopes, bias) for seconds; the amp never sees one.
    ModellingDSP::KorvaneDSP::limitSamples (context.getOutputBlock(), inputLimit);
    dualMono.process (context, [this] (const juce::dsp::ProcessContextReplacing<float>& c)
    {
        juce::dsp::ProcessContextReplacing<float> stage (c.getOutputBlock());
        processAmp (stage);
    });
}

void AmpGearFrame::prepare (const juce::dsp::ProcessSpec& spec)
{
    dualMono.prepare (spec.sampleRate);
    prepareAmp (spec);
}

void AmpGearFrame::setOversampling (int choice)
{
    setAmpOversampling (choice);
}

void AmpGearFrame::handleParameter (const juce::String& parameterId, float value)
{
    if (switcher != nullptr)
        switcher->parameterChanged (parameterId, value);
}

void AmpGearFrame::processAmp (juce::dsp::ProcessContextReplacing<float>& context)
{
    if (switcher != nullptr)
        switcher->process (context);
}

void AmpGearFrame::prepareAmp (const juce::dsp::ProcessSpec& spec)
{
    if (switcher != nullptr)
        switcher->prepare (spec);
}

void AmpGearFrame::setAmpOversampling (int choice)
{
    if (switcher != nullptr)
        switcher->setOversampling (choice);
}

juce::RangedAudioParameter* AmpGearFrame::findParameter (const juce::String& parameterId)
{
    return parameters ? parameters->valueTreeState.getParameter (parameterId) : nullptr;
}

void AmpGearFrame::setParameterFromAnyThread (juce::RangedAudioParameter* parameter, float plainValue)
{
    if (parameter != nullptr)
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

ModuleSettings AmpGearFrame::labelRow (const juce::String& text)
{
    ModuleSettings row;
    row.text = text;
    row.type = "Label";
    return row;
}

ModuleSettings AmpGearFrame::textRow (const juce::String& text)
{
    ModuleSettings row;
    row.text = text;
    row.type = "Text";
    return row;
}

ModuleSettings AmpGearFrame::sliderRow (const juce::String& text, const juce::String& parameterId, double minimum,
                                        double maximum, float defaultValue, float interval, const juce::String& suffix)
{
    ModuleSettings row;
    if (parameters)
        row.value.referTo (parameters->valueTreeState.getParameterAsValue (parameterId));
    row.text = text;
    row.type = "Slider";
    row.minimum = minimum;
    row.maximum = maximum;
    row.defaultValue = defaultValue;
    row.interval = interval;
    row.suffix = suffix;
    return row;
}

ModuleSettings AmpGearFrame::optionRow (const juce::String& text, const juce::String& parameterId,
                                        const juce::String& firstChoice, const juce::String& secondChoice)
{
    ModuleSettings row;
    if (parameters)
        row.value.referTo (parameters->valueTreeState.getParameterAsValue (parameterId));
    row.text = text;
    row.type = "Option";
    row.options.add (firstChoice);
    row.options.add (secondChoice);
    return row;
}
