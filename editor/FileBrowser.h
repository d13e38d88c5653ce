#pragma once
#include "core/PresetManager.h"
#include "toolkit/FileBrowser.h"

// The preset browser: full presets of the factory or user folder, loaded when chosen, with
// "Save Preset..." and the three ignore switches.
class PresetBrowser : public FileBrowser
{
public:
    PresetBrowser (const juce::String& folder, const juce::String& extension, juce::String& text, int& number,
                   PresetManager& presetManager);
    ~PresetBrowser() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void loadPreset (const juce::File& file);
    // Saves the state under the path (".kvpreset" added when missing); false when nothing was
    // written. A path other than the one the dialog returned is never overwritten.
    bool savePresetTo (const juce::String& fullPath);

    PresetManager& presetManager;
    juce::TextButton saveButton { "Save Preset..." };
    juce::ToggleButton factoryButton { "Factory Presets" }, userButton { "User Presets" };
    juce::Value ignoreLevels, ignoreRouting, ignoreDoubler;
    juce::ToggleButton ignoreLevelsButton { "Ignore Input/Output/Gate" }, ignoreRoutingButton { "Ignore Routing" },
        ignoreDoublerButton { "Ignore Doubler" };
};
