#pragma once
#include <juce_data_structures/juce_data_structures.h>

// One row of a gear's extra settings panel.
struct ModuleSettings
{
    juce::Value value; // bound parameter ("Slider", "Option"); unbound for "Label" and "Text"
    juce::String text;
    juce::String type;         // "Label", "Slider", "Option" or "Text"
    juce::StringArray options; // captions of choice 0 and choice 1 of an "Option"
    double minimum = 0.0;
    double maximum = 0.0;
    float defaultValue = 0.0f;
    float interval = 0.01f;
    juce::String suffix;
};

// The rows of a gear's extra settings panel; empty when the gear has none.
class SettingsPanelGroup
{
public:
    void add (const ModuleSettings& item) { items.push_back (item); }
    void clear() { items.clear(); }
    int size() const { return (int) items.size(); }
    bool isEmpty() const { return items.empty(); }
    ModuleSettings& operator[] (int i) { return items[(size_t) i]; }
    const ModuleSettings& operator[] (int i) const { return items[(size_t) i]; }
    auto begin() { return items.begin(); }
    auto end() { return items.end(); }
    auto begin() const { return items.begin(); }
    auto end() const { return items.end(); }

private:
    std::vector<ModuleSettings> items;
};
