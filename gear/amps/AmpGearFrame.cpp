/*
 * Implements the common amplifier gear shell. It resolves the parameter document, attaches the
 * parameters, and drops processing entirely while power is off. Otherwise it limits the input
 * samples and runs the amp hook once through the dual-mono runner. The default hooks forward
 * parameters, preparation, processing and oversampling to the switcher and do nothing when no
 * switcher is set. The row builders bind settings-panel rows to parameters, but only once a
 * parameter manager exists.
 */
#include "gear/amps/AmpGearFrame.h"
#include "base/BuiltInLayouts.h"
#include "base/BuiltInParameters.h"
#include "dsp/NonFinite.h"

AmpGearFrame::AmpGearFrame (const GearModel& row, const char* document)
    : model (row),
      modelId (row.modelId),
      displayName (row.displayName),
      parameterDocument (document != nullptr ? document : BuiltInParameters::find (row.parameters))
{
    jassert (parameterDocument != nullptr); // every amp row names its parameter document
}

AmpGearFrame::~AmpGearFrame() = default;

void AmpGearFrame::useSwitcher (AmpChannelSwitcher& channelSwitcher, bool rewritesLayout)
{
    // Only stores the switcher. Routes are computed later in attachParameters, so this must be
    // called first.
    switcher = &channelSwitcher;
    layoutFromSwitcher = rewritesLayout;
}

void AmpGearFrame::attachParameters()
{
    parameters.attach (modelId, juce::String::fromUTF8 (parameterDocument != nullptr ? parameterDocument : ""));
    // Routes are computed from the manager's full list of parameter ids.
    if (switcher != nullptr)
        switcher->precomputeRoutes (parameters.getManager()->parameterIds);
}

void AmpGearFrame::detachParameters()
{
    parameters.detach();
}

juce::String AmpGearFrame::builtInLayout() const
{
    return BuiltInLayouts::find (model.layout);
}

juce::String AmpGearFrame::getLayoutXml()
{
    // The switcher's layout is used only when a switcher is set and rewritesLayout was true; every
    // other case falls back to the built-in layout.
    if (layoutFromSwitcher && switcher != nullptr)
        return switcher->getLayoutXml();
    return builtInLayout();
}

void AmpGearFrame::parameterChanged (const juce::String& parameterId, float value)
{
    // The power state is updated before the amp's hook sees the same change.
    parameters.followPower (parameterId, value);
    handleParameter (parameterId, value);
}

void AmpGearFrame::process (juce::dsp::ProcessContextReplacing<float>& context)
{
    // While power is off the block is returned untouched, so the signal passes through
    // unprocessed.
    if (! parameters.isPowerOn())
        return;
    // A sample far beyond any playing level (a float's maximum, say) would hold the slow state
    // of some stages (envelopes, bias) for seconds; the amp never sees one.
    ModellingDSP::KorvaneDSP::limitSamples (context.getOutputBlock(), inputLimit);
    dualMono.process (context,
                      [this] (const juce::dsp::ProcessContextReplacing<float>& c)
                      {
                          // processAmp takes a non-const context, so the runner's const context is
                          // rewrapped around the same output block.
                          juce::dsp::ProcessContextReplacing<float> stage (c.getOutputBlock());
                          processAmp (stage);
                      });
}

void AmpGearFrame::prepare (const juce::dsp::ProcessSpec& spec)
{
    // The dual-mono runner needs only the sample rate and is set up before the amp's own
    // preparation.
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
    // Without a manager, before attach or after detach, the row's value stays unbound.
    if (auto* manager = parameters.getManager())
        row.value.referTo (manager->valueTreeState.getParameterAsValue (parameterId));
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
    if (auto* manager = parameters.getManager())
        row.value.referTo (manager->valueTreeState.getParameterAsValue (parameterId));
    row.text = text;
    row.type = "Option";
    // The order of the choices is kept, with the first choice added first.
    row.options.add (firstChoice);
    row.options.add (secondChoice);
    return row;
}
