#pragma once
// The parameter plumbing of a gear with a parameter document, held by the gear: the parameter
// set made from the document (its state is what the slot saves and restores), the listener on
// every parameter, the "power" switch, the range of each parameter for values handed on
// without passing one, and reading and setting values from any thread.
//
// The owner calls attach() once what its listener touches exists, and detach() before that
// goes (first thing in its destructor).
#include "base/ParameterManager.h"

#include <atomic>
#include <optional>
#include <vector>

class GearParameters
{
public:
    // owner: the processor the parameters belong to; listener: hears every parameter.
    GearParameters (juce::AudioProcessor& owner, juce::AudioProcessorValueTreeState::Listener& listener);
    ~GearParameters();

    // Makes the parameter set named name from the document and starts listening.
    void attach (const juce::String& name, const juce::String& document);
    // Stops listening and drops the set (nothing when not attached).
    void detach();

    // The set, null while not attached.
    KorvaneBase::ParameterManager* getManager() noexcept { return manager ? &*manager : nullptr; }
    void setAutomationValue (int slot, float value);

    // Follows the "power" switch: true when parameterId is "power". Any value but exactly 1
    // (NaN too) switches the gear off.
    bool followPower (const juce::String& parameterId, float value) noexcept;
    // Any thread.
    bool isPowerOn() const noexcept { return powerOn.load (std::memory_order_relaxed); }

    // NaN gives the parameter's default, anything else is limited to its range (ids without
    // a parameter pass unchanged). Allocates nothing.
    float sanitise (const juce::String& parameterId, float value) const noexcept;

    juce::RangedAudioParameter* find (const juce::String& parameterId) const;
    // The parameter's current plain value, or fallback without one.
    float read (const juce::String& parameterId, float fallback) const;
    // Sets a parameter (null: nothing) to a plain value through the parameter object, as a
    // host would; the listeners, the panel and the state follow.
    static void set (juce::RangedAudioParameter* parameter, float plainValue);

private:
    struct Limits
    {
        juce::String id;
        float minimum, maximum, defaultValue;
    };

    juce::AudioProcessor& owner;
    juce::AudioProcessorValueTreeState::Listener& listener;
    std::optional<KorvaneBase::ParameterManager> manager;
    std::vector<Limits> limits;
    std::atomic<bool> powerOn { true };

    JUCE_DECLARE_NON_COPYABLE (GearParameters)
};
