#pragma once
// The shape every amplifier gear shares: the gear registry row it plays (handed over by the
// factory), a parameter set from the row's parameter document, a power flag that bypasses
// processing, listeners on every parameter, and the GearProcessor operations that the gear slot
// calls. A channel switcher,
// when the amp has one, receives processing, preparation, oversampling and parameter
// changes by default; amps override the hooks for what is particular to them.
//
// A derived constructor builds its channels (and switcher), then calls useSwitcher (when it
// has one) and, last, attachParameters(); its destructor first calls detachParameters().
#include "base/GearParameters.h"
#include "base/GearProcessor.h"
#include "base/GearRegistry.h"
#include "dsp/AmpChannelSwitcher.h"
#include "dsp/DualMono.h"
#include "dsp/SampleLimit.h"

class AmpGearFrame : public GearProcessor
{
public:
    ~AmpGearFrame() override;

    const juce::String getName() const override { return displayName; }
    KorvaneBase::ParameterManager* getParameterManager() override { return parameters.getManager(); }
    void setAutomationValue (int slot, float value) override { parameters.setAutomationValue (slot, value); }
    juce::String getLayoutXml() override;
    void parameterChanged (const juce::String& parameterId, float value) override;
    void process (juce::dsp::ProcessContextReplacing<float>& context) override;
    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void setOversampling (int choice) override;

    bool isPowerOn() const noexcept { return parameters.isPowerOn(); }
    const juce::String& getModelId() const noexcept { return modelId; }

    // Settings-panel rows.
    static ModuleSettings labelRow (const juce::String& text);
    static ModuleSettings textRow (const juce::String& text);
    ModuleSettings sliderRow (const juce::String& text, const juce::String& parameterId, double minimum, double maximum,
                              float defaultValue, float interval = 0.01f, const juce::String& suffix = {});
    ModuleSettings optionRow (const juce::String& text, const juce::String& parameterId,
                              const juce::String& firstChoice, const juce::String& secondChoice);

protected:
    // The parameters come from the row's built-in document, or from this one when given (gear
    // whose document is not built in).
    explicit AmpGearFrame (const GearModel& model, const char* parameterDocument = nullptr);

    // The switcher that the default hooks drive; rewritesLayout: getLayoutXml is the
    // switcher's rewritten template (full form).
    void useSwitcher (AmpChannelSwitcher& channelSwitcher, bool rewritesLayout);
    void attachParameters();
    void detachParameters();

    // The built-in layout document of this model (the template of a full-form switcher).
    juce::String builtInLayout() const;

    // Per-amp hooks; the defaults use the switcher.
    virtual void handleParameter (const juce::String& parameterId, float value);
    virtual void processAmp (juce::dsp::ProcessContextReplacing<float>& context);
    virtual void prepareAmp (const juce::dsp::ProcessSpec& spec);
    virtual void setAmpOversampling (int choice);

    // Sets one of this gear's parameters to a plain value from any thread, through the
    // parameter object (as a host or MIDI would); the panel and the state follow.
    void setParameterFromAnyThread (juce::RangedAudioParameter* parameter, float plainValue)
    {
        GearParameters::set (parameter, plainValue);
    }
    juce::RangedAudioParameter* findParameter (const juce::String& parameterId)
    {
        return parameters.find (parameterId);
    }

    AmpChannelSwitcher* switcher = nullptr;

private:
    const GearModel& model;
    const juce::String modelId, displayName;
    const char* const parameterDocument;
    bool layoutFromSwitcher = false;
    GearParameters parameters { *this, *this };
    // Every amp is dual mono: a mono signal on both channels runs through it once.
    ModellingDSP::KorvaneDSP::DualMonoRunner dualMono;
    static constexpr float inputLimit = ModellingDSP::KorvaneDSP::sampleLimit; // +24 dB over full scale

    JUCE_DECLARE_NON_COPYABLE (AmpGearFrame)
};
