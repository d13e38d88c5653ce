#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

namespace KorvaneGUI::Widgets
{
// A fixed text in light grey.
class TextLabel : public juce::Component
{
public:
    TextLabel (const juce::String& text, int justificationFlags, int fontHeight);

    // Sets text, colour 0xffd1d1d1, a plain font of the height and the justification; no repaint.
    void setText (const juce::String& text, int justificationFlags, int fontHeight);
    void paint (juce::Graphics& g) override;

    juce::String text;
    juce::Font font;
    juce::Colour colour { 0x00000000 };
    int justification = juce::Justification::centred;
};

// Filmstrip level meter (the layout's "vu"): the frame of level, by the knobs' frame rule.
class VUMeter : public juce::Component
{
public:
    VUMeter();

    int getFrameIndex() const;
    void paint (juce::Graphics& g) override;
    void resized() override {}

    juce::String imageName;
    bool wantsOffset = true;
    bool fat = false;
    float level = 0.0f; // 0..1
    juce::Image image;
    int frames = 60;
    int number = 0; // the layout's "number"; nothing reads it
};

// Vertical level meter in decibels: a bar rising from the bottom, full at 0 dB, empty at -60 dB,
// with a red clip mark above -1 dB.
class VectorMeter : public juce::Component
{
public:
    VectorMeter();

    // The bar's top as a fraction of the height (0 full, 1 empty), and whether the clip mark shows.
    static float emptyFraction (float level);
    static bool showsClip (float level);

    void paint (juce::Graphics& g) override;

    // What a level draws, as one code: the bar's top in steps of the height and the clip mark.
    static int lookOf (float level) noexcept;
    // The look of the last repaint.
    int shownLook() const noexcept { return drawnLook; }

    // Takes a new level; repaints only when the bar or the clip mark would look different.
    // True when it did.
    bool setLevel (float newLevel);
    // The strip under the bar that shows the label (none without a label).
    juce::Rectangle<int> labelArea() const;

    float level = 0.0f; // linear amplitude, 1.0 full scale
    juce::String label; // e.g. "IN", drawn under the bar
    static constexpr int labelHeight = 11;

private:
    static constexpr float barSteps = 256.0f;
    int drawnLook = -1;
};
} // namespace KorvaneGUI::Widgets
