#pragma once
#include <juce_audio_processors/juce_audio_processors.h>
#include "toolkit/AutomationMenu.h"
#include "toolkit/WidgetFace.h"

namespace KorvaneGUI::Widgets
{
// Icon and caption button of the editor's bars, tiles, browsers and player views; optionally
// bound to a boolean parameter, whose state it then shows through image opacity and background.
class Button : public juce::ToggleButton, public AutomationTarget, public WidgetFace
{
public:
    Button();
    Button (const juce::String& imageName, int imageMargin, float imageAlpha, bool drawBackground,
            const juce::String& basePath, int imageMode);
    Button (const juce::String& caption, const juce::String& imageName, int imageMargin, float imageAlpha,
            int imageMode, const juce::String& basePath, int captionJustification);
    Button (const juce::String& caption, float imageAlpha);
    ~Button() override;

    void setText (const juce::String& caption, int justificationFlags);
    void setImage (const juce::String& imageName, const juce::String& basePath, int margin, int offsetX, int offsetY,
                   float alpha, int mode);
    void setOnImage (const juce::String& imageName, const juce::String& basePath);
    void attachToParameter (juce::RangedAudioParameter& parameter, const juce::String& id,
                            KorvaneBase::ParameterManager* manager);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void resized() override {}
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    // Opacity the image is drawn at in the current state.
    float getImageOpacity() const;

    bool tinted = false;
    juce::Colour tintColour { 0x00000000 };
    bool drawBackground = true;
    bool dimWhenOff = false;
    bool hasOnImage = false;
    std::function<void()> onDoubleClick;
    std::function<void()> onRightClick;
    juce::Image onImage;
    std::unique_ptr<juce::ButtonParameterAttachment> attachment;

private:
    void paintBackgroundLayer (juce::Graphics& g, juce::Rectangle<float> r);
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Button)
};

// On/off switch of the gear panels: two stacked frames (off upper, on lower), clickable only
// inside its hit area.
class Toggle : public juce::ToggleButton, public AutomationTarget
{
public:
    Toggle();
    ~Toggle() override;

    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    juce::String imageName;
    juce::Rectangle<int> hitArea;       // in the toggle's own coordinates, in pixels
    juce::Rectangle<int> layoutHitArea; // the same in layout units, as the layout gives it
    juce::Image image;
    int frames = 2;
    std::unique_ptr<juce::ButtonParameterAttachment> attachment;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Toggle)
};

// A panel area with several clickable rectangles; a click in rectangle i selects value i of the
// bound parameter and frame i of a vertical strip.
class HotSpot : public juce::Component, public AutomationTarget
{
public:
    HotSpot();
    ~HotSpot() override;

    // Rectangles "x,y,w,h" separated by ";", given at double size: each number is halved.
    // The areas are kept in layout units and, until the panel is scaled, used as they are.
    void setHotspots (const juce::String& text);
    void attachToParameter (juce::RangedAudioParameter& parameter, const juce::String& id,
                            KorvaneBase::ParameterManager* manager);

    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    juce::String imageName;
    int selectedIndex = 0;
    juce::String hotspotsText;
    juce::Array<juce::Rectangle<int>> hotspots;       // clickable areas in the widget's own coordinates, in pixels
    juce::Array<juce::Rectangle<int>> layoutHotspots; // the same in layout units, as the layout gives them
    juce::Image image;
    int frames = 2;
    std::unique_ptr<juce::ParameterAttachment> attachment;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HotSpot)
};
} // namespace KorvaneGUI::Widgets
