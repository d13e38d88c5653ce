#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

namespace NativeGUI
{
// The system's look and feel: LookAndFeel_V4's dark scheme with its own colours, grey raised
// faces with a blue accent, circular lamp tick boxes and its own popup menus, combo boxes,
// labels, text editors and level meters. Text uses the default sans-serif typeface.
class NativeTheme : public juce::LookAndFeel_V4
{
public:
    NativeTheme();

    static constexpr juce::uint32 accent = 0xff1674da;

    struct Palette
    {
        juce::Colour face, lowerEdge, upperEdge;
    };
    static Palette normalPalette();
    static Palette accentPalette();

    static void drawRaisedFace (juce::Graphics& g, juce::Rectangle<float> r, bool accentFace);

    int getDefaultScrollbarWidth() override { return 8; }

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool, bool) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked, bool, bool, bool) override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) override {}

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area, const juce::String& name) override;
    void drawMenuBarBackground (juce::Graphics&, int width, int height, bool, juce::MenuBarComponent&) override;
    void drawMenuBarItem (juce::Graphics&, int width, int height, int itemIndex, const juce::String& itemText,
                          bool isMouseOverItem, bool isMenuOpen, bool isMouseOverBar, juce::MenuBarComponent&) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool, int, int, int, int, juce::ComboBox&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;
    void drawLevelMeter (juce::Graphics&, int width, int height, float level) override;

    // Number of lit blocks of the seven-block level meter.
    static int litMeterBlocks (float level);
};
} // namespace NativeGUI
