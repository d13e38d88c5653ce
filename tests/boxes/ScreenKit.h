#pragma once
// The screen as the X server shows it, asked over a connection of the test's own: where a
// window lies and what the screen's pixels are. No window manager runs under Xvfb, so a window's
// rectangle is its place on the screen. (Xlib's macros stay in ScreenKit.cpp.)
#include <juce_gui_basics/juce_gui_basics.h>

namespace screenkit
{
class XScreen
{
public:
    XScreen();
    ~XScreen();
    XScreen (const XScreen&) = delete;
    XScreen& operator= (const XScreen&) = delete;

    bool isOpen() const { return display != nullptr; }
    // The whole screen.
    juce::Rectangle<int> bounds() const;
    // The rectangle the server shows the peer's window in; empty while it is not mapped.
    juce::Rectangle<int> windowBounds (juce::ComponentPeer& peer) const;
    // The screen's pixels in the area, cut to the screen (what lies past its edges is not shown).
    juce::Image grab (juce::Rectangle<int> area) const;

private:
    void* display;
};
} // namespace screenkit
