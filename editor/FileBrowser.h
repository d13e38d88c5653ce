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
    // The save dialog's answer: saves the state under the path as savePresetFromDialog does (the
    // extension added, another existing file overwritten only when the user says so, a failure
    // told), then lists the folder saved to.
    void savePresetTo (const juce::String& fullPath);
    // Lists the folder, its folder button ticked (none for another folder).
    void showFolder (const juce::File& folder);

    PresetManager& presetManager;
    juce::TextButton saveButton { "Save Preset..." };
    juce::ToggleButton factoryButton { "Factory Presets" }, userButton { "User Presets" };
    juce::Value ignoreLevels, ignoreRouting, ignoreDoubler;
    juce::ToggleButton ignoreLevelsButton { "Ignore Input/Output/Gate" }, ignoreRoutingButton { "Ignore Routing" },
        ignoreDoublerButton { "Ignore Doubler" };
};
