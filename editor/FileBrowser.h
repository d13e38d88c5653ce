#pragma once
#include "core/PresetManager.h"
#include "toolkit/FileBrowser.h"
#include "toolkit/FileChoosers.h"

// The preset browser: full presets of the factory or user folder, loaded when chosen, with
// "Save Preset..." and the three ignore switches. The folder buttons tick the root the listed
// folder lies in (neither for a folder outside both), however the list got there.
class PresetBrowser : public FileBrowser
{
public:
    PresetBrowser (const juce::String& folder, const juce::String& extension, juce::String& text, int& number,
                   PresetManager& presetManager);
    ~PresetBrowser() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void loadPreset (const juce::File& file);
    // "Save Preset...": the state saved to a file of the user's choice, then the folder saved to
    // listed.
    SaveDialog saveDialog();
    // The save dialog's answer (as saveDialogAnswer takes it).
    void savePresetTo (const juce::String& fullPath);
    // At each opening: lists the folder of the preset loaded now when it is there, else the folder
    // the browser was left on; a folder gone since gives way to the nearest one above it.
    void showOpened (const juce::File& presetFolder);

    PresetManager& presetManager;
    juce::TextButton saveButton { "Save Preset..." };
    juce::ToggleButton factoryButton { "Factory Presets" }, userButton { "User Presets" };
    juce::Value ignoreLevels, ignoreRouting, ignoreDoubler;
    juce::ToggleButton ignoreLevelsButton { "Ignore Input/Output/Gate" }, ignoreRoutingButton { "Ignore Routing" },
        ignoreDoublerButton { "Ignore Doubler" };

private:
    void tickRootOf (const juce::String& path);
};
