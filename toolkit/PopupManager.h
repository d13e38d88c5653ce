#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

namespace KorvaneGUI::Widgets
{
// The value bubble shown under a control while the user works it: a dark speech bubble whose
// arrow points up at the control, with the value text in white. Widgets set its text, bounds
// and visibility; it takes no mouse input. It goes when the keyboard focus moves into a window it
// does not lie in (a tool window over the editor, a dialog, an alert): that window has taken over.
class PopupManager : public juce::Component, private juce::FocusChangeListener
{
public:
    PopupManager();
    ~PopupManager() override;

    void paint (juce::Graphics& g) override;
    void drawBubble (juce::Graphics& g, juce::Point<float> tip, juce::Rectangle<float> body, int alphaOffset);

    // Arrow tip (width / 2, 0) and body (0, 8, width, height - 8) in local coordinates; turned
    // upside down when the bubble points down.
    juce::Point<float> getArrowTip() const;
    juce::Rectangle<float> getBody() const;

    juce::String text;
    bool pointsDown = false; // the bubble sits above its control, the arrow at the bottom
    juce::Colour fillColour { juce::Colour::fromRGB (44, 44, 44) };

    static float arrowBaseWidthFor (juce::Rectangle<float> body);

    // Whether the focused component lies in a window that is not one of the bubble's own.
    bool isTakenOverBy (const juce::Component* focused) const;

private:
    void visibilityChanged() override;
    void globalFocusChanged (juce::Component* focused) override;
    void listenToFocus (bool listen);

    bool listening = false; // to the focus, while shown
};
} // namespace KorvaneGUI::Widgets
