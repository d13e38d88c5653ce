#pragma once
// The channels of a switchable amplifier: click-free channel changes (the output fades to
// silence, the requested channel takes over, the output fades back in), routing of
// channel-prefixed parameter ids, and the panel layout rewritten for the requested channel.
#include "dsp/AmpChannelGeneric.h"

#include <atomic>
#include <vector>

class AmpChannelSwitcher
{
public:
    using Channel = ModellingDSP::AmpChannelGenericProcessor;

    static constexpr float fadeSeconds = 0.1f;

    // Plain form: every id except "channel" reaches every channel unchanged.
    AmpChannelSwitcher (juce::Array<Channel*> channels, int initialChannel);

    // Full form: channel i receives the ids that contain prefixes[i] with the prefix removed;
    // getLayoutXml prefixes the parameterIds of the template for the requested channel, and
    // every request raises the gear's panel-rebuild request.
    AmpChannelSwitcher (std::atomic<int>* panelRebuildRequest, juce::Array<Channel*> channels, int initialChannel,
                        juce::String layoutTemplate, juce::StringArray prefixes, juce::StringArray parameterIds);

    // Audio thread.
    void process (const juce::dsp::ProcessContextReplacing<float>& context);
    void setOversampling (int factorIndex);

    // Preparation (message thread while the gear does not play, or the audio thread).
    void prepare (const juce::dsp::ProcessSpec& spec);

    // Any thread. Allocation-free for the ids given to precomputeRoutes.
    void parameterChanged (const juce::String& parameterId, float value);

    // Computes the routed id of every channel for each of these ids (the gear's whole
    // parameter set), so that routing them later allocates nothing. Message thread, before
    // the gear starts listening.
    void precomputeRoutes (const juce::StringArray& allParameterIds);

    // Message thread. "power" and "channel" stay unprefixed.
    juce::String getLayoutXml() const;

    int getCurrentChannel() const noexcept { return currentChannel; }
    int getRequestedChannel() const noexcept { return requestedChannel.load (std::memory_order_relaxed); }
    int getNumChannels() const noexcept { return channels.size(); }
    Channel* getChannel (int index) const noexcept { return channels[index]; }
    float getFadeGain() const noexcept { return fade.getCurrentValue(); }
    float getFadeTarget() const noexcept { return fade.getTargetValue(); }
    int getFadeLength() const noexcept { return fadeLength; }
    juce::String getPrefix (int channel) const { return prefixes[channel]; }

    const juce::String channelParameterId { "channel" };

private:
    void applyPendingRequest() noexcept;
    juce::String routedId (const juce::String& parameterId, int channel) const;

    std::atomic<int>* panelRebuildFlag = nullptr;
    juce::String layoutTemplate;
    juce::StringArray prefixes;
    juce::StringArray parameterIds;
    std::atomic<int> requestedChannel { 0 };
    std::atomic<int> pendingRequests { 0 }; // requests the audio thread has not yet turned into a fade-out
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> fade { 1.0f };
    int fadeLength = 0;
    juce::Array<Channel*> channels;
    int currentChannel = 0;

    // Precomputed routing: for route r, the id it answers and the id each channel receives
    // (an empty String: the channel does not receive it).
    struct Route
    {
        juce::String id;
        std::vector<juce::String> perChannel;
        std::vector<bool> receives;
    };
    std::vector<Route> routes;

    JUCE_DECLARE_NON_COPYABLE (AmpChannelSwitcher)
};
