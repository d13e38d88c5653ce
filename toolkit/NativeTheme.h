#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

namespace NativeGUI
{
// The system's look and feel: LookAndFeel_V4's dark scheme with its own colours, grey raised
// faces with a blue accent, circular lamp tick boxes and its own popup menus, alert boxes,
// combo boxes, labels, text editors, property panels, progress bars, level meters and window
// title bars. Text uses the default sans-serif typeface.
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
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked, bool, bool,
                      bool) override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) override {}

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& name) override;
    void drawMenuBarBackground (juce::Graphics&, int width, int height, bool, juce::MenuBarComponent&) override;
    void drawMenuBarItem (juce::Graphics&, int width, int height, int itemIndex, const juce::String& itemText,
                          bool isMouseOverItem, bool isMenuOpen, bool isMouseOverBar, juce::MenuBarComponent&) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool, int, int, int, int, juce::ComboBox&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;
    void drawLevelMeter (juce::Graphics&, int width, int height, float level) override;

    // LookAndFeel_V4's alert window, centred again at its final size: V4 grows the box by 50 pixels
    // around the centre that JUCE had kept inside the screen, so a box over a window near an edge
    // ended past it. Every message box (showAsync, showMessageBoxAsync, a dialog's own question)
    // is made here.
    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2,
                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                          int numButtons, juce::Component* associatedComponent) override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;

    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleSpaceX,
                                     int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft) override;
    juce::Button* createDocumentWindowButton (int buttonType) override;

    void drawPropertyPanelSectionHeader (juce::Graphics&, const juce::String& name, bool isOpen, int width,
                                         int height) override;
    void drawPropertyComponentBackground (juce::Graphics&, int, int, juce::PropertyComponent&) override {}
    void drawPropertyComponentLabel (juce::Graphics&, int width, int height, juce::PropertyComponent&) override;

    // A square bar spins a ring; any other bar shows its fill with moving stripes.
    void drawProgressBar (juce::Graphics&, juce::ProgressBar&, int width, int height, double progress,
                          const juce::String& textToShow) override;
    static void drawRingProgress (juce::Graphics&, juce::ProgressBar&, const juce::String& text);
    // The ring's arc at a rotation of degrees (0..360): start and end angle in degrees.
    static juce::Range<float> ringArc (float rotationDegrees);

    // Title-bar button: a stroked shape, white when highlighted and translucent otherwise.
    class LookAndFeel_V4_DocumentWindowButton : public juce::Button
    {
    public:
        LookAndFeel_V4_DocumentWindowButton (const juce::String& name, juce::Colour colour, const juce::Path& normal,
                                             const juce::Path& toggled);
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;

        juce::Colour colour;
        juce::Path normalShape, toggledShape;
    };

    // Number of lit blocks of the seven-block level meter.
    static int litMeterBlocks (float level);
};

// Owner of the one shared theme. While it lives it may be JUCE's default look and feel; it
// takes that role back before the theme goes, so JUCE never holds a dangling default.
struct SharedTheme
{
    NativeTheme theme;
    ~SharedTheme();
};

// The live shared theme, or a new one when none lives.
std::shared_ptr<SharedTheme> getSharedTheme();
} // namespace NativeGUI
