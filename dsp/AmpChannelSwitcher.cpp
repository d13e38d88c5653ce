/*
 * Implements click-free channel switching and parameter routing. parameterChanged, which may run
 * on any thread, stores the requested channel and raises pendingRequests. The audio thread's
 * process turns that flag into a fade to silence, swaps currentChannel once the fade reaches zero,
 * and fades back in. precomputeRoutes builds a table of per-channel ids so that routing known ids
 * builds no strings; unknown ids are routed by building them on the spot. getLayoutXml rewrites
 * the panel template with the requested channel's prefix.
 */
#include "dsp/AmpChannelSwitcher.h"
#include "dsp/DspMath.h"
#include "dsp/SingleSampleProcess.h"

AmpChannelSwitcher::AmpChannelSwitcher (juce::Array<Channel*> list, int initialChannel) : channels (std::move (list))
{
    // Clamped into the channel range; with an empty list the index is 0.
    currentChannel = juce::jlimit (0, juce::jmax (0, channels.size() - 1), initialChannel);
    requestedChannel.store (currentChannel);
}

AmpChannelSwitcher::AmpChannelSwitcher (std::atomic<int>* panelRebuildRequest, juce::Array<Channel*> list,
                                        int initialChannel, juce::String layout, juce::StringArray channelPrefixes,
                                        juce::StringArray ids)
    : panelRebuildFlag (panelRebuildRequest),
      layoutTemplate (std::move (layout)),
      prefixes (std::move (channelPrefixes)),
      parameterIds (std::move (ids)),
      channels (std::move (list))
{
    currentChannel = juce::jlimit (0, juce::jmax (0, channels.size() - 1), initialChannel);
    requestedChannel.store (currentChannel);
}

void AmpChannelSwitcher::applyPendingRequest() noexcept
{
    // exchange clears the flag, so several requests that arrive during one fade-out start only one
    // fade.
    if (pendingRequests.exchange (0, std::memory_order_acquire) != 0)
        fade.setTargetValue (0.0f);
}

void AmpChannelSwitcher::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    applyPendingRequest();

    // An index without a channel gives null, and the block then passes unprocessed but is still
    // faded.
    if (auto* channel = channels[currentChannel])
        channel->process (context);

    context.getOutputBlock().multiplyBy (fade);

    // Zero is reached only after a fade-out started by a request, since otherwise the target stays
    // 1.
    if (fade.getNextValue() == 0.0f)
    {
        // Every request so far is served by the channel read now.
        pendingRequests.exchange (0, std::memory_order_acq_rel);
        // The swap happens while the output is silent. The channel is read after pendingRequests
        // is cleared, so any request stored before this load is served now.
        currentChannel = requestedChannel.load (std::memory_order_acquire);
        fade.setTargetValue (1.0f);
    }
}

void AmpChannelSwitcher::prepare (const juce::dsp::ProcessSpec& spec)
{
    applyPendingRequest();
    // reset snaps the fade to its target, so a request picked up here leaves the fade at 0, and
    // the first processed block switches channels at once.
    fadeLength = ModellingDSP::KorvaneDSP::LinearRamp::lengthFor (spec.sampleRate, fadeSeconds);
    fade.reset (fadeLength);

    for (auto* channel : channels)
        channel->prepare (spec);
}

void AmpChannelSwitcher::setOversampling (int factorIndex)
{
    for (auto* channel : channels)
        channel->setOversampling (factorIndex);
}

juce::String AmpChannelSwitcher::routedId (const juce::String& parameterId, int channel) const
{
    const auto& prefix = prefixes[channel];
    // replace removes every occurrence of the prefix. Example: prefix "B" turns "Bgain" into
    // "gain".
    return prefix.isEmpty() ? parameterId : parameterId.replace (prefix, {});
}

void AmpChannelSwitcher::precomputeRoutes (const juce::StringArray& allParameterIds)
{
    routes.clear();
    routes.reserve ((size_t) allParameterIds.size());
    for (const auto& id : allParameterIds)
    {
        // The channel id is handled before the routes are searched, so it needs no entry.
        if (id == channelParameterId)
            continue;
        Route route;
        route.id = id;
        for (int i = 0; i < channels.size(); ++i)
        {
            const auto& prefix = prefixes[i];
            // A channel beyond the prefixes gets an empty String from the StringArray and so
            // receives every id.
            const bool receives = prefix.isEmpty() || id.contains (prefix);
            route.receives.push_back (receives);
            route.perChannel.push_back (receives ? routedId (id, i) : juce::String());
        }
        routes.push_back (std::move (route));
    }
}

void AmpChannelSwitcher::parameterChanged (const juce::String& parameterId, float value)
{
    if (parameterId == channelParameterId)
    {
        // The rebuild flag is raised on every request, even one for the current channel.
        if (panelRebuildFlag != nullptr)
            panelRebuildFlag->store (1);
        const int last = juce::jmax (0, channels.size() - 1);
        // Out-of-range values are clamped to the first or last channel.
        const int requested = juce::jlimit (0, last, ModellingDSP::KorvaneDSP::truncToInt (value));
        requestedChannel.store (requested, std::memory_order_release);
        pendingRequests.store (1, std::memory_order_release);
        return;
    }

    for (const auto& route : routes)
    {
        // Routes are searched in order and the first one with a matching id wins.
        if (route.id == parameterId)
        {
            for (int i = 0; i < channels.size(); ++i)
                if (route.receives[(size_t) i])
                    channels.getUnchecked (i)->parameterChanged (route.perChannel[(size_t) i], value);
            return;
        }
    }

    // An id outside the precomputed set: routed the same way, building the shortened ids now.
    for (int i = 0; i < channels.size(); ++i)
    {
        const auto& prefix = prefixes[i];
        if (prefix.isEmpty() || parameterId.contains (prefix))
            channels.getUnchecked (i)->parameterChanged (routedId (parameterId, i), value);
    }
}

juce::String AmpChannelSwitcher::getLayoutXml() const
{
    auto text = layoutTemplate;
    // The requested channel is used rather than the current one, so the panel follows a request
    // before its fade has finished.
    const auto prefix = prefixes[requestedChannel.load (std::memory_order_acquire)];
    if (prefix.isEmpty())
        return text;
    for (const auto& id : parameterIds)
        if (id != "power" && id != channelParameterId) // shared by every channel
            text = text.replace ("\"" + id + "\"", "\"" + prefix + id + "\"");
    return text;
}
