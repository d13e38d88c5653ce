/*
 * Holds one Xlib display connection, opened on construction and closed on destruction, and uses it
 * to measure the screen, a window's position on it, and its pixels. Window positions and grabbed
 * areas share the root window's coordinates, so a box's rectangle can be grabbed directly.
 */
#include "tests/boxes/ScreenKit.h"
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace screenkit
{
namespace
{
Display* x (void* display)
{
    return static_cast<Display*> (display);
}
} // namespace

XScreen::XScreen() : display (XOpenDisplay (nullptr))
{
}

XScreen::~XScreen()
{
    if (display != nullptr)
        XCloseDisplay (x (display));
}

juce::Rectangle<int> XScreen::bounds() const
{
    const int s = DefaultScreen (x (display));
    return { DisplayWidth (x (display), s), DisplayHeight (x (display), s) };
}

juce::Rectangle<int> XScreen::windowBounds (juce::ComponentPeer& peer) const
{
    const auto window = (::Window) (juce::pointer_sized_uint) peer.getNativeHandle();
    XWindowAttributes attributes {};
    // A window that is not mapped and viewable gives an empty rectangle, so a hidden box reads as
    // absent.
    if (XGetWindowAttributes (x (display), window, &attributes) == 0 || attributes.map_state != IsViewable)
        return {};
    int left = 0, top = 0;
    ::Window child = 0;
    // Translating the window's own origin to the root gives its absolute screen position, whatever
    // parents enclose it.
    XTranslateCoordinates (x (display), window, DefaultRootWindow (x (display)), 0, 0, &left, &top, &child);
    return { left, top, attributes.width, attributes.height };
}

juce::Image XScreen::grab (juce::Rectangle<int> area) const
{
    // Clipping first keeps the request inside the root window: on 1920x1080, (-304,450,1000,600)
    // becomes (0,450,696,600).
    area = area.getIntersection (bounds());
    if (area.isEmpty())
        return {};
    auto* shot = XGetImage (x (display), DefaultRootWindow (x (display)), area.getX(), area.getY(),
                            (unsigned int) area.getWidth(), (unsigned int) area.getHeight(), AllPlanes, ZPixmap);
    if (shot == nullptr)
        return {};
    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    {
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        for (int row = 0; row < area.getHeight(); ++row)
            for (int column = 0; column < area.getWidth(); ++column)
                pixels.setPixelColour (column, row,
                                       juce::Colour (
                                           (juce::uint32) (0xff000000 | (XGetPixel (shot, column, row) & 0xffffff))));
    }
    // The pixels are already copied, so the XImage can be freed.
    XDestroyImage (shot);
    return image;
}
} // namespace screenkit
