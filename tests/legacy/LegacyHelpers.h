#pragma once
#include "core/LegacyImport.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <utility>
#include <vector>

// Builds an older "Doravo2" state the way it was stored: an XML element with the slot texts
// as attributes and the processor parameters as PARAM children.
struct LegacyState
{
    juce::XmlElement xml { "Doravo2" };

    LegacyState& set (const char* key, const juce::String& value)
    {
        xml.setAttribute (key, value);
        return *this;
    }

    LegacyState& param (const juce::String& id, const juce::String& value)
    {
        auto* child = xml.createNewChildElement ("PARAM");
        child->setAttribute ("id", id);
        child->setAttribute ("value", value);
        return *this;
    }

    juce::ValueTree tree() const { return juce::ValueTree::fromXml (xml); }

    // JUCE's XML block form, as a host or a ".kvpreset" file holds it.
    juce::MemoryBlock block() const
    {
        juce::MemoryBlock data;
        juce::AudioProcessor::copyXmlToBinary (xml, data);
        return data;
    }

    juce::ValueTree convert (const juce::String& presetName = {}) const
    {
        return LegacyImport::convertState (tree(), presetName);
    }
};

using Params = std::vector<std::pair<juce::String, juce::String>>;

// (id, value) of a tree's PARAM children, in order.
inline Params paramsOf (const juce::ValueTree& tree)
{
    Params params;
    for (const auto& child : tree)
        if (child.hasType ("PARAM"))
            params.emplace_back (child["id"].toString(), child["value"].toString());
    return params;
}

// The values of the PARAM children with this id, in order.
inline juce::StringArray valuesOf (const juce::ValueTree& tree, const juce::String& id)
{
    juce::StringArray values;
    for (const auto& [childId, value] : paramsOf (tree))
        if (childId == id)
            values.add (value);
    return values;
}

inline juce::ValueTree slotTree (const juce::ValueTree& state, const juce::String& key)
{
    return juce::ValueTree::fromXml (state[juce::Identifier (key)].toString());
}
