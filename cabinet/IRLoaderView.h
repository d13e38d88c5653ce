#pragma once
// The impulse-response loader's panel: a browser of ".wav" files (factory "IRs/" and the user's
// folders), the gear's knobs, algorithm and polarity, the loaded response's name, and drops of
// ".wav" files and folders.
#include "cabinet/IRLoader.h"
#include "toolkit/ComboBoxes.h"
#include "toolkit/FileBrowser.h"
#include "toolkit/FileDropTarget.h"
#include "toolkit/Meters.h"
#include "toolkit/UserFolderBrowser.h"
#include "toolkit/VectorKnob.h"

// The impulse-response folder list ("UserIRFolders.xml").
class FolderBrowser : public UserFolderBrowser
{
public:
    FolderBrowser() : UserFolderBrowser (UserFolderKinds::impulseResponses) {}
};

class IRLoaderComponent : public juce::Component, private juce::Timer, public FileDropTarget
{
public:
    explicit IRLoaderComponent (IRLoaderInternalProcessor& processor);
    ~IRLoaderComponent() override;

    // Loads a response file: its first 200 ms (cut or padded) become the state's WAV, the
    // whole file goes to the convolver (which keeps 200 ms). A file no reader takes changes
    // nothing and fails with the reason (FileFaults' words); a file chosen in the browser that
    // fails is told in a message box.
    juce::Result loadFile (const juce::File& file);

    // Length in samples of the response kept in the state, for a file's rate.
    static int storedLength (int rate) { return (int) ((float) rate * 200.0f / 1000.0f); }

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    void filesDropped (const juce::StringArray& files, int x, int y) override;

    juce::Image folderIcon;
    juce::String shownName;
    FileBrowser fileBrowser;
    KorvaneGUI::Widgets::Button nameButton { "Cool IR 1", 0.7f };
    FolderBrowser folderBrowser;
    KorvaneGUI::Widgets::Button phaseButton { "PhaseIcon.png", 0, 0.7f, true, {}, 1 };
    KorvaneGUI::Widgets::ComboBox algorithmBox;
    juce::Rectangle<int> knobArea;
    KorvaneGUI::Widgets::VectorKnob highPassKnob, lowPassKnob, panKnob, impactKnob, levelKnob;
    KorvaneGUI::Widgets::TextLabel highPassLabel { "HP", juce::Justification::centred, 14 },
        lowPassLabel { "LP", juce::Justification::centred, 14 }, panLabel { "PAN", juce::Justification::centred, 14 },
        impactLabel { "IMPACT", juce::Justification::centred, 14 },
        levelLabel { "LEVEL", juce::Justification::centred, 14 };
    IRLoaderInternalProcessor& processor;

private:
    void timerCallback() override;
    std::array<KorvaneGUI::Widgets::VectorKnob*, 5> knobs();
    std::array<KorvaneGUI::Widgets::TextLabel*, 5> labels();

    juce::DropShadowEffect knobShadow;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IRLoaderComponent)
};
