/*
 * Paints every image of the graphics archive from its ImageSpec. renderImage dispatches on the
 * spec's kind: filmstrip kinds go through paintFrames, which calls a per-frame painter with the
 * frame index or its 0..1 proportion. Backgrounds paint a pedal, rack or amp/other panel, then the
 * labels, captions and switch-end words that placeLabels, placeCaptions and placePositionWords
 * compute, then a title in the tallest free band. Those placement functions take only the spec and
 * recompute their results on every call, so painting and placement always agree. Colours and knob
 * looks come from hashes of names, and menu icons shrink an already rendered background, which
 * must be in the map passed to renderImage.
 */
#include "tools/gfxgen/Painters.h"
#include "tools/artkit/ArtKit.h"
#include <algorithm>
#include <array>
#include <cstdlib>

namespace gfxgen
{
using namespace juce;

namespace
{
//==============================================================================
// Shared bits

Rectangle<float> circle (Point<float> centre, float radius)
{
    return { centre.x - radius, centre.y - radius, radius * 2.0f, radius * 2.0f };
}

// Angle is measured clockwise from straight up, because screen y grows downward: angle 0 gives the
// point directly above the centre, and π/2 the point to its right.
Point<float> polar (Point<float> centre, float radius, float angle)
{
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}

// Maps a frame index to 0..1 with both ends included: frame 50 of 101 gives 0.5. A single frame
// gives 0 and avoids dividing by zero.
float proportionOf (int frame, int frames)
{
    return frames > 1 ? (float) frame / (float) (frames - 1) : 0.0f;
}

// A 270-degree sweep: proportion 0 gives -135° (lower left), 0.5 gives 0° (straight up) and 1
// gives +135° (lower right), using the same zero as polar.
float knobAngle (float proportion)
{
    return degreesToRadians (-135.0f + 270.0f * proportion);
}

Image blankImage (const ImageSpec& s, Image::PixelFormat format)
{
    // At least 1×1 pixel, so a spec with zero size still yields a valid image. The image starts
    // cleared.
    return Image (format, jmax (1, s.imageWidth()), jmax (1, s.imageHeight()), true, SoftwareImageType());
}

// Paints every frame of a filmstrip into its cell.
// Paints every frame of a filmstrip into its cell, shrunk about the cell's centre by the
// picture's scale.
template <typename PaintFrame>
Image paintFrames (const ImageSpec& s, PaintFrame&& paintFrame)
{
    // ARGB, so everything outside the painted picture stays transparent over the panel.
    auto image = blankImage (s, Image::ARGB);
    Graphics g (image);
    g.setImageResamplingQuality (Graphics::highResamplingQuality);
    for (int f = 0; f < s.frames; ++f)
    {
        const auto cell = s.frameBounds (f);
        Graphics::ScopedSaveState state (g);
        // The picture area is the cell shrunk about its centre. A 60×60 cell with artScale 0.9
        // paints into 54×54, inset 3 on each side.
        const auto art = cell.toFloat().withSizeKeepingCentre ((float) cell.getWidth() * s.artScale,
                                                               (float) cell.getHeight() * s.artScale);
        // The clip keeps shadows and glows that a painter draws past the picture inside this
        // frame's own cell, so they never bleed into the neighbouring frames of the strip. The
        // saved state restores the clip for the next frame.
        g.reduceClipRegion (art.getSmallestIntegerContainer().getIntersection (cell));
        paintFrame (g, art, f);
    }
    return image;
}

// Plain case-sensitive substring test, which is why the tables list each spelling separately.
bool nameHas (const String& name, std::initializer_list<const char*> words)
{
    for (auto* w : words)
        if (name.contains (w))
            return true;
    return false;
}

// The colour that an image name asks for ("KnobRed.png", "chYELLOW.png"), or a fallback.
Colour namedColour (const String& name, Colour fallback)
{
    struct Named
    {
        std::initializer_list<const char*> words;
        juce::uint32 argb;
    };
    static const Named colours[] = {
        { { "Red", "RED", "red" }, 0xffc0221c },
        { { "Purple", "purple" }, 0xff6a2c9a },
        { { "Pink", "pink" }, 0xffd9569a },
        { { "Grey", "Gray", "grey" }, 0xff8a8d91 },
        { { "Green", "green" }, 0xff2fbf4a },
        { { "YELLOW", "Yellow", "yellow" }, 0xffe8c21c },
        { { "chOR", "Orange", "orange" }, 0xffee7a16 },
        { { "Black", "black" }, 0xff1c1c1e },
        { { "Silver", "silver" }, 0xffc9ccd1 },
    };
    for (const auto& c : colours)
        if (nameHas (name, c.words))
            return Colour (c.argb);
    return fallback;
}

// Diagonal gradient from light at top left to dark at bottom right, then an outline and a slot.
// The minimum stroke widths keep very small screws visible.
void drawScrew (Graphics& g, Point<float> centre, float radius)
{
    g.setGradientFill (ColourGradient (Colour (0xffe6e6e6), centre.x - radius, centre.y - radius, Colour (0xff5c5c5c),
                                       centre.x + radius, centre.y + radius, false));
    g.fillEllipse (circle (centre, radius));
    g.setColour (Colour (0xff2a2a2a));
    g.drawEllipse (circle (centre, radius), jmax (0.6f, radius * 0.12f));
    g.drawLine (centre.x - radius * 0.65f, centre.y + radius * 0.3f, centre.x + radius * 0.65f,
                centre.y - radius * 0.3f, jmax (0.8f, radius * 0.22f));
}

// When on, a soft glow of 2.6 times the radius is painted first so the lamp covers its middle.
// Then come a dark bezel of 1.25 times the radius, a body that is brightened when on and darkened
// strongly when off, and a small highlight at the top left.
void drawLed (Graphics& g, Point<float> centre, float radius, Colour colour, bool on)
{
    if (on)
    {
        g.setGradientFill (ColourGradient (colour.withAlpha (0.55f), centre.x, centre.y, colour.withAlpha (0.0f),
                                           centre.x + radius * 2.6f, centre.y, true));
        g.fillEllipse (circle (centre, radius * 2.6f));
    }
    g.setColour (Colour (0xff202020));
    g.fillEllipse (circle (centre, radius * 1.25f));
    const auto body = on ? colour.brighter (0.3f) : colour.darker (1.4f);
    g.setGradientFill (ColourGradient (body.brighter (on ? 0.8f : 0.2f), centre.x - radius * 0.3f,
                                       centre.y - radius * 0.4f, body, centre.x + radius * 0.5f,
                                       centre.y + radius * 0.8f, true));
    g.fillEllipse (circle (centre, radius));
    g.setColour (Colours::white.withAlpha (on ? 0.7f : 0.25f));
    g.fillEllipse (circle (centre.translated (-radius * 0.3f, -radius * 0.35f), radius * 0.3f));
}

void drawFootswitch (Graphics& g, Point<float> centre, float radius, bool on)
{
    g.setColour (Colours::black.withAlpha (0.4f));
    g.fillEllipse (circle (centre.translated (0.0f, radius * 0.12f), radius * 1.08f));
    g.setGradientFill (ColourGradient (Colour (0xfff2f2f2), centre.x - radius, centre.y - radius, Colour (0xff6b6b6b),
                                       centre.x + radius, centre.y + radius, false));
    g.fillEllipse (circle (centre, radius));
    const float cap = radius * (on ? 0.58f : 0.62f);
    g.setGradientFill (ColourGradient (Colour (0xff8c8c8c), centre.x - cap, centre.y - cap, Colour (0xfff8f8f8),
                                       centre.x + cap, centre.y + cap, false));
    g.fillEllipse (circle (centre, cap));
    g.setColour (Colour (0xff3a3a3a));
    g.drawEllipse (circle (centre, cap), jmax (0.8f, radius * 0.05f));
}

// Green is used only when the id contains one of the clean/green fragments and the image name does
// not ask for red. Either way a colour word in the name still wins through namedColour: id "clean"
// with name "ToggleYellow" gives yellow.
Colour ledColourFor (const String& name, const String& id)
{
    if (nameHas (id, { "Green", "green", "cl", "CL", "clean" }) && ! nameHas (name, { "Red", "RED" }))
        return namedColour (name, Colour (0xff2fbf4a));
    return namedColour (name, Colour (0xffe0241b));
}

//==============================================================================
// Knobs, faders, sliders

struct KnobLook
{
    int style; // 0 plain cap, 1 skirted, 2 chicken head, 3 dome
    Colour body;
    Colour pointer;
    // Used only by style 1 for the outer ring with its scale marks.
    Colour skirt;
};

// The look depends only on the name. The low two bits of its hash pick the style, bits from 4
// upward pick one of six bodies, and bit 9 picks a light or dark skirt. A colour word in the name
// replaces the hashed body, and the pointer is drawn dark on a bright body and light on a dark
// one.
KnobLook knobLookFor (const String& name)
{
    const auto h = artkit::hashOf (name);
    static const Colour bodies[] = { Colour (0xff1c1c1e), Colour (0xff2b2b2e), Colour (0xffe8e0c8),
                                     Colour (0xffb9bcc2), Colour (0xff3a2418), Colour (0xff101820) };
    KnobLook look;
    look.style = (int) (h % 4u);
    look.body = namedColour (name, bodies[(h >> 4) % 6u]);
    look.pointer = look.body.getPerceivedBrightness() > 0.55f ? Colour (0xff141414) : Colour (0xfff4f4f4);
    look.skirt = (h >> 9) % 2u == 0 ? Colour (0xffcfd2d6) : Colour (0xff2a2a2a);
    return look;
}

// r is 46% of the cell's smaller side, leaving room for the shadow. Order: shadow, then for style
// 1 a skirt with scale marks that shrinks the body to 0.68 r. Style 2 draws its own head and
// returns. The other styles draw body, knurls, cap and pointer.
void drawKnob (Graphics& g, Rectangle<float> cell, float proportion, const KnobLook& look)
{
    const auto centre = cell.getCentre();
    const float r = jmin (cell.getWidth(), cell.getHeight()) * 0.46f;
    const float angle = knobAngle (proportion);

    g.setColour (Colours::black.withAlpha (0.35f));
    g.fillEllipse (circle (centre.translated (r * 0.04f, r * 0.08f), r));

    float bodyR = r * 0.92f;
    if (look.style == 1)
    {
        g.setGradientFill (ColourGradient (look.skirt.brighter (0.5f), centre.x, centre.y - r, look.skirt.darker (0.7f),
                                           centre.x, centre.y + r, false));
        g.fillEllipse (circle (centre, r));
        g.setColour (look.skirt.getPerceivedBrightness() > 0.5f ? Colour (0xff303030) : Colour (0xffe0e0e0));
        // Eleven marks at every tenth of the travel, from -135° to +135°.
        for (int t = 0; t <= 10; ++t)
        {
            const float a = knobAngle ((float) t / 10.0f);
            g.drawLine (Line<float> (polar (centre, r * 0.78f, a), polar (centre, r * 0.95f, a)),
                        jmax (0.7f, r * 0.05f));
        }
        bodyR = r * 0.68f;
    }

    if (look.style == 2)
    {
        // Chicken-head pointer knob: a tapered bar over a round base.
        g.setColour (look.body.darker (0.4f));
        g.fillEllipse (circle (centre, r * 0.62f));
        Path head;
        // The head is built pointing up around the origin, then rotated by the frame's angle and
        // moved to the centre, matching polar's zero.
        head.startNewSubPath (0.0f, -r * 0.98f);
        head.lineTo (r * 0.34f, r * 0.2f);
        head.quadraticTo (r * 0.42f, r * 0.78f, 0.0f, r * 0.8f);
        head.quadraticTo (-r * 0.42f, r * 0.78f, -r * 0.34f, r * 0.2f);
        head.closeSubPath();
        const auto turn = AffineTransform::rotation (angle).translated (centre.x, centre.y);
        g.setGradientFill (ColourGradient (look.body.brighter (0.5f), centre.x - r, centre.y - r,
                                           look.body.darker (0.6f), centre.x + r, centre.y + r, false));
        g.fillPath (head, turn);
        g.setColour (Colours::black.withAlpha (0.6f));
        g.strokePath (head, PathStrokeType (jmax (0.8f, r * 0.04f)), turn);
        g.setColour (look.pointer);
        g.drawLine (Line<float> (polar (centre, r * 0.15f, angle), polar (centre, r * 0.9f, angle)),
                    jmax (1.0f, r * 0.08f));
        return;
    }

    // Style 3, the dome, gets a much brighter highlight than plain or skirted caps.
    g.setGradientFill (ColourGradient (look.body.brighter (look.style == 3 ? 0.9f : 0.45f), centre.x - bodyR * 0.45f,
                                       centre.y - bodyR * 0.55f, look.body.darker (0.6f), centre.x + bodyR * 0.6f,
                                       centre.y + bodyR * 0.9f, true));
    g.fillEllipse (circle (centre, bodyR));

    // Knurls turn with the knob.
    g.setColour (Colours::black.withAlpha (0.35f));
    // Twelve knurl marks offset by the knob's angle, so they turn from frame to frame along with
    // the pointer.
    for (int k = 0; k < 12; ++k)
    {
        const float a = angle + MathConstants<float>::twoPi * (float) k / 12.0f;
        g.drawLine (Line<float> (polar (centre, bodyR * 0.86f, a), polar (centre, bodyR * 0.99f, a)),
                    jmax (0.5f, bodyR * 0.03f));
    }
    g.setColour (Colours::black.withAlpha (0.55f));
    g.drawEllipse (circle (centre, bodyR), jmax (0.8f, bodyR * 0.04f));

    const float capR = bodyR * 0.7f;
    g.setGradientFill (ColourGradient (look.body.brighter (0.25f), centre.x, centre.y - capR, look.body.darker (0.25f),
                                       centre.x, centre.y + capR, false));
    g.fillEllipse (circle (centre, capR));

    const float width = jmax (1.2f, bodyR * 0.11f);
    g.setColour (look.pointer);
    g.drawLine (Line<float> (polar (centre, bodyR * 0.2f, angle), polar (centre, bodyR * 0.9f, angle)), width);
    g.fillEllipse (circle (polar (centre, bodyR * 0.9f, angle), width * 0.5f));
}

// "along" is the axis of travel and "across" the other one, and the at and rect helpers swap them
// back into cell coordinates. For a vertical 40×200 cell: margin 12, cap length 30, travel 200 -
// 24 - 30 = 146.
void drawFader (Graphics& g, Rectangle<float> cell, float proportion, Colour capColour, bool horizontal)
{
    const auto along = horizontal ? cell.getWidth() : cell.getHeight();
    const auto across = horizontal ? cell.getHeight() : cell.getWidth();
    const float margin = along * 0.06f;
    const float capLength = jmax (6.0f, along * (horizontal ? 0.1f : 0.15f));
    const float travel = along - 2.0f * margin - capLength;
    const float slotWidth = jmax (2.0f, across * 0.16f);

    auto at = [&] (float a, float c)
    {
        return horizontal ? Point<float> (cell.getX() + a, cell.getY() + c)
                          : Point<float> (cell.getX() + c, cell.getY() + a);
    };
    auto rect = [&] (float a, float c, float la, float lc)
    {
        return horizontal ? Rectangle<float> (cell.getX() + a, cell.getY() + c, la, lc)
                          : Rectangle<float> (cell.getX() + c, cell.getY() + a, lc, la);
    };

    g.setColour (Colour (0xff0c0c0c));
    g.fillRoundedRectangle (rect (margin, (across - slotWidth) * 0.5f, along - 2.0f * margin, slotWidth),
                            slotWidth * 0.5f);
    g.setColour (Colours::white.withAlpha (0.35f));
    for (int t = 0; t <= 10; ++t)
    {
        // The scale marks sit at the positions the cap's centre passes through, at tenths of the
        // travel.
        const float a = margin + capLength * 0.5f + travel * (float) t / 10.0f;
        g.drawLine (Line<float> (at (a, across * 0.06f), at (a, across * 0.22f)), 0.8f);
    }

    // Vertical faders are inverted so that proportion 1 puts the cap at the top.
    const float position = horizontal ? proportion : 1.0f - proportion;
    const auto cap = rect (margin + travel * position, across * 0.08f, capLength, across * 0.84f);
    g.setColour (Colours::black.withAlpha (0.4f));
    g.fillRoundedRectangle (cap.translated (1.0f, 1.5f), 2.0f);
    g.setGradientFill (ColourGradient (capColour.brighter (0.5f), cap.getX(), cap.getY(), capColour.darker (0.5f),
                                       cap.getRight(), cap.getBottom(), false));
    g.fillRoundedRectangle (cap, 2.0f);
    g.setColour (Colours::white.withAlpha (0.85f));
    if (horizontal)
        g.drawLine (cap.getCentreX(), cap.getY() + 2.0f, cap.getCentreX(), cap.getBottom() - 2.0f, 1.2f);
    else
        g.drawLine (cap.getX() + 2.0f, cap.getCentreY(), cap.getRight() - 2.0f, cap.getCentreY(), 1.2f);
}

// The toe edge moves from 12% of the height down the cell (proportion 0) to 2% (proportion 1), and
// the pad widens from 40% to 45% of the width on each side of the centre. The highlight bar
// brightens as the pedal goes forward.
void drawExpression (Graphics& g, Rectangle<float> cell, float proportion)
{
    // A treadle seen from above: the toe edge moves as the treadle rocks.
    const float toe = cell.getY() + cell.getHeight() * (0.02f + 0.1f * (1.0f - proportion));
    const float heel = cell.getBottom() - cell.getHeight() * 0.02f;
    const float half = cell.getWidth() * (0.40f + 0.05f * proportion);
    const float cx = cell.getCentreX();
    Path pad;
    pad.startNewSubPath (cx - half, toe + 10.0f);
    pad.quadraticTo (cx - half, toe, cx - half + 10.0f, toe);
    pad.lineTo (cx + half - 10.0f, toe);
    pad.quadraticTo (cx + half, toe, cx + half, toe + 10.0f);
    pad.lineTo (cx + cell.getWidth() * 0.45f, heel);
    pad.lineTo (cx - cell.getWidth() * 0.45f, heel);
    pad.closeSubPath();
    g.setColour (Colours::black.withAlpha (0.5f));
    g.fillPath (pad, AffineTransform::translation (2.0f, 4.0f));
    g.setGradientFill (ColourGradient (Colour (0xff3c3c3c).brighter (0.4f * proportion), cx, toe, Colour (0xff121212),
                                       cx, heel, false));
    g.fillPath (pad);
    g.setColour (Colour (0xff050505));
    // Grip grooves every 14 pixels between 22 below the toe and 16 above the heel.
    for (float y = toe + 22.0f; y < heel - 16.0f; y += 14.0f)
        g.drawLine (cx - half + 16.0f, y, cx + half - 16.0f, y, 3.0f);
    g.setColour (Colour (0xffd8d8d8));
    g.strokePath (pad, PathStrokeType (2.0f));
    const float y = toe + (heel - toe) * 0.62f;
    g.setColour (Colours::white.withAlpha (0.25f + 0.5f * proportion));
    g.fillRoundedRectangle (cx - half + 6.0f, y - 3.0f, 2.0f * half - 12.0f, 6.0f, 3.0f);
}

//==============================================================================
// Switches

void drawBatLever (Graphics& g, Rectangle<float> cell, float position, bool vertical)
{
    // position: -1 (up / left) .. 1 (down / right)
    const auto centre = cell.getCentre();
    // The base nut is sized from the smaller side of the cell and the lever length from the larger
    // one, so the lever runs along the cell's long direction when the cell is elongated.
    const float small = jmin (cell.getWidth(), cell.getHeight());
    const float large = jmax (cell.getWidth(), cell.getHeight());
    g.setGradientFill (ColourGradient (Colour (0xffe0e0e0), centre.x - small * 0.3f, centre.y - small * 0.3f,
                                       Colour (0xff505050), centre.x + small * 0.3f, centre.y + small * 0.3f, false));
    g.fillEllipse (circle (centre, small * 0.3f));
    g.setColour (Colour (0xff202020));
    g.drawEllipse (circle (centre, small * 0.3f), 1.0f);

    const float length = large * 0.42f;
    const auto tip =
        vertical ? centre.translated (0.0f, position * length) : centre.translated (position * length, 0.0f);
    g.setColour (Colours::black.withAlpha (0.4f));
    g.drawLine (Line<float> (centre.translated (1.5f, 1.5f), tip.translated (1.5f, 1.5f)), small * 0.22f);
    g.setColour (Colour (0xffd8d8d8));
    g.drawLine (Line<float> (centre, tip), small * 0.2f);
    g.setGradientFill (ColourGradient (Colour (0xffffffff), tip.x - 2.0f, tip.y - 2.0f, Colour (0xff8a8a8a),
                                       tip.x + 3.0f, tip.y + 3.0f, false));
    g.fillEllipse (circle (tip, small * 0.16f));
}

// The thumb is 38% of the slot's width, and the position moves its left edge across the remaining
// 62%: 0.5 centres it.
void drawSlideSwitch (Graphics& g, Rectangle<float> cell, float position)
{
    // position 0 .. 1 from left to right
    const auto slot = cell.reduced (cell.getWidth() * 0.06f, cell.getHeight() * 0.22f);
    g.setColour (Colour (0xff101010));
    g.fillRoundedRectangle (slot, slot.getHeight() * 0.4f);
    const float thumbWidth = slot.getWidth() * 0.38f;
    const auto thumb = Rectangle<float> (slot.getX() + (slot.getWidth() - thumbWidth) * position, slot.getY() - 1.0f,
                                         thumbWidth, slot.getHeight() + 2.0f);
    g.setGradientFill (ColourGradient (Colour (0xfff0f0f0), thumb.getX(), thumb.getY(), Colour (0xff7a7a7a),
                                       thumb.getRight(), thumb.getBottom(), false));
    g.fillRoundedRectangle (thumb, thumb.getHeight() * 0.3f);
    g.setColour (Colour (0xff404040));
    for (int i = -1; i <= 1; ++i)
        g.drawLine (thumb.getCentreX() + (float) i * 3.0f, thumb.getY() + 3.0f, thumb.getCentreX() + (float) i * 3.0f,
                    thumb.getBottom() - 3.0f, 1.0f);
}

// The body is inset 8% of the cell on each axis, at least 1 pixel. When on, the inner lamp is lit
// and gets a halo 3 pixels wider.
void drawPushButton (Graphics& g, Rectangle<float> cell, Colour light, bool on)
{
    const auto body = cell.reduced (jmax (1.0f, cell.getWidth() * 0.08f), jmax (1.0f, cell.getHeight() * 0.08f));
    g.setColour (Colours::black.withAlpha (0.5f));
    g.fillRoundedRectangle (body.translated (1.0f, 1.5f), 3.0f);
    g.setGradientFill (ColourGradient (Colour (0xff4a4a4a), body.getX(), body.getY(), Colour (0xff141414), body.getX(),
                                       body.getBottom(), false));
    g.fillRoundedRectangle (body, 3.0f);
    const auto lamp = body.reduced (body.getWidth() * 0.22f, body.getHeight() * 0.3f);
    g.setColour (on ? light.brighter (0.2f) : light.darker (1.6f));
    g.fillRoundedRectangle (lamp, 2.0f);
    if (on)
    {
        g.setColour (light.withAlpha (0.35f));
        g.fillRoundedRectangle (lamp.expanded (3.0f), 4.0f);
    }
}

// powerGlyphs: a power rocker ("I" on top, "O" below, the top half lit when on); else a selector
// whose pressed half is lit alike at either end.
void drawRocker (Graphics& g, Rectangle<float> cell, bool on, bool powerGlyphs = true)
{
    // The body is split into top and bottom halves, each inset 3 pixels. The pressed half is
    // filled red and the other half dark grey.
    const auto body = cell.reduced (cell.getWidth() * 0.12f, cell.getHeight() * 0.1f);
    g.setColour (Colour (0xff0d0d0d));
    g.fillRoundedRectangle (body, 4.0f);
    const auto top = body.reduced (3.0f).removeFromTop (body.getHeight() * 0.5f - 3.0f);
    const auto bottom = body.reduced (3.0f).removeFromBottom (body.getHeight() * 0.5f - 3.0f);
    const auto lit = Colour (0xffd8261c);
    // As a power rocker, the bottom half shows dim red when off. As a selector, the pressed half
    // is full red in both states: the top half when on, the bottom half when off.
    g.setColour (on || ! powerGlyphs ? lit : lit.darker (1.2f));
    g.fillRoundedRectangle (on ? top : bottom, 3.0f);
    g.setColour (Colour (0xff2c2c2c));
    g.fillRoundedRectangle (on ? bottom : top, 3.0f);
    if (! powerGlyphs)
        return;
    artkit::drawFittedText (g, "I", top, top.getHeight() * 0.7f, true, Colours::white.withAlpha (on ? 0.9f : 0.4f));
    artkit::drawFittedText (g, "O", bottom, bottom.getHeight() * 0.7f, true, Colours::white.withAlpha (0.5f));
}

// Decides the switch's form in a fixed order. A click area gives a footswitch or push button
// inside it. A name with position words gives a selector rocker. A wide cell gives a slide switch.
// Id "power" gives a footswitch, lever or rocker. A tiny cell or "Led" in the name gives a lamp. A
// radio group or channel-like name gives a push button. Anything else gets a bat lever.
void drawToggleFrame (Graphics& g, Rectangle<float> cell, bool on, const ImageSpec& s)
{
    const float w = cell.getWidth(), h = cell.getHeight();
    const auto led = ledColourFor (s.name, s.widgetId);

    if (! s.clickArea.isEmpty())
    {
        // Only the click area reacts: put the switch there and its lamp next to it.
        const auto area = s.clickArea.toFloat() + cell.getPosition();
        if (h >= 100.0f)
        {
            drawFootswitch (g, area.getCentre(), jmin (area.getWidth(), area.getHeight()) * 0.34f, on);
            // The lamp sits above the click area by 40% of the gap to the cell's top, at most 46
            // pixels: a click area at y 150 in a cell at y 0 puts the lamp at 150 - min (46, 60) =
            // 104.
            const float ledY = area.getY() - jmin (46.0f, (area.getY() - cell.getY()) * 0.4f);
            drawLed (g, { cell.getCentreX(), ledY }, 6.0f, led, on);
        }
        else
        {
            drawPushButton (g, area, led, on);
            // The lamp goes to the right of the button when at least 10 pixels remain there, else
            // to its left.
            const float ledX = area.getRight() + 10.0f < cell.getRight() ? area.getRight() + 8.0f : area.getX() - 8.0f;
            drawLed (g, { ledX, area.getCentreY() }, jmin (4.0f, h * 0.15f), led, on);
        }
        return;
    }

    // Images with position words get a glyphless rocker, so that the words placed beside it on the
    // panel name its two halves.
    if (positionWordsFor (s.name) != nullptr)
    {
        drawRocker (g, cell, on, false);
        return;
    }

    if (w >= 1.8f * h)
    {
        drawSlideSwitch (g, cell, on ? 1.0f : 0.0f);
        return;
    }

    if (s.widgetId == "power")
    {
        if (s.panel == PanelKind::pedal)
        {
            // On a pedal the footswitch sits low in the cell with its lamp near the top, as on a
            // stomp box.
            const float r = jmin (w * 0.36f, h * 0.24f);
            drawFootswitch (g, { cell.getCentreX(), cell.getBottom() - r * 1.3f }, r, on);
            drawLed (g, { cell.getCentreX(), cell.getY() + jmin (h * 0.16f, 14.0f) }, jmin (6.0f, w * 0.08f), led, on);
            return;
        }
        // In a tall cell the top part, min (0.3 h, w), holds a red lamp and a lever fills the
        // rest, with the lever up when on.
        if (h >= 1.35f * w)
        {
            const auto lamp = cell.withHeight (jmin (h * 0.3f, w));
            drawLed (g, lamp.getCentre(), jmin (lamp.getWidth(), lamp.getHeight()) * 0.28f, Colour (0xffe02a1c), on);
            drawBatLever (g, cell.withTrimmedTop (lamp.getHeight()), on ? -1.0f : 1.0f, true);
            return;
        }
        drawRocker (g, cell, on);
        return;
    }

    // Cells no larger than 22 pixels either way have no room for a switch body, so only a lamp is
    // drawn.
    if (jmax (w, h) <= 22.0f || s.name.contains ("Led"))
    {
        drawLed (g, cell.getCentre(), jmin (w, h) * 0.32f, led, on);
        return;
    }

    if (s.radioGroup > 0 || nameHas (s.name, { "Ch", "Channel", "Clean", "Crunch", "Lead", "Mode", "Button" }))
    {
        drawPushButton (g, cell, led, on);
        return;
    }

    // The lever is up when on. It swings vertically when the cell is at least as tall as it is
    // wide.
    drawBatLever (g, cell, on ? -1.0f : 1.0f, h >= w);
}

void drawSwitch3Frame (Graphics& g, Rectangle<float> cell, int position)
{
    const float w = cell.getWidth(), h = cell.getHeight();
    if (w >= 1.5f * h)
    {
        drawSlideSwitch (g, cell, (float) position * 0.5f);
        return;
    }
    if (h >= 1.3f * w)
    {
        drawBatLever (g, cell, (float) (position - 1), true);
        return;
    }
    const auto centre = cell.getCentre();
    const float r = jmin (w, h) * 0.34f;
    g.setColour (Colours::white.withAlpha (0.8f));
    for (int p = 0; p < 3; ++p)
        g.fillEllipse (
            circle (polar (centre, r * 1.3f, degreesToRadians (-45.0f + 45.0f * (float) p)), jmax (1.0f, r * 0.1f)));
    // The knob's proportion 0.5 + (p - 1) / 6 gives 1/3, 1/2 and 2/3, which knobAngle turns into
    // -45°, 0° and +45°. These match the three dots drawn above.
    drawKnob (g, cell.reduced (w * 0.16f, h * 0.16f).translated (0.0f, h * 0.08f),
              0.5f + 0.5f * (float) (position - 1) / 3.0f, { 2, Colour (0xff202020), Colours::white, Colours::black });
}

// Frame f lights area f, and all the other areas are drawn unlit. The areas are offset by the
// cell's position.
void drawHotspotFrame (Graphics& g, Rectangle<float> cell, int selected, const ImageSpec& s)
{
    // Only the clickable areas are drawn: the rest of the strip stays clear, as hot spots often
    // lie across other controls.
    std::vector<Rectangle<int>> areas = s.hotspots;
    // Without given areas, the strip is cut into one equal column per frame, inset 2: a 120-wide
    // cell with 3 frames gives columns at x 0, 40 and 80, each 40 wide.
    if (areas.empty())
        for (int i = 0; i < s.frames; ++i)
            areas.push_back (Rectangle<int> ((int) cell.getWidth() * i / s.frames, 0, (int) cell.getWidth() / s.frames,
                                             (int) cell.getHeight())
                                 .reduced (2));
    for (size_t i = 0; i < areas.size(); ++i)
        drawPushButton (g, areas[i].toFloat() + cell.getPosition(), Colour (0xfff0a020), (int) i == selected);
}

// The needle pivots near the bottom edge and sweeps from -50° to +50° as the proportion goes from
// 0 to 1.
void drawMeterFrame (Graphics& g, Rectangle<float> cell, float proportion)
{
    g.setGradientFill (ColourGradient (Colour (0xfff3e6b8), cell.getCentreX(), cell.getY(), Colour (0xffc9b57a),
                                       cell.getCentreX(), cell.getBottom(), false));
    g.fillRoundedRectangle (cell.reduced (1.0f), 3.0f);
    const auto pivot = Point<float> (cell.getCentreX(), cell.getBottom() - cell.getHeight() * 0.08f);
    const float length = cell.getHeight() * 0.8f;
    g.setColour (Colour (0xff202020));
    // Ticks every 10°. The last three (30° to 50°) are heavier.
    for (int t = 0; t <= 10; ++t)
    {
        const float a = degreesToRadians (-50.0f + 10.0f * (float) t);
        g.drawLine (Line<float> (polar (pivot, length * 0.86f, a), polar (pivot, length * 0.95f, a)),
                    t >= 8 ? 1.6f : 1.0f);
    }
    g.setColour (Colour (0xff101010));
    g.drawLine (Line<float> (pivot, polar (pivot, length, degreesToRadians (-50.0f + 100.0f * proportion))), 1.4f);
}

//==============================================================================
// Backgrounds

void drawLabels (Graphics& g, const ImageSpec& s, Colour colour)
{
    for (const auto& label : placeLabels (s))
    {
        if (label.area.isEmpty())
            continue;
        g.setColour (colour);
        g.setFont (artkit::font (label.fontHeight, true).withHorizontalScale (label.horizontalScale));
        // Each line of a two-line label takes half the box: a 22-pixel box gives lines of 11.
        const float lineHeight = label.area.getHeight() / (float) label.lines.size();
        for (int i = 0; i < label.lines.size(); ++i)
            g.drawText (label.lines[i], label.area.withHeight (lineHeight).translated (0.0f, lineHeight * (float) i),
                        Justification::centred, false);
    }
    for (const auto& word : placePositionWords (s))
    {
        g.setColour (colour);
        g.setFont (artkit::font (word.fontHeight, true));
        g.drawText (word.lines[0], word.area, Justification::centred, false);
    }
    for (const auto& caption : placeCaptions (s))
    {
        g.setColour (colour);
        g.setFont (artkit::font (caption.fontHeight, true));
        g.drawText (caption.text, caption.area, Justification::centred, false);
        const float y = caption.area.getCentreY(), gap = caption.fontHeight * 0.4f;
        g.drawLine (caption.span.getStart(), y, caption.area.getX() - gap, y, 1.5f);
        g.drawLine (caption.area.getRight() + gap, y, caption.span.getEnd(), y, 1.5f);
    }
}

// The tallest horizontal band of the area that no widget (nor its label) occupies.
Rectangle<float> freeBand (const ImageSpec& s, Rectangle<float> area, float labelRoom)
{
    // Vertical ranges occupied by things that overlap the area horizontally. They are then swept
    // in order to find the tallest gap: for an area spanning y 0..300 with ranges 50..120 and
    // 100..200, the gaps are 0..50 and 200..300, and the band is 200..300.
    std::vector<Range<float>> taken;
    for (const auto& w : s.widgets)
    {
        // A widget with a click area reserves its area plus 58 pixels above it, whatever its
        // horizontal position.
        if (! w.clickArea.isEmpty())
        {
            const auto c = w.clickArea.toFloat();
            taken.push_back ({ c.getY() - 58.0f, c.getBottom() });
            continue;
        }
        const auto b = w.bounds.toFloat();
        if (b.getRight() < area.getX() || b.getX() > area.getRight())
            continue;
        // Other widgets reserve their bounds plus labelRoom above and below, but only when they
        // overlap the area horizontally.
        taken.push_back ({ b.getY() - labelRoom, b.getBottom() + labelRoom });
    }
    for (const auto& label : placeLabels (s))
        if (! label.area.isEmpty() && label.area.getRight() >= area.getX() && label.area.getX() <= area.getRight())
            taken.push_back ({ label.area.getY() - 2.0f, label.area.getBottom() + 2.0f });
    for (const auto& caption : placeCaptions (s))
        if (caption.span.getEnd() >= area.getX() && caption.span.getStart() <= area.getRight())
            taken.push_back ({ caption.area.getY() - 2.0f, caption.area.getBottom() + 2.0f });
    // The sweep below needs the ranges ordered by start.
    std::sort (taken.begin(), taken.end(), [] (auto a, auto b) { return a.getStart() < b.getStart(); });
    Range<float> best, current (area.getY(), area.getY());
    float cursor = area.getY();
    for (const auto& t : taken)
    {
        if (t.getStart() > cursor)
        {
            current = { cursor, jmin (t.getStart(), area.getBottom()) };
            if (current.getLength() > best.getLength())
                best = current;
        }
        // The cursor only moves forward, so overlapping ranges merge.
        cursor = jmax (cursor, t.getEnd());
    }
    // The gap after the last range, down to the area's bottom.
    if (area.getBottom() - cursor > best.getLength())
        best = { cursor, area.getBottom() };
    // With no gap at all, the band has zero height and drawTitle draws nothing in it.
    return { area.getX(), best.getStart(), area.getWidth(), jmax (0.0f, best.getLength()) };
}

// Draws nothing in a band under 12 pixels tall. The font starts at 62% of the band's height
// (capped by maxHeight) and shrinks by 7% per step until the title fits 86% of the width or the
// font reaches 8 pixels.
void drawTitle (Graphics& g, const String& title, Rectangle<float> band, float maxHeight, Colour colour, bool slanted)
{
    if (band.getHeight() < 12.0f || title.isEmpty())
        return;
    const float height = jmin (maxHeight, band.getHeight() * 0.62f);
    auto f = artkit::font (height, true);
    while (f.getHeight() > 8.0f && f.getStringWidthFloat (title) > band.getWidth() * 0.86f)
        f = f.withHeight (f.getHeight() * 0.93f);

    GlyphArrangement glyphs;
    glyphs.addFittedText (f, title, band.getX(), band.getY(), band.getWidth(), band.getHeight(), Justification::centred,
                          1);
    Path path;
    glyphs.createPath (path);
    if (slanted)
        path.applyTransform (AffineTransform::shear (-0.18f, 0.0f).translated (band.getCentreY() * 0.18f, 0.0f));
    g.setColour (Colours::black.withAlpha (0.55f));
    g.fillPath (path, AffineTransform::translation (1.5f, 2.0f));
    g.setColour (colour);
    g.fillPath (path);
}

// Lightens and darkens single pixels of the area by a pattern: pattern (x, y) returns the change
// of brightness, -1 .. 1 (0 leaves the pixel).
template <typename Pattern>
void applyPattern (Image& image, Rectangle<int> area, float strength, Pattern&& pattern)
{
    area = area.getIntersection (image.getBounds());
    Image::BitmapData pixels (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                              Image::BitmapData::readWrite);
    const int channels = jmin (3, pixels.pixelStride);
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const float change = pattern (x + area.getX(), y + area.getY()) * strength;
            if (change == 0.0f)
                continue;
            auto* p = pixels.getPixelPointer (x, y);
            for (int c = 0; c < channels; ++c)
            {
                const float v = (float) p[c];
                p[c] = (uint8) jlimit (0.0f, 255.0f, change > 0.0f ? v + (255.0f - v) * change : v * (1.0f + change));
            }
        }
}

void fillWeave (Graphics& g, Image& image, Rectangle<float> area, Colour base)
{
    g.setGradientFill (ColourGradient (base.brighter (0.15f), area.getX(), area.getY(), base.darker (0.35f),
                                       area.getX(), area.getBottom(), false));
    g.fillRect (area);
    // Two sets of diagonals every 5 pixels: one lightens by 0.6 × 0.35 = 0.21, the other darkens
    // by 0.35. The + 10000 keeps the modulo non-negative while x - y stays above -10000.
    applyPattern (image, area.toNearestInt(), 0.35f,
                  [] (int x, int y)
                  {
                      if ((x + y) % 5 == 0)
                          return 0.6f;
                      if ((x - y + 10000) % 5 == 0)
                          return -1.0f;
                      return 0.0f;
                  });
}

void fillBrushed (Graphics& g, Image& image, Rectangle<float> area, Colour base, juce::uint32 seed)
{
    g.setGradientFill (ColourGradient (base.brighter (0.25f), area.getX(), area.getY(), base.darker (0.25f),
                                       area.getX(), area.getBottom(), false));
    g.fillRect (area);
    // One random value per image row, so the streaks run horizontally. They are indexed by
    // absolute row, and the same seed gives the same streaks.
    std::vector<float> rows ((size_t) image.getHeight());
    artkit::Random random (seed);
    for (auto& r : rows)
        r = random.nextSigned();
    applyPattern (image, area.toNearestInt(), 0.12f, [&rows] (int, int y) { return rows[(size_t) y]; });
}

// The union of the bounds of the widgets that touch the panel, leaving out containers, clipped to
// the panel. It is empty when there are none.
Rectangle<int> widgetBox (const ImageSpec& s, Rectangle<int> panel)
{
    Rectangle<int> box;
    for (const auto& w : s.widgets)
        if (panel.intersects (w.bounds) && w.tag != "container")
            box = box.isEmpty() ? w.bounds : box.getUnion (w.bounds);
    return box.getIntersection (panel);
}

// The control plate of an amplifier head: the band of the panel that holds its controls and
// their labels.
// The editor's footer starts here over an amp panel: the plate ends above it.
constexpr float footerTop = 450.0f;

// The plate starts 30 above the widgets but no higher than 8 below the head's top. It ends 36
// below them, capped by the head's bottom less 8 and by footerTop less 4, but never less than 4
// below them. Widgets at y 200..330 on a 649-high panel give a plate from 170 to max (334, min
// (629, 366, 446)) = 366, from x 34 and 854 wide.
Rectangle<float> ampPlate (const ImageSpec& s, Rectangle<int> panel)
{
    const auto head = panel.toFloat().reduced (12.0f);
    auto box = widgetBox (s, panel).toFloat();
    if (box.isEmpty())
        box = { head.getX(), head.getBottom() - 120.0f, head.getWidth(), 80.0f };
    return Rectangle<float> (head.getX() + 22.0f, jmax (head.getY() + 8.0f, box.getY() - 30.0f),
                             head.getWidth() - 44.0f, 0.0f)
        .withBottom (
            jmax (box.getBottom() + 4.0f, jmin (head.getBottom() - 8.0f, box.getBottom() + 36.0f, footerTop - 4.0f)));
}

// Tolex, grille and plate colours come from different bit ranges of the title's hash, so one title
// always gets the same amp. Labels are drawn after the brushed plate so they sit on top. The title
// becomes a slanted logo on the grille, or is set on the plate when the grille has no room.
void paintAmp (Graphics& g, Image& image, const ImageSpec& s, Rectangle<int> panel)
{
    const auto h = artkit::hashOf (s.title);
    static const Colour tolex[] = { Colour (0xff1b1b1b), Colour (0xff3b2a1e), Colour (0xffd4cab0), Colour (0xff4a1616),
                                    Colour (0xff1b2433), Colour (0xff2b2f25), Colour (0xffe2ded2) };
    static const Colour grilles[] = { Colour (0xff8f8f88), Colour (0xff5a1d1d), Colour (0xff2a2a2a),
                                      Colour (0xffb7a98a), Colour (0xff3c3c46) };
    static const Colour plates[] = { Colour (0xffc6c9ce), Colour (0xff1e1e20), Colour (0xffc9a45a),
                                     Colour (0xffe9e4d4) };
    const auto tolexColour = tolex[h % 7u];
    const auto grilleColour = grilles[(h >> 5) % 5u];
    const auto plateColour = plates[(h >> 11) % 4u];
    const auto all = panel.toFloat();

    g.setColour (tolexColour);
    g.fillRect (all);
    applyPattern (image, panel, 0.25f,
                  [] (int x, int y)
                  { return ((x + y) % 4 == 0) ? 1.0f : (((x - y + 10000) % 4 == 0) ? -1.0f : 0.0f); });
    const auto head = all.reduced (12.0f);
    g.setColour (tolexColour.contrasting (0.25f));
    g.drawRoundedRectangle (head, 10.0f, 2.0f);

    const auto plate = ampPlate (s, panel);

    // Grille cloth above or below the control plate, whichever is larger.
    const auto above = Rectangle<float> (head.getX() + 20.0f, head.getY() + 16.0f, head.getWidth() - 40.0f,
                                         plate.getY() - head.getY() - 30.0f);
    const auto below = Rectangle<float> (head.getX() + 20.0f, plate.getBottom() + 14.0f, head.getWidth() - 40.0f,
                                         head.getBottom() - plate.getBottom() - 30.0f);
    // The grille takes the taller of the two spaces beside the plate, and is drawn only when that
    // space is more than 20 pixels tall.
    const auto grille = above.getHeight() >= below.getHeight() ? above : below;
    if (grille.getHeight() > 20.0f)
    {
        g.setColour (Colours::black.withAlpha (0.6f));
        g.fillRoundedRectangle (grille.expanded (4.0f), 6.0f);
        fillWeave (g, image, grille, grilleColour);
        g.setColour (tolexColour.contrasting (0.35f).withAlpha (0.8f));
        g.drawRoundedRectangle (grille.expanded (4.0f), 6.0f, 2.5f);
        const auto logoColour = (h >> 17) % 2u == 0 ? Colour (0xfff1f1f1) : Colour (0xffe3c46e);
        drawTitle (g, s.title, grille.reduced (grille.getWidth() * 0.1f, grille.getHeight() * 0.15f), 72.0f, logoColour,
                   true);
    }

    g.setColour (Colours::black.withAlpha (0.6f));
    g.fillRoundedRectangle (plate.translated (0.0f, 3.0f), 5.0f);
    fillBrushed (g, image, plate, plateColour, h);
    g.setColour (plateColour.darker (0.8f));
    g.drawRoundedRectangle (plate, 5.0f, 1.5f);
    // A screw is set 10 pixels in from each corner of the plate, toward its centre.
    for (auto corner : { plate.getTopLeft(), plate.getTopRight(), plate.getBottomLeft(), plate.getBottomRight() })
        drawScrew (g,
                   { corner.x + (corner.x < plate.getCentreX() ? 10.0f : -10.0f),
                     corner.y + (corner.y < plate.getCentreY() ? 10.0f : -10.0f) },
                   4.5f);

    const auto ink = plateColour.getPerceivedBrightness() > 0.5f ? Colour (0xff181818) : Colour (0xffececec);
    drawLabels (g, s, ink);
    if (grille.getHeight() <= 20.0f)
        drawTitle (g, s.title, freeBand (s, plate, 12.0f).reduced (30.0f, 2.0f), 28.0f, ink, true);
}

void paintPedal (Graphics& g, Image& image, const ImageSpec& s, Rectangle<int> panel)
{
    const auto all = panel.toFloat();
    g.setColour (Colour (0xff141414));
    g.fillRect (all);
    const auto body = all.reduced (6.0f);
    // A colour word in the image name wins; otherwise the colour is derived from the title.
    const auto paint = namedColour (s.name, artkit::colourFor (s.title, 0.62f, 0.78f));

    g.setColour (Colours::black.withAlpha (0.6f));
    g.fillRoundedRectangle (body.translated (0.0f, 3.0f), 18.0f);
    g.setGradientFill (ColourGradient (paint.brighter (0.35f), body.getX(), body.getY(), paint.darker (0.45f),
                                       body.getRight(), body.getBottom(), false));
    g.fillRoundedRectangle (body, 18.0f);
    g.setColour (Colours::white.withAlpha (0.3f));
    g.drawRoundedRectangle (body.reduced (3.0f), 15.0f, 1.5f);
    g.setColour (paint.darker (0.9f));
    g.drawRoundedRectangle (body, 18.0f, 2.0f);
    for (auto p : { Point<float> (body.getX() + 14.0f, body.getY() + 14.0f),
                    Point<float> (body.getRight() - 14.0f, body.getY() + 14.0f),
                    Point<float> (body.getX() + 14.0f, body.getBottom() - 14.0f),
                    Point<float> (body.getRight() - 14.0f, body.getBottom() - 14.0f) })
        drawScrew (g, p, 5.0f);

    const auto ink = paint.getPerceivedBrightness() > 0.55f ? Colour (0xff141414) : Colour (0xfff4f4f4);
    drawLabels (g, s, ink);
    // The title goes in the tallest band of the body that no widget, label or caption takes. The
    // body is inset 10 across and 24 down so the title keeps off the screws.
    const auto band = freeBand (s, body.reduced (10.0f, 24.0f), 14.0f);
    // The two rule lines framing the title are drawn only in a band at least 24 pixels tall.
    if (band.getHeight() >= 24.0f)
    {
        const auto stripe = band.reduced (18.0f, band.getHeight() * 0.12f);
        g.setColour (ink.withAlpha (0.5f));
        g.fillRect (stripe.getX(), stripe.getY(), stripe.getWidth(), 2.0f);
        g.fillRect (stripe.getX(), stripe.getBottom() - 2.0f, stripe.getWidth(), 2.0f);
    }
    drawTitle (g, s.title.toUpperCase(), band.reduced (16.0f, 4.0f), 46.0f, ink, false);
}

void paintRack (Graphics& g, Image& image, const ImageSpec& s, Rectangle<int> panel)
{
    const auto all = panel.toFloat();
    g.setColour (Colour (0xff101010));
    g.fillRect (all);
    const auto face = all.reduced (3.0f, 0.0f);
    static const Colour faces[] = { Colour (0xffbfc2c6), Colour (0xff202124), Colour (0xff1d2a3a),
                                    Colour (0xff5d5f63) };
    // A colour word in the image name wins; otherwise the title's hash picks one of four faces.
    // The brushing is seeded by the name.
    const auto faceColour = namedColour (s.name, faces[artkit::hashOf (s.title) % 4u]);
    fillBrushed (g, image, face, faceColour, artkit::hashOf (s.name));
    g.setColour (faceColour.darker (0.8f));
    g.drawRect (face, 1.5f);

    // 30-pixel strips at top and bottom, each with two mounting slots 26 pixels in from the sides.
    // The title band is inset 34 vertically to stay off them.
    for (auto ear : { face.withHeight (30.0f), face.withTop (face.getBottom() - 30.0f) })
    {
        g.setColour (faceColour.darker (0.25f));
        g.fillRect (ear);
        for (float x : { ear.getX() + 26.0f, ear.getRight() - 26.0f })
        {
            g.setColour (Colour (0xff080808));
            g.fillRoundedRectangle (x - 9.0f, ear.getCentreY() - 4.0f, 18.0f, 8.0f, 4.0f);
        }
    }
    const auto ink = faceColour.getPerceivedBrightness() > 0.5f ? Colour (0xff151515) : Colour (0xffe8e8e8);
    drawLabels (g, s, ink);
    drawTitle (g, s.title.toUpperCase(), freeBand (s, face.reduced (8.0f, 34.0f), 12.0f).reduced (6.0f, 2.0f), 30.0f,
               ink, false);
}

Image paintBackground (const ImageSpec& s)
{
    // RGB, with no alpha: a background covers its whole cell.
    auto image = blankImage (s, Image::RGB);
    Graphics g (image);
    const Rectangle<int> panel (0, 0, s.cellWidth, s.cellHeight);
    switch (s.panel)
    {
        case PanelKind::pedal: paintPedal (g, image, s, panel); break;
        case PanelKind::rack: paintRack (g, image, s, panel); break;
        case PanelKind::amp:
        // Panels of kind other are painted as amps.
        case PanelKind::other: paintAmp (g, image, s, panel); break;
    }
    return image;
}

// Uses the background named by thumbnailOf, when it is in rendered and valid, fitted centred into
// the icon 3 pixels in from its edges at the panel's aspect ratio. Otherwise it draws a coloured
// tile with a decaying wave and a caption.
Image paintMenuIcon (const ImageSpec& s, const std::map<String, Image>& rendered)
{
    auto image = blankImage (s, Image::ARGB);
    Graphics g (image);
    const auto box = Rectangle<float> (0.0f, 0.0f, (float) s.cellWidth, (float) s.cellHeight).reduced (3.0f);
    auto found = rendered.find (s.thumbnailOf);
    if (found != rendered.end() && found->second.isValid())
    {
        auto source = found->second;
        const auto fitted = RectanglePlacement (RectanglePlacement::centred)
                                .appliedTo (source.getBounds().toFloat(), box)
                                .getSmallestIntegerContainer();
        // Halve step by step for a smooth miniature, always into cleared images.
        auto shrink = [] (const Image& from, int w, int h)
        {
            Image to (Image::ARGB, jmax (1, w), jmax (1, h), true, SoftwareImageType());
            Graphics tg (to);
            tg.setImageResamplingQuality (Graphics::highResamplingQuality);
            tg.drawImage (from, to.getBounds().toFloat());
            return to;
        };
        // Halves while both sides are more than twice the target, then does one last resample.
        // From 922×649 to 100×70 this runs 461×324, 230×162, 115×81, then 100×70.
        while (source.getWidth() > fitted.getWidth() * 2 && source.getHeight() > fitted.getHeight() * 2)
            source = shrink (source, source.getWidth() / 2, source.getHeight() / 2);
        source = shrink (source, fitted.getWidth(), fitted.getHeight());
        g.setColour (Colours::black.withAlpha (0.45f));
        g.fillRoundedRectangle (fitted.toFloat().translated (1.0f, 2.0f), 3.0f);
        g.drawImageAt (source, fitted.getX(), fitted.getY());
        g.setColour (Colours::black.withAlpha (0.7f));
        g.drawRect (fitted, 1);
        return image;
    }

    // The tile's colour is derived from the record name.
    const auto colour = artkit::colourFor (s.name, 0.5f, 0.55f);
    g.setGradientFill (ColourGradient (colour.brighter (0.4f), box.getX(), box.getY(), colour.darker (0.6f),
                                       box.getRight(), box.getBottom(), false));
    g.fillRoundedRectangle (box, 8.0f);
    g.setColour (Colours::white.withAlpha (0.85f));
    Path wave;
    for (int i = 0; i <= 40; ++i)
    {
        const float x = box.getX() + 8.0f + (box.getWidth() - 16.0f) * (float) i / 40.0f;
        // Forty segments of a sine whose 6-pixel amplitude decays by a factor of e^-0.04 per step,
        // drawn 16 pixels above the tile's bottom.
        const float y = box.getBottom() - 16.0f + 6.0f * std::sin ((float) i * 0.6f) * std::exp (-(float) i * 0.04f);
        if (i == 0)
            wave.startNewSubPath (x, y);
        else
            wave.lineTo (x, y);
    }
    g.strokePath (wave, PathStrokeType (1.6f));
    // The icon's label if it has one, else the record name up to its first dot: "foo.png" gives
    // "foo".
    artkit::drawFittedText (g, s.label.isNotEmpty() ? s.label : s.name.upToFirstOccurrenceOf (".", false, false),
                            box.withTrimmedBottom (20.0f).reduced (4.0f), 18.0f, true, Colours::white);
    return image;
}
} // namespace

// Only menu icons read rendered, so a background must be rendered before any icon that shows it in
// miniature. Every other kind depends on its spec alone.
Image renderImage (const ImageSpec& s, const std::map<String, Image>& rendered)
{
    switch (s.kind)
    {
        case ImageKind::background: return paintBackground (s);

        case ImageKind::menuIcon: return paintMenuIcon (s, rendered);

        case ImageKind::knob:
        {
            const auto look = knobLookFor (s.name);
            return paintFrames (s, [&] (Graphics& g, Rectangle<float> cell, int f)
                                { drawKnob (g, cell, proportionOf (f, s.frames), look); });
        }

        case ImageKind::fader:
        case ImageKind::slider:
        {
            const auto cap = namedColour (s.name, Colour (0xff2a2a2a));
            // Sliders travel horizontally and faders vertically.
            const bool horizontal = s.kind == ImageKind::slider;
            return paintFrames (s, [&] (Graphics& g, Rectangle<float> cell, int f)
                                { drawFader (g, cell, proportionOf (f, s.frames), cap, horizontal); });
        }

        case ImageKind::expression:
            return paintFrames (s, [&] (Graphics& g, Rectangle<float> cell, int f)
                                { drawExpression (g, cell, proportionOf (f, s.frames)); });

        case ImageKind::switch3:
            return paintFrames (s, [&] (Graphics& g, Rectangle<float> cell, int f) { drawSwitch3Frame (g, cell, f); });

        case ImageKind::toggle:
            // Frame 1 is on and every other frame off.
            return paintFrames (s, [&] (Graphics& g, Rectangle<float> cell, int f)
                                { drawToggleFrame (g, cell, f == 1, s); });

        case ImageKind::hotspot:
            return paintFrames (s,
                                [&] (Graphics& g, Rectangle<float> cell, int f) { drawHotspotFrame (g, cell, f, s); });

        case ImageKind::meter:
            return paintFrames (s, [&] (Graphics& g, Rectangle<float> cell, int f)
                                { drawMeterFrame (g, cell, proportionOf (f, s.frames)); });

        // Still images fall through to a plain grey rounded cell per frame.
        case ImageKind::still: break;
    }
    return paintFrames (s,
                        [] (Graphics& g, Rectangle<float> cell, int)
                        {
                            g.setColour (Colour (0xff2a2a2a));
                            g.fillRoundedRectangle (cell.reduced (1.0f), 3.0f);
                        });
}

// Bars the editor draws over amp panels, in panel units: one across the top and one starting at y
// 450, the same value as footerTop. placeLabels keeps labels off them on amp panels only.
std::vector<Rectangle<float>> editorBarsOverAmps()
{
    return { { 3.0f, 3.0f, 916.0f, 55.0f }, { 280.0f, 450.0f, 359.0f, 55.0f } };
}

// Pedals and racks are shown in a slot 172 pixels wide at their slot scale, which covers 172 /
// scale panel units: about 234.8 for a pedal. A 300-wide pedal then shows x 32.6 to 267.4. Amps,
// and panels no wider than the slot, are shown whole.
Rectangle<float> visiblePart (const ImageSpec& s)
{
    // A slot 172 pixels wide centres the panel and cuts what is wider.
    const float width = (float) s.cellWidth, visible = 172.0f / slotScaleOf (s.panel);
    if (s.panel == PanelKind::amp || visible >= width)
        return { 0.0f, 0.0f, width, (float) s.cellHeight };
    return { (width - visible) * 0.5f, 0.0f, visible, (float) s.cellHeight };
}

float capHeightOf (float fontHeight)
{
    // The ink of a capital, not the line's height (ascent and descent).
    GlyphArrangement glyphs;
    // The glyph is measured at 100 for precision, then scaled linearly to the requested font
    // height.
    glyphs.addLineOfText (artkit::font (100.0f, true), "H", 0.0f, 0.0f);
    Path outline;
    glyphs.createPath (outline);
    return outline.getBounds().getHeight() / 100.0f * fontHeight;
}

// The factor by which the editor draws a panel of this kind: about 0.733 for pedals and 0.536 for
// racks. Amps and other panels are drawn at full size.
float slotScaleOf (PanelKind kind)
{
    switch (kind)
    {
        case PanelKind::pedal: return 348.0f / 475.0f;
        case PanelKind::rack: return 348.0f / 649.0f;
        case PanelKind::amp:
        case PanelKind::other: break;
    }
    return 1.0f;
}

namespace
{
// Panels whose controls stand in groups (channels) that are too crowded for whole labels, or
// that repeat one set of knobs per channel: each group's word is printed once, as a caption above
// the group, and a control's label leaves it out. A group "WORD" holds the controls whose label
// words name it, a group "WORD=PREFIX" those whose id begins with the prefix.
struct GroupedPanel
{
    // Compared exactly with the spec's title.
    const char* title;
    // Space-separated tokens, each "WORD" or "WORD=PREFIX"; the words are upper case to match
    // labelFor.
    const char* groups;
};

const GroupedPanel groupedPanels[] = {
    { "Carvash", "LEAD RHYTHM CLEAN" },
    { "Rudoda", "ORANGE RED" },
    { "Torbek+", "GREEN RED" },
    { "Zentor", "LEAD RHYTHM" },
    { "Vaylith", "MODERN=_CR_ VINTAGE=_LD_" },
};

struct Group
{
    // idPrefix is empty for a group matched by label word.
    String caption, idPrefix;
};

// Only the first "=" splits a token: "MODERN=_CR_" gives caption MODERN and prefix _CR_, while
// "LEAD" gives an empty prefix.
std::vector<Group> groupsOf (const ImageSpec& s)
{
    std::vector<Group> groups;
    for (const auto& panel : groupedPanels)
        if (s.title == panel.title)
            for (const auto& token : StringArray::fromTokens (panel.groups, " ", ""))
                groups.push_back ({ token.upToFirstOccurrenceOf ("=", false, false),
                                    token.fromFirstOccurrenceOf ("=", false, false) });
    return groups;
}

// The caption of a control's group: the group whose id prefix it carries, else the one group its
// label words name ("" for none).
String groupOf (const PanelWidget& w, const std::vector<Group>& groups)
{
    // A prefix group wins at the first match in table order. For word groups, a label naming two
    // of them is ambiguous and at once gets no group.
    const auto words = StringArray::fromTokens (labelFor (w.id), " ", "");
    String found;
    for (const auto& group : groups)
    {
        if (group.idPrefix.isNotEmpty())
        {
            if (w.id.startsWith (group.idPrefix))
                return group.caption;
            continue;
        }
        if (words.contains (group.caption))
        {
            if (found.isNotEmpty())
                return {};
            found = group.caption;
        }
    }
    return found;
}

// Where a widget's picture is drawn: the union of its art, else its bounds.
Rectangle<float> pictureOf (const PanelWidget& w)
{
    Rectangle<float> art;
    for (const auto& a : w.art)
        art = art.isEmpty() ? a : art.getUnion (a);
    return art.isEmpty() ? w.bounds.toFloat() : art;
}

// The smallest label font that stays readable where the editor shows the panel.
float smallestLabelHeight (const ImageSpec& s)
{
    // The font height whose capital shows at minimumCapHeight once the editor has scaled the
    // panel. A pedal's scale of 0.733 makes it about 1.36 times the height it would need at full
    // size.
    return minimumCapHeight / capHeightOf (1.0f) / slotScaleOf (s.panel);
}
} // namespace

// For each group, the union of the pictures of its labelled members. The caption is centred 4
// pixels above that union, and the union's horizontal extent becomes the span of its rules. Groups
// with no labelled member get no caption.
std::vector<PlacedCaption> placeCaptions (const ImageSpec& s)
{
    std::vector<PlacedCaption> captions;
    // Captions use the same font height that labels prefer.
    const auto f = artkit::font (smallestLabelHeight (s) * 1.08f, true);
    const auto groups = groupsOf (s);
    for (const auto& group : groups)
    {
        Rectangle<float> members;
        for (const auto& w : s.widgets)
            if (isLabelled (w) && groupOf (w, groups) == group.caption)
                members = members.isEmpty() ? pictureOf (w) : members.getUnion (pictureOf (w));
        if (members.isEmpty())
            continue;
        // Four pixels of width and one of height pad the box around the text.
        const float tw = f.getStringWidthFloat (group.caption) + 4.0f, th = f.getHeight() + 1.0f;
        captions.push_back ({ group.caption,
                              { members.getCentreX() - tw * 0.5f, members.getY() - th - 4.0f, tw, th },
                              { members.getX(), members.getRight() },
                              f.getHeight() });
    }
    return captions;
}

namespace
{
// Rocker images whose two halves are named on the panel: the first word names the lit top half
// (on), the second the bottom half.
const PositionWords positionWords[] = { { "VaylithChannel.png", "MODERN", "VINTAGE" } };
} // namespace

const PositionWords* positionWordsFor (const String& imageName)
{
    for (const auto& words : positionWords)
        if (imageName == words.image)
            return &words;
    return nullptr;
}

// For each widget whose image has position words and that has art, it tries both words to the left
// of the picture, then both to the right. A side is taken only when both boxes lie inside the
// panel, clear of other widgets' art and of captions. When neither side is clear, no words are
// placed for that widget.
std::vector<PlacedLabel> placePositionWords (const ImageSpec& s)
{
    std::vector<PlacedLabel> placed;
    const Rectangle<int> whole (0, 0, s.cellWidth, s.cellHeight);
    const auto panel = s.panel == PanelKind::amp || s.panel == PanelKind::other
                           ? ampPlate (s, whole).reduced (2.0f, 0.0f)
                           : visiblePart (s);
    const auto f = artkit::font (smallestLabelHeight (s) * 1.08f, true);
    const auto captions = placeCaptions (s);
    for (const auto& w : s.widgets)
    {
        const auto* words = positionWordsFor (w.image);
        if (words == nullptr || w.art.empty())
            continue;
        // The middles of the rocker's halves, as drawRocker divides its body.
        const auto art = pictureOf (w);
        // The same insets drawRocker uses for its body. The halves' middles lie at a quarter and
        // three quarters of the body's height.
        const auto body = art.reduced (art.getWidth() * 0.12f, art.getHeight() * 0.1f);
        const std::pair<String, float> ends[] = { { words->on, body.getY() + body.getHeight() * 0.25f },
                                                  { words->off, body.getY() + body.getHeight() * 0.75f } };
        const float th = f.getHeight() + 1.0f;
        for (bool right : { false, true })
        {
            std::vector<PlacedLabel> side;
            bool clear = true;
            for (const auto& [text, y] : ends)
            {
                const float tw = f.getStringWidthFloat (text) + 4.0f;
                const Rectangle<float> area (right ? art.getRight() + 3.0f : art.getX() - 3.0f - tw, y - th * 0.5f, tw,
                                             th);
                clear = clear && panel.contains (area);
                for (const auto& other : s.widgets)
                    for (const auto& a : other.art)
                        clear = clear && (&other == &w || ! a.expanded (2.0f).intersects (area));
                for (const auto& c : captions)
                    clear = clear
                            && ! c.area.getUnion ({ c.span.getStart(), c.area.getY(), c.span.getLength(), 1.0f })
                                     .expanded (2.0f)
                                     .intersects (area);
                side.push_back ({ w.id, StringArray (text), area, f.getHeight() });
            }
            if (clear)
            {
                placed.insert (placed.end(), side.begin(), side.end());
                break;
            }
        }
    }
    return placed;
}

std::vector<PlacedLabel> placeLabels (const ImageSpec& s)
{
    // Labels of amplifier heads stay on the control plate.
    const Rectangle<int> whole (0, 0, s.cellWidth, s.cellHeight);
    // Amps and other panels are limited to the plate, narrowed by 2. Pedals and racks are limited
    // to the part the editor's slot shows.
    const auto panel = s.panel == PanelKind::amp || s.panel == PanelKind::other
                           ? ampPlate (s, whole).reduced (2.0f, 0.0f)
                           : visiblePart (s);
    const float smallest = smallestLabelHeight (s);
    // Each label tries three heights in turn: this one, 1.04 times the smallest, then the
    // smallest.
    const float preferred = smallest * 1.08f;

    // What a label must keep clear of: every picture (knob faces as ellipses, so a label may take
    // a corner of a knob's cell), and the controls that draw themselves.
    struct Taken
    {
        // The area to keep clear; for round art, the ellipse inside it.
        Rectangle<float> box;
        bool round;

        // For a round box, the rectangle's point nearest the ellipse's centre is tested against
        // the ellipse. For a 40×40 box at the origin and a rectangle from x 38 and y 0 to 10, the
        // nearest point (38, 10) gives 0.9² + 0.5² = 1.06, so it does not intersect: the label may
        // take the knob cell's corner.
        bool intersects (Rectangle<float> r) const
        {
            if (! round)
                return box.intersects (r);
            const auto c = box.getCentre();
            const float rx = box.getWidth() * 0.5f, ry = box.getHeight() * 0.5f;
            const float nx = (jlimit (r.getX(), r.getRight(), c.x) - c.x) / rx;
            const float ny = (jlimit (r.getY(), r.getBottom(), c.y) - c.y) / ry;
            return nx * nx + ny * ny < 1.0f;
        }
    };
    std::vector<Taken> taken;
    // Only amps carry the editor's bars, not panels of kind other.
    if (s.panel == PanelKind::amp)
        for (const auto& bar : editorBarsOverAmps())
            taken.push_back ({ bar.expanded (2.0f), false });
    for (const auto& w : s.widgets)
    {
        for (const auto& a : w.art)
            taken.push_back ({ a.expanded (2.0f), w.roundArt });
        // Combos and meters without art draw themselves, so their whole bounds are kept clear.
        if (w.art.empty() && (w.tag == "combo" || w.tag == "vu"))
            taken.push_back ({ w.bounds.toFloat(), false });
    }
    // The captions with their rules, and the words at the ends of switches.
    for (const auto& caption : placeCaptions (s))
    {
        const Rectangle<float> rules (caption.span.getStart(), caption.area.getY(), caption.span.getLength(),
                                      caption.area.getHeight());
        taken.push_back ({ rules.getUnion (caption.area).expanded (2.0f), false });
    }
    for (const auto& word : placePositionWords (s))
        taken.push_back ({ word.area.expanded (2.0f), false });

    // The labelled controls: the picture each label goes beside and the label's line layouts.
    struct Pending
    {
        // The control whose id the label carries.
        const PanelWidget* widget;
        // The picture the label must stay beside and nearest to.
        Rectangle<float> art;
        // The label's line layouts (one line, then two) in full words and abbreviated.
        std::vector<StringArray> layouts[2];
    };
    // Words that crowded panels shorten, as panels print them.
    static const std::pair<const char*, const char*> abbreviations[] = {
        { "VOLUME", "VOL" }, { "MIDDLE", "MID" }, { "PRESENCE", "PRES" }, { "RHYTHM", "RHY" }, { "TREBLE", "TRE" }
    };
    // Panels whose control ids shorten words: the labels spell them out, and shorten them as the
    // ids do only where the whole word has no room.
    struct SpelledPanel
    {
        const char* title;
        // Each pair is the full word and the shortened form the ids use.
        std::pair<const char*, const char*> words[3]; // full, as the id has it
    };
    static const SpelledPanel spelledPanels[] = {
        { "Dravok", { { "RED", "RD" }, { "FAT", "FT" }, { "CLEAN", "CL" } } },
        { "Kettrix", { { "LEAD", "LD" }, { "CRUNCH", "CR" }, { "CLEAN", "CL" } } },
    };
    // The shortened words of this panel only; it is empty for every other title.
    std::vector<std::pair<String, String>> spelled;
    for (const auto& panel : spelledPanels)
        if (s.title == panel.title)
            for (const auto& [full, shortened] : panel.words)
                spelled.push_back ({ full, shortened });
    // A one-line layout always; for two words or more, also a two-line one split where the
    // character counts differ least, with ties going to the earliest split. "TONE LEVEL MIX" (4,
    // 5, 3 letters) splits after TONE, 4 against 8, rather than after LEVEL, 9 against 3.
    auto layoutsOf = [] (const StringArray& words)
    {
        std::vector<StringArray> layouts { StringArray (words.joinIntoString (" ")) };
        if (words.size() > 1)
        {
            // Two lines, split where the lines come out most even.
            auto lengthOf = [&] (int from, int to)
            {
                int n = 0;
                for (int k = from; k < to; ++k)
                    n += words[k].length();
                return n;
            };
            int split = 1;
            for (int i = 1; i < words.size(); ++i)
                if (std::abs (lengthOf (0, i) - lengthOf (i, words.size()))
                    < std::abs (lengthOf (0, split) - lengthOf (split, words.size())))
                    split = i;
            StringArray first, second;
            for (int i = 0; i < words.size(); ++i)
                (i < split ? first : second).add (words[i]);
            layouts.push_back (StringArray (first.joinIntoString (" "), second.joinIntoString (" ")));
        }
        return layouts;
    };
    std::vector<Pending> pending;
    const auto captioned = groupsOf (s);
    for (const auto& w : s.widgets)
    {
        // Unlabelled controls and controls outside the usable panel get no entry.
        if (! isLabelled (w) || ! panel.intersects (w.bounds.toFloat()))
            continue;
        const auto art = pictureOf (w);

        auto words = StringArray::fromTokens (labelFor (w.id), " ", "");
        // The group's word is left out because the caption already shows it: "LEAD GAIN" in a LEAD
        // group is labelled "GAIN".
        words.removeString (groupOf (w, captioned));
        // Shortened id words are spelled out on this panel: on Kettrix, "LD" becomes "LEAD".
        for (auto& word : words)
            for (const auto& [full, shortened] : spelled)
                if (word == shortened)
                    word = full;
        // The abbreviated wording uses the common abbreviations and turns full words back into the
        // panel's short forms.
        auto shortWords = words;
        for (auto& word : shortWords)
        {
            for (const auto& [full, shortened] : abbreviations)
                if (word == full)
                    word = shortened;
            for (const auto& [full, shortened] : spelled)
                if (word == full)
                    word = shortened;
        }
        // When abbreviating changes nothing, the abbreviated wording is left empty, so passes that
        // ask for it skip this label.
        pending.push_back (
            { &w,
              art,
              { layoutsOf (words), shortWords != words ? layoutsOf (shortWords) : std::vector<StringArray>() } });
    }

    // Every picture a label could be taken to name: each label stays nearer to its own control's
    // picture than to any of these, by a margin for the ink that its box holds.
    std::vector<std::pair<const PanelWidget*, Rectangle<float>>> pictures;
    // The pictures of all widgets, labelled or not, that a label may be mistaken for.
    for (const auto& w : s.widgets)
        for (const auto& a : w.art)
            pictures.push_back ({ &w, a });
    // The distance between the nearest edges, 0 when the rectangles touch or overlap: 3 apart
    // across and 4 apart down gives 5.
    auto gapBetween = [] (Rectangle<float> a, Rectangle<float> b)
    {
        const float dx = jmax (0.0f, a.getX() - b.getRight(), b.getX() - a.getRight());
        const float dy = jmax (0.0f, a.getY() - b.getBottom(), b.getY() - a.getBottom());
        return std::hypot (dx, dy);
    };
    auto nearestToOwn = [&] (const Pending& p, Rectangle<float> r, float fontHeight)
    {
        // Another picture within the own gap plus a margin rejects the place. With a font of 10
        // the margin is 5, so an own gap of 3 rejects any other picture within 8.
        const float own = gapBetween (r, p.art), margin = 0.3f * fontHeight + 2.0f;
        for (const auto& [w, a] : pictures)
            if (w != p.widget && gapBetween (r, a) <= own + margin)
                return false;
        return true;
    };

    // Labels of different controls stand apart: two space widths on a shared line, a capital's
    // height stacked, so that they never read as one label.
    const float stackedGap = minimumCapHeight / slotScaleOf (s.panel);
    // Widths of text in the labels' font scale with its height and horizontal scale: each is
    // measured once, at a height of 100.
    const auto reference = artkit::font (100.0f, true);
    // The width of a space scaled to a label's height and horizontal scale. A shared line needs
    // two of these between labels.
    auto spaceOf = [space = reference.getStringWidthFloat (" ") / 100.0f] (const PlacedLabel& l)
    { return space * l.fontHeight * l.horizontalScale; };
    // For each label and wording, the widest line of each layout per unit font height, before
    // condensing, in the same order as its layouts.
    std::vector<std::array<std::vector<float>, 2>> widths (pending.size()); // per label, wording and lines
    for (size_t i = 0; i < pending.size(); ++i)
        for (int wording : { 0, 1 })
            for (const auto& layout : pending[i].layouts[wording])
            {
                float widest = 0.0f;
                for (const auto& line : layout)
                    widest = jmax (widest, reference.getStringWidthFloat (line) / 100.0f);
                widths[i][(size_t) wording].push_back (widest);
            }

    // The side of its picture a label stands on (by the label's middle, off the picture's rim,
    // which may be clear): 0 below, 1 above, 2 left, 3 right, -1 aslant.
    auto sideOf = [] (Rectangle<float> r, Rectangle<float> art)
    {
        const auto c = r.getCentre();
        art = art.reduced (art.getWidth() * 0.15f, art.getHeight() * 0.15f);
        if (c.x >= art.getX() && c.x < art.getRight())
            return c.y >= art.getCentreY() ? 0 : 1;
        if (c.y >= art.getY() && c.y < art.getBottom())
            return c.x >= art.getCentreX() ? 3 : 2;
        return -1;
    };

    // Controls share a row where each one's middle lies in the other's height; a row's labels
    // stand on one side.
    std::vector<size_t> rowOf (pending.size());
    for (size_t i = 0; i < pending.size(); ++i)
    {
        rowOf[i] = i;
        const auto& a = pending[i].art;
        for (size_t j = 0; j < i; ++j)
        {
            const auto& b = pending[j].art;
            if (rowOf[j] != rowOf[i] && a.getCentreY() >= b.getY() && a.getCentreY() < b.getBottom()
                && b.getCentreY() >= a.getY() && b.getCentreY() < a.getBottom())
                for (auto& r : rowOf) // the two rows are one
                    if (r == rowOf[i])
                        r = rowOf[j];
        }
    }

    // Controls alone in their rows are stacked in a column where each one's middle lies in the
    // other's width; a column's labels stand on one side, as a row's do.
    std::vector<size_t> columnOf (pending.size());
    // Only controls that have no row partner can join columns.
    auto aloneInRow = [&] (size_t i) { return std::count (rowOf.begin(), rowOf.end(), rowOf[i]) == 1; };
    for (size_t i = 0; i < pending.size(); ++i)
    {
        columnOf[i] = i;
        const auto& a = pending[i].art;
        for (size_t j = 0; j < i; ++j)
        {
            const auto& b = pending[j].art;
            if (columnOf[j] != columnOf[i] && aloneInRow (i) && aloneInRow (j) && a.getCentreX() >= b.getX()
                && a.getCentreX() < b.getRight() && b.getCentreX() >= a.getX() && b.getCentreX() < a.getRight())
                for (auto& c : columnOf) // the two columns are one
                    if (c == columnOf[i])
                        c = columnOf[j];
        }
    }

    // The places to try, best first: every label gets its best free place before any label
    // takes a worse one (a smaller font, two lines, a place beside or slid sideways).
    constexpr int numPlaces = 18;
    // Places 0..3 are the four sides: below, above, right, left, or for wide art (more than 3
    // times as wide as tall) left, below, above, right. Places 4..11 slide below and above
    // sideways by a quarter, then half, of max (text width, art width), first right then left.
    // Places 12..17 go one, two, then three lines further out, below on even numbers and above on
    // odd.
    auto place = [] (int which, Rectangle<float> art, float tw, float th, bool wide)
    {
        const Rectangle<float> below (art.getCentreX() - tw * 0.5f, art.getBottom() + 3.0f, tw, th);
        const Rectangle<float> above (art.getCentreX() - tw * 0.5f, art.getY() - th - 3.0f, tw, th);
        const Rectangle<float> left (art.getX() - tw - 3.0f, art.getCentreY() - th * 0.5f, tw, th);
        const Rectangle<float> right (art.getRight() + 3.0f, art.getCentreY() - th * 0.5f, tw, th);
        const Rectangle<float> order[] = { wide ? left : below, wide ? below : above, wide ? above : right,
                                           wide ? right : left };
        if (which < 4)
            return order[which];
        if (which >= 12)
        {
            // Below or above other labels: one to three lines further out.
            const float step = (th + 1.0f) * (float) (1 + (which - 12) / 2);
            return which % 2 == 0 ? below.translated (0.0f, step) : above.translated (0.0f, -step);
        }
        // Below and above, slid sideways.
        const float slides[] = { 0.5f, -0.5f, 1.0f, -1.0f };
        // With a text width of 40 and an art width of 60, place 8 slides the below box 0.5 × 1.0 ×
        // 60 = 30 to the right.
        const float slide = slides[(which - 4) / 2] * jmax (tw, art.getWidth()) * 0.5f;
        return ((which - 4) % 2 == 0 ? below : above).translated (slide, 0.0f);
    };

    // Beside the picture at any font size first, in full words, condensed, then abbreviated;
    // then slid sideways; then stacked further out. Above a round knob only where nothing else
    // is free: the knob's value pop-up opens there.
    struct Pass
    {
        // A range of place numbers, end excluded.
        std::pair<int, int> places;
        // The horizontal scale of the font.
        float condensed;
        int wording; // 0 full words, 1 abbreviated
    };
    std::vector<Pass> passes;
    // Beside, slid sideways, one or two lines out, and three lines out. For each range, both
    // wordings and five condensings give 40 passes in all.
    const std::pair<int, int> groups[] = { { 0, 4 }, { 4, 12 }, { 12, 16 }, { 16, numPlaces } };
    for (const auto& group : groups)
        for (int wording : { 0, 1 })
            for (float condensed : { 1.0f, 0.82f, 0.68f, 0.58f, 0.5f })
                passes.push_back ({ group, condensed, wording });

    // Places every label whose row's side allows: sideOfRow holds per row 0 for the panel's
    // vertical side, 1 for its horizontal side, 2 for any side, 3 for any place at all (as near
    // as the pictures leave room for, where a crowded panel has nothing better).
    auto placeAll = [&] (int vertical, int horizontal, const std::vector<int>& sideOfRow)
    {
        std::vector<PlacedLabel> labels (pending.size());
        for (size_t i = 0; i < pending.size(); ++i)
            labels[i] = { pending[i].widget->id, pending[i].layouts[0].front(), {}, 0.0f };

        // A place is refused when it leaves the panel inset by 2, touches anything taken, or comes
        // near a placed label. A label on the same lines needs two space widths beside it, and one
        // in the same columns needs stackedGap above or below. In relaxed mode these gaps drop to
        // nothing, but overlap is still refused.
        auto blocked = [&] (Rectangle<float> r, const PlacedLabel& label, bool relaxed)
        {
            if (! panel.reduced (2.0f).contains (r))
                return true;
            for (const auto& t : taken)
                if (t.intersects (r))
                    return true;
            for (const auto& l : labels)
            {
                if (l.area.isEmpty())
                    continue;
                const bool sharesLines = l.area.getY() < r.getBottom() && r.getY() < l.area.getBottom();
                const bool sharesColumns = l.area.getX() < r.getRight() && r.getX() < l.area.getRight();
                const float across = 2.0f * jmax (spaceOf (l), spaceOf (label)) * (relaxed ? 0.0f : 1.0f);
                if ((sharesLines && l.area.expanded (across, 0.0f).intersects (r))
                    || (sharesColumns && l.area.expanded (0.0f, relaxed ? 0.0f : stackedGap).intersects (r)))
                    return true;
            }
            return false;
        };

        size_t left = pending.size();
        // A full sweep without places above knobs runs first; only labels still unplaced then may
        // go above a knob.
        for (bool aboveKnobs : { false, true })
            for (const auto& pass : passes)
                for (float height : { preferred, smallest * 1.04f, smallest })
                {
                    if (left == 0)
                        return labels;
                    const auto f = artkit::font (height, true).withHorizontalScale (pass.condensed);
                    // Within each pass and height, every label tries each place on one line before
                    // any tries two lines, and every label tries a place before any moves to the
                    // next.
                    for (int lines = 1; lines <= 2; ++lines)
                        for (int which = pass.places.first; which < pass.places.second; ++which)
                            for (size_t i = 0; i < pending.size(); ++i)
                            {
                                const auto& layouts = pending[i].layouts[pass.wording];
                                if (! labels[i].area.isEmpty() || (size_t) lines > layouts.size())
                                    continue;
                                const auto& layout = layouts[(size_t) lines - 1];
                                // The text width is the unit width times the font height times the
                                // condensing, plus 4 of padding: 2.0 per unit at height 10
                                // condensed to 0.82 gives 20.4.
                                const float tw = widths[i][(size_t) pass.wording][(size_t) lines - 1] * f.getHeight()
                                                     * pass.condensed
                                                 + 4.0f;
                                const float th = (f.getHeight() + 1.0f) * (float) lines;
                                const auto& art = pending[i].art;
                                const bool wide = art.getWidth() > art.getHeight() * 3.0f;
                                const auto candidate = place (which, art, tw, th, wide);
                                const int side = sideOf (candidate, art);
                                // Row code 0 accepts only the panel's vertical side, 1 only its
                                // horizontal side, and 2 any side but aslant. Code 3 is relaxed:
                                // any place, with neither the side rule nor the nearness rule.
                                const int rowSide = sideOfRow[rowOf[i]];
                                const bool relaxed = rowSide == 3;
                                if (! relaxed
                                    && (side < 0 || (rowSide == 0 && side != vertical)
                                        || (rowSide == 1 && side != horizontal)))
                                    continue;
                                // A roughly round knob, with the longer side under twice the
                                // shorter, and a label box that lies wholly above its art.
                                const bool overKnob = pending[i].widget->tag == "knob" && ! wide
                                                      && jmax (art.getWidth(), art.getHeight())
                                                             < 2.0f * jmin (art.getWidth(), art.getHeight())
                                                      && candidate.getBottom() <= art.getY();
                                const PlacedLabel label { pending[i].widget->id, layout, candidate, f.getHeight(),
                                                          pass.condensed };
                                if ((aboveKnobs || ! overKnob) && ! blocked (candidate, label, relaxed)
                                    && (relaxed || nearestToOwn (pending[i], candidate, f.getHeight())))
                                {
                                    labels[i] = label;
                                    --left;
                                }
                            }
                }
        return labels;
    };

    // One way round for the whole panel: below (else above) the controls, and beside them, on
    // one side, in the rows that have no room; a row that fits neither way takes any side.
    std::vector<PlacedLabel> best;
    int bestFaults = -1;
    for (const auto& [vertical, horizontal] :
         { std::pair (0, 3), std::pair (0, 2), std::pair (1, 3), std::pair (1, 2) })
    {
        std::vector<int> sideOfRow (pending.size(), 0);
        auto labels = placeAll (vertical, horizontal, sideOfRow);
        // Each round raises by one the code of every row that has an unplaced label. Only when
        // none is raised, a column whose labels ended on different sides moves its rows from 0 to
        // 1. Codes only rise and stop at 3, so the loop ends.
        for (bool changed = true; changed;)
        {
            changed = false;
            auto next = sideOfRow;
            for (size_t i = 0; i < pending.size(); ++i)
                if (labels[i].area.isEmpty() && sideOfRow[rowOf[i]] < 3)
                {
                    next[rowOf[i]] = sideOfRow[rowOf[i]] + 1;
                    changed = true;
                }
            // A column labelled partly beside: all of it beside.
            for (size_t i = 0; i < pending.size() && ! changed; ++i)
                for (size_t j = 0; j < pending.size(); ++j)
                    if (columnOf[j] == columnOf[i] && sideOfRow[rowOf[i]] == 0 && ! labels[i].area.isEmpty()
                        && ! labels[j].area.isEmpty()
                        && sideOf (labels[j].area, pending[j].art) != sideOf (labels[i].area, pending[i].art))
                    {
                        next[rowOf[i]] = 1;
                        changed = true;
                    }
            sideOfRow = next;
            if (changed)
                labels = placeAll (vertical, horizontal, sideOfRow);
        }
        int faults = 0;
        for (size_t i = 0; i < pending.size(); ++i)
            faults += labels[i].area.isEmpty() ? 1000 : sideOfRow[rowOf[i]] * sideOfRow[rowOf[i]] / 2;
        if (bestFaults < 0 || faults < bestFaults)
        {
            best = std::move (labels);
            bestFaults = faults;
        }
        if (faults == 0)
            break;
    }
    return best;
}
} // namespace gfxgen
