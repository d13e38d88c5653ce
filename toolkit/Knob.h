#pragma once
#include <juce_audio_processors/juce_audio_processors.h>
#include "toolkit/AutomationMenu.h"
#include "toolkit/PopupManager.h"

namespace KorvaneGUI::Widgets
{
// Holds the knob's value editor in its automation menu: the first child fills the holder
// except a left margin of half the holder's height.
class LabelHolder : public juce::Component
{
public:
    void resized() override;
};

// The filmstrip knob of the gear panels: a juce::Slider drawn as one frame of its image,
// with a value popup while the mouse is over it and the automation menu on the right button.
class Knob : public juce::Slider, public AutomationTarget
{
public:
    Knob();
    ~Knob() override;

    // Tempo-division names, indexed by the value of a tempo-division parameter.
    static const juce::StringArray divisionNames;

    juce::String imageName;
    juce::String text; // the layout's "text"; nothing drawn uses it
    bool wantsOffset = true;
    bool fat = false;
    bool tempo = false;
    bool reverse = false;
    bool showAutomation = true;
    juce::Label valueLabel;
    LabelHolder labelHolder;
    juce::Image image;
    int frames = 60;
    std::unique_ptr<juce::SliderParameterAttachment> attachment;
    juce::Component::SafePointer<PopupManager> popupManager;
    bool captionBelow = false; // the value bubble opens above the knob, clear of its caption

    // The right-button menu: the automation submenu (unless showAutomation is off),
    // "Set To Default" and the value editor.
    juce::PopupMenu createKnobMenu();
    void doAutomationMenu();

    // The frame the knob draws for its current value.
    int getFrameIndex();

    // Refreshes the popup's text and width around its centre.
    void updatePopup();
    // The popup text for the current value.
    juce::String getPopupText();

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void valueChanged() override;
    double proportionOfLengthToValue (double proportion) override;
    double valueToProportionOfLength (double value) override;
    void paint (juce::Graphics& g) override;

private:
    // True from the mouse entering this knob (with the popup shown for it) until it leaves:
    // value changes of other knobs never rewrite the shared popup.
    bool showingPopup = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};

// Three-position switch: a knob drawn as one of three stacked frames; a click steps the value
// 0, 1, 2, 0; dragging, double clicks and the wheel do nothing.
class Switch3 : public Knob
{
public:
    Switch3();

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseDoubleClick (const juce::MouseEvent&) override {}
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}
    void paint (juce::Graphics& g) override;
};
} // namespace KorvaneGUI::Widgets
