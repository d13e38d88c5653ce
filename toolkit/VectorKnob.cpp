/*
 * Draws the vector knob and slider entirely with paths, scaled from the component's size. The knob
 * maps the value's proportion to an angle of -127..127 degrees, and valueArc picks the span of the
 * coloured arc by arcMode. Both widgets share the enter and leave helpers, which call Knob's hover
 * handling, set hovered and repaint so that paint can brighten. The knob's paint only supplies a
 * Palette; paintWith does all the geometry.
 */
#include "toolkit/VectorKnob.h"

namespace KorvaneGUI::Widgets
{
namespace
{
// Radians per degree.
constexpr float degree = 0.017453292f;

void strokeArc (juce::Graphics& g, float cx, float cy, float rx, float ry, float fromDegrees, float toDegrees,
                float thickness)
{
    juce::Path arc;
    // addCentredArc measures angles clockwise from twelve o'clock, as valueAngle does.
    arc.addCentredArc (cx, cy, rx, ry, 0.0f, fromDegrees * degree, toDegrees * degree, true);
    g.strokePath (arc, juce::PathStrokeType (thickness));
}

// Hover feedback shared by the vector knob and slider: the knob's popup, then the brightening.
template <typename Widget>
void enter (Widget& w, const juce::MouseEvent& e)
{
    // The call is qualified so it reaches Knob's handler and not the widget's own override, which
    // would recurse.
    w.Knob::mouseEnter (e);
    w.hovered = true;
    w.repaint();
}

template <typename Widget>
void leave (Widget& w, const juce::MouseEvent& e)
{
    w.Knob::mouseExit (e);
    if (auto* popup = w.popupManager.getComponent())
        popup->setVisible (false);
    w.hovered = false;
    w.repaint();
}
} // namespace

VectorKnob::VectorKnob()
{
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
}

float VectorKnob::valueAngle (double proportion)
{
    // 0 gives -127, 0.5 gives 0 and 1 gives 127: a 254-degree sweep.
    return (float) (proportion * 254.0 - 127.0);
}

juce::Range<float> VectorKnob::valueArc (int mode, double p)
{
    const float a = valueAngle (p);
    // For example, at p = 0.25 (a = -63.5), mode 2 runs from -63.5 to 127 and mode 1 from -63.5 to
    // 0. Mode 1 at exactly 0.5, mode 0 at 0 and mode 2 at 1 all give empty ranges, so no arc is
    // drawn. Any mode other than 1 or 2 acts as 0.
    if (mode == 2)
        return { a, 127.0f };
    if (mode == 1)
    {
        if (p < 0.5)
            return { a, 0.0f };
        if (p > 0.5)
            return { 0.0f, a };
        return {};
    }
    return { -127.0f, a };
}

void VectorKnob::mouseEnter (const juce::MouseEvent& e)
{
    enter (*this, e);
}

void VectorKnob::mouseExit (const juce::MouseEvent& e)
{
    leave (*this, e);
}

void VectorKnob::paint (juce::Graphics& g)
{
    auto base = juce::Colour (0xff585858);
    if (hovered)
        base = base.withMultipliedBrightness (1.4f);
    paintWith (g, { base, juce::Colour (0xffb2b2b2), 0.94f,
                    juce::Colour (0xffa5a3a5).withMultipliedBrightness (0.7f).brighter (0.4f) });
}

void VectorKnob::paintWith (juce::Graphics& g, const Palette& palette)
{
    const int W = getWidth(), H = getHeight();
    // s scales a 100-unit design to the width less 4; e.g. W = 104 gives s = 1, t = 8 and a
    // thickness of 3.
    const float s = (float) (W - 4) / 100.0f;
    const float t = 8.0f * s;
    const int it = (int) t;

    const float x1 = (float) it, y1 = (float) it;
    const float bw = (float) juce::jmax (W - 2 * it, 0);
    // Four more pixels come off the height; jmax keeps sizes non-negative for tiny components.
    const float bh = (float) juce::jmax (juce::jmax (H, 4) - 2 * it - 4, 0);
    const float cx = x1 + bw / 2.0f, cy = y1 + bh / 2.0f;
    const float rx = bw / 2.0f, ry = bh / 2.0f;
    const float thickness = 3.0f * s;

    const double p = valueToProportionOfLength (getValue());
    const float a = valueAngle (p);

    g.setColour (palette.base);
    // The track leaves a 20-degree gap at the top, from -10 to 10.
    strokeArc (g, cx, cy, rx, ry, -127.0f, -10.0f, thickness);
    strokeArc (g, cx, cy, rx, ry, 10.0f, 127.0f, thickness);

    juce::Path marker;
    marker.addEllipse (x1 + (bw - t) / 2.0f, 4.0f * s, t, t);
    g.fillPath (marker);
    // A rotation of -137 and then +274 degrees about the centre puts markers at 0, -137 and +137
    // degrees, just past the track ends at ±127.
    marker.applyTransform (juce::AffineTransform::rotation (-137.0f * degree, cx, cy));
    g.fillPath (marker);
    marker.applyTransform (juce::AffineTransform::rotation (274.0f * degree, cx, cy));
    g.fillPath (marker);

    const auto arc = valueArc (arcMode, p);
    if (! arc.isEmpty())
    {
        g.setColour (palette.valueArc);
        // Drawn t inside the track, so it does not overlap it.
        strokeArc (g, cx, cy, rx - t, ry - t, arc.getStart(), arc.getEnd(), thickness);
    }

    g.setColour (palette.base.withAlpha (palette.bodyAlpha));
    g.fillEllipse (x1 + 14.0f * s, y1 + 14.0f * s, juce::jmax (bw - 28.0f * s, 0.0f),
                   juce::jmax (bh - 28.0f * s, 0.0f));

    juce::Path pointer;
    // The pointer dot starts 28 units down at the top and is turned to the value angle.
    pointer.addEllipse (x1 + (bw - t) / 2.0f, 28.0f * s, t, t);
    pointer.applyTransform (juce::AffineTransform::rotation (a * degree, cx, cy));
    g.setColour (palette.pointer);
    g.fillPath (pointer);
}

VectorSlider::VectorSlider()
{
    setSliderStyle (juce::Slider::LinearHorizontal);
}

float VectorSlider::thumbX (int width, float proportion)
{
    // 30 pixels of the width are kept out of the travel; e.g. W = 130 gives L = 100, left = 15,
    // and p = 0.5 lands at 65, the centre.
    const int L = juce::jmax (width, 30) - 30;
    const int left = width / 2 - L / 2;
    return proportion * (float) L + (float) left;
}

void VectorSlider::mouseEnter (const juce::MouseEvent& e)
{
    enter (*this, e);
}

void VectorSlider::mouseExit (const juce::MouseEvent& e)
{
    leave (*this, e);
}

void VectorSlider::paint (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    const float p = (float) valueToProportionOfLength (getValue());
    const int L = juce::jmax (W, 30) - 30;
    const int half = L / 2;
    const int left = W / 2 - half;
    const float tc = (float) (left + half);
    const float cy = (float) (H / 2);
    const float m = hovered ? 1.3f : 1.0f;

    g.setColour (juce::Colour (0xff403f3f).withMultipliedBrightness (m));
    g.fillRoundedRectangle (tc - (float) L / 2.0f, cy - 3.0f, (float) L, 6.0f, 2.0f);

    const float tx = thumbX (W, p);
    // The bar spans from the centre to the thumb on either side; at exactly 0.5 its width is 0.
    const juce::Rectangle<float> bar =
        p > 0.5f ? juce::Rectangle<float> (juce::jmin (tx, tc), cy - 3.0f, juce::jmax (tx - tc, 0.0f), 6.0f)
                 : juce::Rectangle<float> (tx, cy - 3.0f, juce::jmax (tc - tx, 0.0f), 6.0f);
    g.setColour (juce::Colour (0xff403f3f).withMultipliedBrightness (1.6f * m));
    g.fillRoundedRectangle (bar, 2.0f);

    g.setColour (juce::Colour (0xff585858).withMultipliedBrightness (m));
    // A 15-pixel thumb centred on the thumb x.
    g.fillEllipse (tx - 7.5f, cy - 7.5f, 15.0f, 15.0f);
    g.setColour (juce::Colour (0xff797779).withMultipliedBrightness (m));
    g.drawEllipse (tx - 7.5f, cy - 7.5f, 15.0f, 15.0f, 1.0f);
}
} // namespace KorvaneGUI::Widgets
